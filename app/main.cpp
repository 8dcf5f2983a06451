#include "app/program_build.h"
#include "app/program_folders.h"
#include "app/window_set.h"

#include <QApplication>

#include <cstdio>
#include <string_view>

int main(int argc, char* argv[])
{
    // Answered before the window system is reached, so it works where there is no display.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::printf("cqstore %s\n", program::version);
            return 0;
        }
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    WindowSet* windows = startProgram(programfolders::shopFolder(QCoreApplication::applicationDirPath()));
    // exit(), not quit(): quit() first asks every window to close, and the login window refuses a close
    // because closing it is itself a way out, so a quit would be asked for again and again.
    QObject::connect(
        windows, &WindowSet::quitRequested, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const int result = app.exec();
    delete windows;
    return result;
}
