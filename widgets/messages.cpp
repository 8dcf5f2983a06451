#include "widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace messages {

namespace {
Responder theResponder;

// A box must show the normal cursor even when a busy handler set the hourglass.
struct NormalCursor
{
    int restored = 0;
    NormalCursor()
    {
        while (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
            ++restored;
        }
    }
    ~NormalCursor()
    {
        for (int i = 0; i < restored; ++i)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
};
} // namespace

void setResponder(Responder responder)
{
    theResponder = std::move(responder);
}

void info(QWidget* parent, const QString& text)
{
    if (theResponder) {
        theResponder(Kind::Info, text);
        return;
    }
    NormalCursor normal;
    QMessageBox box(QMessageBox::Information, questionCaption, text, QMessageBox::Ok, parent);
    box.setObjectName(u"MessageBox"_s);
    box.exec();
}

bool ask(QWidget* parent, const QString& text)
{
    if (theResponder)
        return theResponder(Kind::Question, text);
    NormalCursor normal;
    QMessageBox box(QMessageBox::Information, questionCaption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setObjectName(u"QuestionBox"_s);
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(u"是(&Y)"_s);
    box.button(QMessageBox::No)->setText(u"否(&N)"_s);
    return box.exec() == QMessageBox::Yes;
}

void error(QWidget* parent, const QString& text)
{
    if (theResponder) {
        theResponder(Kind::Error, text);
        return;
    }
    NormalCursor normal;
    QMessageBox box(QMessageBox::Critical, u"错误"_s, text, QMessageBox::Ok, parent);
    box.setObjectName(u"ErrorBox"_s);
    box.exec();
}

void failure(QWidget* parent, const QString& detail)
{
    failure(parent, failureText, detail);
}

void failure(QWidget* parent, const QString& text, const QString& detail)
{
    error(parent, detail.isEmpty() ? text : text + u"\n错误信息："_s + detail);
}

} // namespace messages
