// Loaded into the real program (LD_PRELOAD) to play the operator, for tests that need the program's own
// process: how it ends, its exit code. The steps come from CQ_DRIVER_STEPS, one per line:
//   set NAME TEXT   types TEXT into the line edit or editable combo box with that object name
//   click NAME      clicks the enabled button with that object name
//   trigger NAME    triggers the enabled menu or tray action with that object name
//   close NAME      closes the window with that object name, as its frame's close button does
//   answer          presses OK (or Yes) in the message box that is up, and writes its text to stderr
//   wait MS         lets the program run on its own for MS milliseconds
// Each step waits until what it needs is there; a step that waits 30 s ends the program with code 3.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

struct Driver
{
    QStringList steps;
    int next = 0;
    QElapsedTimer waiting;
};

// A widget with the name: in the modal dialog that is up first (a dialog and the window under it may
// use the same names), then visible ones (hidden dialogs keep controls of the same names).
QWidget* find(const QString& name)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        if (auto* w = modal->findChild<QWidget*>(name); w && w->isVisible())
            return w;
    QWidget* hidden = nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() != name)
            continue;
        if (w->isVisible())
            return w;
        hidden = hidden ? hidden : w;
    }
    return hidden;
}

// Plays one step; false while what it needs is not there yet. waited is how long the step has waited.
bool run(const QString& step, qint64 waited)
{
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString name = step.section(QLatin1Char(' '), 1, 1);
    const QString text = step.section(QLatin1Char(' '), 2);
    if (verb == QLatin1String("wait"))
        return waited >= name.toLongLong();
    if (verb == QLatin1String("answer")) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return false;
        std::fprintf(stderr, "BOX: %s\n", box->text().toUtf8().constData());
        QAbstractButton* button =
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::Yes);
        if (!button)
            return false;
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
        return true;
    }
    if (verb == QLatin1String("trigger")) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* action = window->findChild<QAction*>(name);
            if (!action)
                continue;
            if (!action->isEnabled())
                return false;
            QMetaObject::invokeMethod(action, "trigger", Qt::QueuedConnection);
            return true;
        }
        return false;
    }
    QWidget* target = find(name);
    if (!target || !target->isEnabled() || !target->window()->isVisible())
        return false;
    if (verb == QLatin1String("close")) {
        if (!target->isWindow())
            return false;
        QMetaObject::invokeMethod(target, "close", Qt::QueuedConnection);
        return true;
    }
    if (verb == QLatin1String("set")) {
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(target))
            combo->setCurrentText(text);
        else
            return false;
        return true;
    }
    if (verb == QLatin1String("click")) {
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (!button)
            return false;
        // Queued, so that a modal dialog the click opens does not hold this step.
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
        return true;
    }
    return false;
}

void start()
{
    auto* driver = new Driver;
    driver->steps = qEnvironmentVariable("CQ_DRIVER_STEPS").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    driver->waiting.start();
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [driver, timer] {
        if (driver->next >= driver->steps.size()) {
            timer->stop();
            return;
        }
        const QString step = driver->steps.at(driver->next);
        if (run(step, driver->waiting.elapsed())) {
            std::fprintf(stderr, "STEP: %s\n", step.toUtf8().constData());
            ++driver->next;
            driver->waiting.restart();
        } else if (driver->waiting.elapsed() > 30000) {
            std::fprintf(stderr, "STUCK: %s\n", step.toUtf8().constData());
            std::_Exit(3);
        }
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
