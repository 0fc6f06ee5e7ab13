#pragma once
// The one rule for names that come from data (a template's tables and
// columns, a screen's fields) and stand in SQL unquoted: only plain
// identifiers, the same name on every backend, pass.
#include <QString>

// Letters, digits and underscores starting with a letter, at most 30
// characters, not a reserved word of SQL, not beginning with "sqlite_"
// (names SQLite keeps for itself).
bool KelIsPlainIdentifier(const QString& name);
// Throws EKelError naming `name` and `what` (where the name was found) when
// the name is not a plain identifier.
void KelCheckIdentifier(const QString& name, const QString& what);
bool KelIsReservedWord(const QString& name);
