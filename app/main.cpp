#include "app/window_set.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    WindowSet* windows = startProgram(QCoreApplication::applicationDirPath());
    QObject::connect(windows, &WindowSet::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    const int result = app.exec();
    delete windows;
    return result;
}
