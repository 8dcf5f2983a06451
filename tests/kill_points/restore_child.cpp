// The program's side of the restore kill-point test, in a process of its own: opens the shop, shows a
// list longer than its first read, posts sales while the list is open, reads the list on so that it
// holds a statement again, and restores a backup with the file-system steps counted (and one of them
// killed or failed) by the library loaded ahead of it. Prints what it saw for the test to read.
//
//   restore_child DATABASE BACKUP
#include "admin/backup.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/transaction.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QDateTime>

#include <dlfcn.h>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QString error;
    if (!db::open(QString::fromLocal8Bit(argv[1]), &error)) {
        std::printf("OPEN FAILED %s\n", qPrintable(error));
        return 3;
    }
    DataGrid grid;
    grid.setColumns({{u"fnumber"_s, u"单号"_s}});
    grid.setQuery({u"select fnumber, fdate from t_sale order by fnumber"_s});
    for (int i = 0; i < 16; ++i) {
        const QString number = u"P%1"_s.arg(i, 2, 10, QLatin1Char('0'));
        db::Transaction posting;
        db::exec(u"insert into t_sale (fnumber, fdate, fworker, fallmoney, fallqty) values (?, '2026-12-12', "
                 u"'管理员', 10, 1)"_s,
                 {number});
        db::exec(u"insert into t_saleentry (fnumber, fitemid, fqty, fsaleprice, fallmoney, fcostprice) "
                 u"values (?, 1, 1, 10, 10, 6)"_s,
                 {number});
        posting.commit();
    }
    grid.selectRow(300);

    using Arm = void (*)();
    using Steps = long (*)();
    const auto arm = reinterpret_cast<Arm>(::dlsym(RTLD_DEFAULT, "cq_arm_kill_points"));
    const auto steps = reinterpret_cast<Steps>(::dlsym(RTLD_DEFAULT, "cq_kill_point_steps"));
    if (arm)
        arm();
    QString detail;
    const Outcome outcome =
        backup::restore(QString::fromLocal8Bit(argv[2]), QDateTime::currentDateTime(), {}, &detail);
    const long taken = steps ? steps() : -1;
    const bool open = db::isOpen();
    const qlonglong sales = open ? db::scalar(u"select count(*) from t_sale"_s).toLongLong() : -1;
    std::printf("RESTORE %d\nOPEN %d\nSALES %lld\nSTEPS %ld\nDETAIL %s\n", outcome.ok ? 1 : 0, open ? 1 : 0,
                sales, taken, qPrintable(detail.simplified()));
    std::fflush(stdout);
    return 0;
}
