#pragma once

#include "support/server_database.h"
#include "widgets/messages.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

class WindowSet;
class LoginWindow;
class MainWindow;

// Reads the message boxes the program shows instead of the operator, and answers its questions.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();

    struct Box
    {
        messages::Kind kind;
        QString text;
    };
    QList<Box> boxes;
    // Answers to the next questions, in order; when none is queued a question is answered Yes.
    QList<bool> answers;

    QStringList texts() const;
    QString last() const { return boxes.isEmpty() ? QString() : boxes.last().text; }
    void clear() { boxes.clear(); }
};

// The whole program started in-process over a temporary program folder.
class Program
{
public:
    // prepare runs on the fresh folder before the program starts (to plant files).
    explicit Program(const std::function<void(const QString& folder)>& prepare = {});
    ~Program();

    QString folder() const { return m_dir.path(); }
    WindowSet* windows() const { return m_windows; }
    LoginWindow* login() const;
    MainWindow* mainWindow() const;
    MessageLog& log() { return m_log; }

    // Types the name and password into the login window and presses "确定(&F)".
    void logIn(const QString& name, const QString& password);
    void logInAsAdmin();
    // Presses a key in the main window as the operator would, with the window active.
    void pressKey(Qt::Key key);
    // Ends the program and starts it again on the same folder.
    void restart();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
    MessageLog m_log;
    WindowSet* m_windows = nullptr;
};

// The child of root with this object name and type; fails the test when it is missing.
template <typename T> T* child(QObject* root, const QString& name)
{
    return root ? root->findChild<T*>(name) : nullptr;
}

// Runs action once the next modal dialog is up (for dialogs shown with exec()).
void whenModal(const std::function<void(QWidget* dialog)>& action);

// Saves a picture of the widget into $CQ_SCREENSHOT_DIR when that is set.
void screenshot(QWidget* widget, const QString& name);
