#include "app/window_set.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    WindowSet* windows = startProgram(QCoreApplication::applicationDirPath());
    // exit(), not quit(): quit() first asks every window to close, and the login window refuses a close
    // because closing it is itself a way out, so a quit would be asked for again and again.
    QObject::connect(
        windows, &WindowSet::quitRequested, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const int result = app.exec();
    delete windows;
    return result;
}
