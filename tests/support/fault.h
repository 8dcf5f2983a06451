#pragma once

#include <QString>

// Triggers a test plants to make the database refuse a write (the way a full disk or a lock would) or to
// count writes. Written as a file trigger,
//   create [temp] trigger NAME before|after EVENT on TABLE [when CONDITION] begin STATEMENT; end
// where STATEMENT is `select raise(abort, 'TEXT')` or a plain statement, and planted on the server as the
// same trigger in the server's words.
void plantTrigger(const QString& trigger);
// Takes a planted trigger away again.
void liftTrigger(const QString& name, const QString& table);
