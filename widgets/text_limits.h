#pragma once

class QPlainTextEdit;

// The longest texts the fields take. A scanner or a paste never sends the database more than these: a
// LIKE pattern over SQLite's limit would stop the search, and a long name would stretch its editor.
namespace limits {

inline constexpr int code = 30;    // item numbers, barcodes, card numbers
inline constexpr int name = 50;    // names of items, members, categories, levels
inline constexpr int text = 100;   // addresses, phone numbers and other short texts
inline constexpr int search = 100; // search fields of lists
inline constexpr int note = 500;   // notes and descriptions

} // namespace limits

// The same limit for a note field, which has no maximum length of its own: text typed or pasted
// beyond it is not taken, as a line field does.
void limitLength(QPlainTextEdit* edit, int maximum);
