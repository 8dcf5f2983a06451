#include "support/python_module.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

using namespace Qt::StringLiterals;

QString pythonWithModule(const QString& module)
{
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(u"python3"_s);
    if (!onPath.isEmpty())
        candidates << onPath;
    candidates << u"/usr/bin/python3"_s;
    for (const QString& python : std::as_const(candidates)) {
        QProcess probe;
        probe.start(python, {u"-c"_s, u"import "_s + module});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return python;
    }
    return {};
}
