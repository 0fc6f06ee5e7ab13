#pragma once
// Splits a schema file into single statements (a driver runs one at a time).
// Semicolons inside quotes, comments and PostgreSQL dollar-quoted bodies do
// not split; inside "CREATE TRIGGER" only a semicolon right after END does.
#include <QStringList>

namespace KelSqlScript {
QStringList split(const QString& script);
}
