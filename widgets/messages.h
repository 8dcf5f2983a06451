#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one way the system talks to the operator in a box: results and refusals in an information box
// with one OK button, questions before irreversible steps as Yes/No, database and file errors in the
// error box. Tests install a responder to read and answer the boxes instead of showing them.
namespace messages {

inline const QString questionCaption = QStringLiteral("澄川提示信息");

void info(QWidget* parent, const QString& text);
bool ask(QWidget* parent, const QString& text);
void error(QWidget* parent, const QString& text);
// A database or file error that stopped an action: the system's failure message, the error's own text
// as a detail line. Reaches a responder as an Error.
void failure(QWidget* parent, const QString& detail);
// A failure message the system words itself, with the reason as a detail line under it.
void failure(QWidget* parent, const QString& text, const QString& detail);
inline const QString failureText = QStringLiteral("系统出现异常，操作失败，请联系软件供应商解决此问题！");

enum class Kind
{
    Info,
    Question,
    Error
};
// Receives each box instead of the operator; its answer is the Yes/No of a question.
using Responder = std::function<bool(Kind, const QString&)>;
void setResponder(Responder responder);

} // namespace messages
