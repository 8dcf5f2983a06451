#pragma once

#include "db/outcome.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QWidget;

// Work that waits on a device (a card reader answering, a card being swiped) runs in a thread of its own
// while a box shows the wait: the window keeps repainting, and the box's cancel button sets the flag the
// work watches. Returns the work's outcome, or nothing when the operator cancelled the wait.
std::optional<Outcome> waitFor(QWidget* parent, const QString& text,
                               const std::function<Outcome(const std::atomic_bool& cancelled)>& work);
