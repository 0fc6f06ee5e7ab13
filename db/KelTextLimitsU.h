#pragma once
// Texts one backend would store and the other refuse: a NUL character (the
// server's protocol ends a text there) and texts longer than the server
// schema's VARCHAR limits (SQLite stores any length).  One rule for both
// backends, checked before any statement runs, with a message that names
// the field and its limit.
#include "db/KelConnectionU.h"

namespace KelTextLimits {
// A typed search text at most: SQLite refuses very long LIKE patterns.
constexpr int SearchText = 1000;

// Throws EKelDBError naming `field` when `text` holds a NUL character or,
// with a `limit` above 0, more than `limit` characters.
void check(const QString& text, const QString& field, int limit = 0);

// The VARCHAR limits of a table's columns by upper-case column name (a column
// without a limit is absent or 0).  The program's own tables take them from
// the server schema (a view from the first table it reads), on both backends;
// any other table (a template's data) from its declared VARCHAR lengths, asked
// of the database (empty for a table it does not know).
QHash<QString, int> tableLimits(TKelConnection& connection, const QString& table);

// The VARCHAR limit of a column, 0 when it has none.
int columnLimit(TKelConnection& connection, const QString& table, const QString& column);

// check() with the column's limit; `field` names the column for the user
// (the column's own name when empty).
void checkColumn(TKelConnection& connection, const QString& table, const QString& column, const QString& text,
                 const QString& field = QString());
} // namespace KelTextLimits
