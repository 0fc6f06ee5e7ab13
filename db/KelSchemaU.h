#pragma once
// The schema as ordered, numbered steps per backend with a version row.
// Steps live in schema/<backend>/NNN_name.sql, or once in
// schema/common/NNN_name.sql when both backends run them alike; both backends
// carry the same numbers.  A database newer than the program, or one that is not this
// program's, is refused and left untouched.
#include "db/KelConnectionU.h"

#include <QList>

struct TKelSchemaStep {
    int number = 0;
    QString name;
    QString resource;
};

class TKelSchema {
public:
    static constexpr const char* ProgramId = "vydms";

    enum class State { Empty, Current, Older, Newer, Foreign };

    static QList<TKelSchemaStep> steps(TKelBackend backend);
    static int programVersion(TKelBackend backend);

    // The version row of the database; 0 when there is none.
    static int databaseVersion(TKelConnection& connection);
    static State inspect(TKelConnection& connection);

    // Applies every missing step, each with its version row in one
    // transaction.  Throws EKelSchemaError for a database it must not touch.
    // Returns the number of steps applied.
    static int upgrade(TKelConnection& connection);

    // Whether the server has a role of this name (PostgreSQL; false elsewhere).
    static bool roleExists(TKelConnection& connection, const QString& role);
    // Creates a role that may log in, with `password` when one is given.
    static void createLoginRole(TKelConnection& connection, const QString& role, const QString& password);

    // Lets the program's connection account use both schemas (PostgreSQL).
    // False when there is no such role, or the backend has no accounts.
    static bool grantTo(TKelConnection& connection, const QString& role);

    // Runs a script's statements in order (rendered for the connection).
    static void runScript(TKelConnection& connection, const QString& script);

private:
    static State inspectBeforeUpgrade(TKelConnection& connection);
    static bool hasVersionTable(TKelConnection& connection);
    static bool hasOwnObjects(TKelConnection& connection);
};
