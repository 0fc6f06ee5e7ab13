#pragma once
// Names that come from data (a template's tables and columns) and end up in
// DDL: only plain identifiers that need no quoting on any backend pass.
#include <QString>

// Throws EKelError naming `name` and `what` (where the name was found) when
// the name is not letters, digits and underscores starting with a letter,
// is longer than 30 characters, is a reserved word of SQL, or begins with
// "sqlite_" (names SQLite keeps for itself).
void KelCheckIdentifier(const QString& name, const QString& what);
bool KelIsReservedWord(const QString& name);
