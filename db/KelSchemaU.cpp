/*
 * Brings a database to the program's schema version. Steps are numbered SQL resources. inspect
 * compares the version recorded for this program with the highest step number to tell empty,
 * foreign, older, current and newer databases apart. upgrade refuses foreign and newer ones, then
 * applies each later step in its own transaction together with the new version number. The
 * remaining functions check for a PostgreSQL role, create a login role and grant it rights on the
 * program's two schemas.
 */
#include "db/KelSchemaU.h"

#include "db/KelErrorsU.h"
#include "db/KelSqlScriptU.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>

namespace {
// Carries the {manager} token that statement texts use for the manager schema.
const QString versionTable = QStringLiteral("{manager}.KEL_SCHEMA_VERSION");

QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKelError(QStringLiteral("Missing schema step %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

qlonglong scalar(TKelConnection& connection, const QString& text, const QVariantList& values = {})
{
    QSqlQuery query = connection.exec(text, values);
    // No row yields 0, so a missing version row reads as version 0.
    return query.next() ? query.value(0).toLongLong() : 0;
}
} // namespace

QList<TKelSchemaStep> TKelSchema::steps(TKelBackend backend)
{
    static const QRegularExpression stepName(QStringLiteral("^(\\d+)_(.+)\\.sql$"));
    // A step that both backends run alike is written once, in common/; a
    // backend's own step of the same number takes its place.
    std::map<int, TKelSchemaStep> byNumber;
    // The backend's folder is read after common/, so its file overwrites the map entry of the same
    // number; common/003_a.sql gives way to postgres/003_b.sql. Names not shaped number_name.sql
    // are skipped, and the map yields the steps in ascending number.
    for (const QString& folderName : {QStringLiteral("common"), TKelDialect::of(backend).name()}) {
        const QString folder = QStringLiteral(":/db/schema/") + folderName;
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const auto match = stepName.match(file);
            if (match.hasMatch())
                byNumber[match.captured(1).toInt()] = {match.captured(1).toInt(), match.captured(2), folder + QLatin1Char('/') + file};
        }
    }
    QList<TKelSchemaStep> list;
    for (const auto& [number, step] : byNumber)
        list.append(step);
    return list;
}

int TKelSchema::programVersion(TKelBackend backend)
{
    const auto list = steps(backend);
    // The highest step number, or 0 when no step files are found.
    return list.isEmpty() ? 0 : list.last().number;
}

bool TKelSchema::hasVersionTable(TKelConnection& connection)
{
    if (connection.dialect().backend() == TKelBackend::SQLite)
        return scalar(connection, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                                 "AND upper(name) = 'KEL_SCHEMA_VERSION'")) > 0;
    // PostgreSQL stores unquoted names folded to lower case, so the table and schema names are
    // compared in lower case.
    return scalar(connection, QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = ? "
                                             "AND table_name = 'kel_schema_version'"),
                  {connection.names().manager.toLower()}) > 0;
}

bool TKelSchema::hasOwnObjects(TKelConnection& connection)
{
    if (connection.dialect().backend() == TKelBackend::SQLite)
        return scalar(connection, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'")) > 0;
    // On a server only our own schemas matter; other schemas belong to others.
    return scalar(connection, QStringLiteral("SELECT count(*) FROM information_schema.schemata WHERE schema_name IN (?, ?)"),
                  {connection.names().manager.toLower(), connection.names().archive.toLower()}) > 0;
}

int TKelSchema::databaseVersion(TKelConnection& connection)
{
    if (!hasVersionTable(connection))
        return 0;
    return int(scalar(connection, QStringLiteral("SELECT VERSION FROM ") + versionTable + QStringLiteral(" WHERE PROGID = ?"),
                      {QString::fromLatin1(ProgramId)}));
}

TKelSchema::State TKelSchema::inspect(TKelConnection& connection)
{
    // Without a version table, any object of ours marks the database as foreign, and finding
    // nothing at all marks it empty.
    if (!hasVersionTable(connection))
        return hasOwnObjects(connection) ? State::Foreign : State::Empty;
    const int version = databaseVersion(connection);
    const int program = programVersion(connection.dialect().backend());
    // A version table without a positive version for this program is not taken as ours.
    if (version <= 0)
        return State::Foreign;
    if (version > program)
        return State::Newer;
    return version == program ? State::Current : State::Older;
}

void TKelSchema::runScript(TKelConnection& connection, const QString& script)
{
    for (const QString& statement : KelSqlScript::split(script))
        connection.exec(statement);
}

TKelSchema::State TKelSchema::inspectBeforeUpgrade(TKelConnection& connection)
{
    try {
        return inspect(connection);
    } catch (const EKelDBError&) {
        // A file that SQLite cannot read as a database is someone else's.
        if (connection.dialect().backend() == TKelBackend::SQLite)
            return State::Foreign;
        throw;
    }
}

int TKelSchema::upgrade(TKelConnection& connection)
{
    const State state = inspectBeforeUpgrade(connection);
    if (state == State::Foreign)
        throw EKelSchemaError(QStringLiteral("قاعدة البيانات ليست من قواعد بيانات هذا البرنامج، ولم يُغيَّر فيها شيء"));
    if (state == State::Newer)
        throw EKelSchemaError(QStringLiteral("قاعدة البيانات أحدث من هذا البرنامج (الإصدار %1)، يرجى تحديث البرنامج")
                                  .arg(databaseVersion(connection)));
    // The journal mode is written into the file: only a database of ours gets it.
    if (connection.dialect().backend() == TKelBackend::SQLite)
        connection.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // An empty database reads as 0 here, so every step runs.
    const int from = databaseVersion(connection);
    int applied = 0;
    for (const TKelSchemaStep& step : steps(connection.dialect().backend())) {
        if (step.number <= from)
            continue;
        // The step's statements and its version update share one transaction. A step that throws
        // is never committed and ends the loop, so the recorded version still names the last
        // committed step.
        TKelTransaction transaction(connection);
        runScript(connection, readResource(step.resource));
        // The version table is created with step 1, or by whichever later step first finds it
        // missing, and starts at 0 until the update below sets the step's number.
        if (step.number == 1 || !hasVersionTable(connection)) {
            runScript(connection, QStringLiteral("CREATE TABLE ") + versionTable
                                      + QStringLiteral(" (PROGID VARCHAR(50) PRIMARY KEY, VERSION INTEGER NOT NULL);"));
            connection.exec(QStringLiteral("INSERT INTO ") + versionTable
                                              + QStringLiteral(" (PROGID, VERSION) VALUES (?, 0)"),
                            {QString::fromLatin1(ProgramId)});
        }
        connection.exec(QStringLiteral("UPDATE ") + versionTable + QStringLiteral(" SET VERSION = ? WHERE PROGID = ?"),
                        {step.number, QString::fromLatin1(ProgramId)});
        transaction.commit();
        ++applied;
    }
    // The number of steps run; 0 when the database was already current.
    return applied;
}

bool TKelSchema::roleExists(TKelConnection& connection, const QString& role)
{
    // Answers false on SQLite, which has no accounts, and for an empty name, without running any
    // query.
    return connection.dialect().facts().server && !role.isEmpty()
        && scalar(connection, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {role.toLower()}) > 0;
}

void TKelSchema::createLoginRole(TKelConnection& connection, const QString& role, const QString& password)
{
    // DDL takes no parameters: the server itself quotes the bound name and
    // password into the statement.
    QSqlQuery statement = password.isEmpty()
        ? connection.exec(QStringLiteral("SELECT format('CREATE ROLE %I LOGIN', CAST(? AS TEXT))"), {role.toLower()})
        : connection.exec(QStringLiteral("SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', CAST(? AS TEXT), CAST(? AS TEXT))"),
                          {role.toLower(), password});
    if (statement.next())
        connection.exec(statement.value(0).toString());
}

bool TKelSchema::grantTo(TKelConnection& connection, const QString& role)
{
    // The role name comes from the configuration: it is used only once the
    // server has confirmed that such a role exists, and always quoted.
    if (!roleExists(connection, role))
        return false;
    // The role and each schema name are quoted as identifiers before going into the GRANT texts.
    const QString grantee = connection.dialect().quoteIdentifier(role);
    // The same four grants go to both schemas. ALL TABLES, SEQUENCES and FUNCTIONS cover only the
    // objects that exist when this runs.
    for (const QString& schema : {connection.names().manager, connection.names().archive}) {
        const QString quoted = connection.dialect().quoteIdentifier(schema);
        connection.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(quoted, grantee));
        connection.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(quoted, grantee));
        connection.exec(QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(quoted, grantee));
        connection.exec(QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO %2").arg(quoted, grantee));
    }
    // True once the grants have run; false only when the role was not found.
    return true;
}
