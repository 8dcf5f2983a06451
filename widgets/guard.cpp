#include "widgets/guard.h"

#include "db/query.h"
#include "widgets/messages.h"

#include <QApplication>

#include <exception>
#include <new>

using namespace Qt::StringLiterals;

bool guarded(QWidget* parent, const std::function<void()>& action)
{
    QString detail;
    try {
        action();
        return true;
    } catch (const db::Error& e) {
        detail = e.message();
    } catch (const std::bad_alloc&) {
        detail = u"内存不足"_s;
    } catch (const std::exception& e) {
        detail = QString::fromLocal8Bit(e.what());
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    messages::failure(parent, detail);
    return false;
}

bool report(QWidget* parent, const Outcome& outcome)
{
    if (outcome.ok)
        return true;
    if (outcome.failed)
        messages::failure(parent, outcome.message);
    else
        messages::info(parent, outcome.message);
    return false;
}
