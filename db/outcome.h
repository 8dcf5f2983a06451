#pragma once

#include <QString>

// What a logic action tells its screen: whether it went through, and the message the operator sees
// (a refusal's reason, a database error, or a success text when the action has one).
struct Outcome
{
    bool ok = true;
    QString message;
    // The action stopped on a database or file error; message is that error's own text, which the
    // screen shows as the detail line under the system's failure message.
    bool failed = false;

    static Outcome done(QString text = {}) { return {true, std::move(text), false}; }
    static Outcome refused(QString text) { return {false, std::move(text), false}; }
    static Outcome failure(QString detail) { return {false, std::move(detail), true}; }
};
