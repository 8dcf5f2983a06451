#pragma once

#include "db/outcome.h"

#include <functional>

class QWidget;

// Every screen action that touches the database or a file runs through here. An error ends the action,
// never the program: the operator sees the system's failure message with the database's (or file's)
// own text as a detail line, the hourglass is reset, and the data stays as the action's transaction
// left it. Returns whether the action ran to its end.
bool guarded(QWidget* parent, const std::function<void()>& action);

// Shows what stopped a logic action: a refusal in an information box, a database or file failure as the
// system's failure message with its text as the detail line. Nothing for an outcome that went through.
// Returns outcome.ok.
bool report(QWidget* parent, const Outcome& outcome);
