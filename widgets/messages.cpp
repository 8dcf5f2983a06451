#include "widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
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
// A box is only as wide as its text, and the window manager cuts a caption wider than that
// ("澄川…信息"): the box keeps room for the whole caption beside the title bar's buttons.
void showWholeTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 3 / 2 + 140;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

int run(QMessageBox& box)
{
    NormalCursor normal;
    showWholeTitle(box);
    return box.exec();
}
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
    QMessageBox box(QMessageBox::Information, questionCaption, text, QMessageBox::Ok, parent);
    box.setObjectName(u"MessageBox"_s);
    run(box);
}

bool ask(QWidget* parent, const QString& text)
{
    if (theResponder)
        return theResponder(Kind::Question, text);
    QMessageBox box(QMessageBox::Information, questionCaption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setObjectName(u"QuestionBox"_s);
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(u"是(&Y)"_s);
    box.button(QMessageBox::No)->setText(u"否(&N)"_s);
    return run(box) == QMessageBox::Yes;
}

void error(QWidget* parent, const QString& text)
{
    if (theResponder) {
        theResponder(Kind::Error, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, u"错误"_s, text, QMessageBox::Ok, parent);
    box.setObjectName(u"ErrorBox"_s);
    run(box);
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
