#pragma once

#include <QString>

// Where the shop reaches the maker of this program: the help menu, the overview page, the about box
// and the credit line of every printed list name these.
namespace maker {

inline const QString web = QStringLiteral("https://cqstore.example.com");
inline const QString mail = QStringLiteral("service@cqstore.example.com");

} // namespace maker
