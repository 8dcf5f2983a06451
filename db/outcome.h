#pragma once

#include <QString>

// What a logic action tells its screen: whether it went through, and the message the operator sees
// (a refusal's reason, a database error, or a success text when the action has one).
struct Outcome
{
    bool ok = true;
    QString message;

    static Outcome done(QString text = {}) { return {true, std::move(text)}; }
    static Outcome refused(QString text) { return {false, std::move(text)}; }
};
