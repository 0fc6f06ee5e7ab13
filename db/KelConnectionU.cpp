#include "db/KelConnectionU.h"

#include "db/KelErrorsU.h"
#include "db/KelPgParamsU.h"
#include "db/KelPrivateFilesU.h"
#include "db/KelSearchTextU.h"
#include "db/KelTextLimitsU.h"

#include <QSqlError>

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

namespace {
TKelConnection* g_processDefault = nullptr;

QString errorText(const QSqlError& error)
{
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

QString quoteConninfoValue(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

void applyPgParameters(QSqlDatabase& db, const TKelServiceAddress& address)
{
    QStringList options;
    for (const auto& [key, value] : address.pgParameters) {
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("password"))
            db.setPassword(value);
        else
            options << key + QLatin1Char('=') + quoteConninfoValue(value);
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
}
} // namespace

TKelConnection::TKelConnection(const QString& connectionName) : m_name(connectionName) {}

TKelConnection::~TKelConnection()
{
    if (g_processDefault == this)
        g_processDefault = nullptr;
    close();
    QSqlDatabase::removeDatabase(m_name);
}

void TKelConnection::open(const TKelServiceAddress& address, const QString& user, const QString& password)
{
    close();
    m_backend = address.backend;
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                      : QSqlDatabase::addDatabase(dialect().qtDriver(), m_name);
    if (db.driverName() != dialect().qtDriver()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        db = QSqlDatabase::addDatabase(dialect().qtDriver(), m_name);
    }
    if (m_backend == TKelBackend::SQLite) {
        // SQLite gives the WAL and SHM files the database file's mode.
        KelCreatePrivateFile(address.sqliteFile);
        // The embedded archive is the program's own: one that an earlier
        // version left readable by others is closed to them.
        if (address.sqliteFile == TKelServiceAddress::defaultSqliteFile()) {
            for (const char* suffix : {"", "-wal", "-shm"})
                KelRestrictToOwner(address.sqliteFile + QLatin1String(suffix));
        }
        db.setDatabaseName(address.sqliteFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setHostName(QString());
        db.setPort(-1);
        db.setDatabaseName(QString());
        db.setUserName(QString());
        db.setPassword(QString());
        applyPgParameters(db, address);
        if (!user.isEmpty())
            db.setUserName(user);
        if (!password.isEmpty())
            db.setPassword(password);
    }
    // Numbers arrive as floating point, never as decimal text.
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open())
        throw EKelDBError(errorText(db.lastError()));
    m_opened = true;
    prepareSession();
}

namespace {
void sqliteApplicationUser(sqlite3_context* context, int, sqlite3_value**)
{
    const auto* user = static_cast<const QByteArray*>(sqlite3_user_data(context));
    sqlite3_result_text(context, user->constData(), int(user->size()), SQLITE_TRANSIENT);
}

void sqliteSearchText(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const QByteArray out = KelSearchText(QString::fromUtf8(text, sqlite3_value_bytes(values[0]))).toUtf8();
    sqlite3_result_text(context, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}
} // namespace

void TKelConnection::prepareSession()
{
    if (m_backend == TKelBackend::SQLite) {
        // Only settings of this connection: the file itself is not touched
        // before it is known to be one of ours (see TKelSchema::upgrade).
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        sqlite3_create_function_v2(nativeHandle<sqlite3*>(), "kel_app_user", 0, SQLITE_UTF8, &m_applicationUserUtf8,
                                   sqliteApplicationUser, nullptr, nullptr, nullptr);
        // The search index's triggers call it (PostgreSQL has its own of the same name).
        sqlite3_create_function_v2(nativeHandle<sqlite3*>(), "kel_search_text", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, sqliteSearchText,
                                   nullptr, nullptr, nullptr);
    } else {
        // Server notices (such as "already exists, skipping") are not errors.
        exec(QStringLiteral("SET client_min_messages = warning"));
        // The program's statements read a page through indexes: compiling a large
        // plan's expressions cost seconds where running it costs milliseconds.
        exec(QStringLiteral("SET jit = off"));
        exec(QStringLiteral("SELECT set_config('kel.app_user', ?, false)"), {m_applicationUser});
    }
}

void TKelConnection::setApplicationUser(const QString& userName)
{
    m_applicationUser = userName;
    m_applicationUserUtf8 = userName.toUtf8();
    if (isOpen() && m_backend == TKelBackend::PostgreSQL)
        exec(QStringLiteral("SELECT set_config('kel.app_user', ?, false)"), {m_applicationUser});
}

void TKelConnection::close()
{
    m_opened = false;
    m_inTransaction = false;
    m_transactionLost = false;
    m_preparedWrites.clear();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
}

bool TKelConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase TKelConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QString TKelConnection::statement(const QString& key) const
{
    return render(catalogue().text(key));
}

QString TKelConnection::render(const QString& text) const
{
    return dialect().render(text, m_names);
}

namespace {
// A server that restarts ends every session: it sends a last error and closes
// the socket.  libpq notices only when it next reads, so whatever waits on the
// idle socket is read first; a closed socket then shows as a bad connection.
bool serverSessionLost(PGconn* conn)
{
    if (!conn || PQstatus(conn) == CONNECTION_BAD)
        return true;
    pollfd socket{PQsocket(conn), POLLIN, 0};
    for (int reads = 0; reads < 16 && poll(&socket, 1, 0) > 0; ++reads) {
        if (!PQconsumeInput(conn) || PQstatus(conn) == CONNECTION_BAD)
            return true;
    }
    return false;
}
} // namespace

bool TKelConnection::serverLost() const
{
    return !database().isOpen() || serverSessionLost(nativeHandle<PGconn*>());
}

void TKelConnection::reviveIfLost()
{
    if (!dialect().facts().server || !m_opened)
        return;
    if (m_transactionLost)
        throw EKelConnectionLost(connectionLostText());
    if (!serverLost())
        return;
    // Work of an open transaction died with the session: the caller must
    // learn so, and must not go on in a new session as if nothing happened.
    const bool inTransaction = m_inTransaction;
    m_preparedWrites.clear();
    QSqlDatabase db = database();
    db.close();
    if (!db.open())
        throw EKelDBError(errorText(db.lastError()));
    prepareSession();
    if (inTransaction) {
        m_transactionLost = true;
        throw EKelConnectionLost(connectionLostText());
    }
}

QString TKelConnection::connectionLostText()
{
    return QStringLiteral("انقطع الاتصال بخادم قاعدة البيانات أثناء العملية، فلم يُحفظ ما لم يكتمل منها");
}

void TKelConnection::refuseUnstorable(const QVariant& value, const QString& name)
{
    // The last guard: callers name their fields before this, but no text
    // with a NUL may reach a driver that would cut the statement there.
    if (value.typeId() == QMetaType::QString)
        KelTextLimits::check(value.toString(), name);
}

void TKelConnection::refuseUnstorable(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        refuseUnstorable(values.at(i), QStringLiteral("القيمة %1").arg(i + 1));
}

void TKelConnection::fail(const QSqlQuery& query) const
{
    throw EKelDBError(errorText(query.lastError()));
}

QSqlQuery TKelConnection::exec(const QString& text, const QVariantList& values)
{
    if (values.isEmpty()) {
        // Not prepared: PostgreSQL cannot prepare DDL or SET.
        QSqlQuery query = newQuery();
        if (!query.exec(render(text)))
            fail(query);
        return query;
    }
    QSqlQuery query = prepare(text);
    bindAndRun(query, values);
    return query;
}

int TKelConnection::execWrite(const QString& text, const QVariantList& values)
{
    QSqlQuery& query = preparedWrite(render(text));
    bindAndRun(query, values);
    return query.numRowsAffected();
}

void TKelConnection::bindAndRun(QSqlQuery& query, const QVariantList& values)
{
    refuseUnstorable(values);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, toDatabase(values.at(i)));
    execPrepared(query);
}

int TKelConnection::execBinary(const QString& text, const QVariantList& values)
{
    if (m_backend == TKelBackend::SQLite)
        return execWrite(text, values);
    refuseUnstorable(values);
    ensureOpen();
    PGconn* conn = nativeHandle<PGconn*>();
    KelPgFinishPending(conn);
    TKelPgParams parameters;
    for (const QVariant& value : values)
        parameters.add(value);
    const QByteArray sql = KelPgText::numberPositional(render(text)).toUtf8();
    PGresult* result = PQexecParams(conn, sql.constData(), parameters.count(), nullptr, parameters.values.data(),
                                    parameters.lengths.data(), parameters.formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    const QString failure =
        status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? QString() : KelPgErrorText(result, conn);
    const int affected = QByteArray(PQcmdTuples(result)).toInt();
    PQclear(result);
    if (!failure.isEmpty())
        throw EKelDBError(failure);
    return affected;
}

QSqlQuery& TKelConnection::preparedWrite(const QString& rendered)
{
    // Generated writes repeat the same few texts: keeping them prepared
    // saves the server a parse and, on PostgreSQL, two round trips each.
    reviveIfLost();
    const auto cached = m_preparedWrites.find(rendered);
    if (cached != m_preparedWrites.end() && isOpen())
        return *cached->second;
    if (m_preparedWrites.size() >= MaxPreparedWrites)
        m_preparedWrites.clear();
    auto query = std::make_unique<QSqlQuery>(prepare(rendered));
    return *(m_preparedWrites[rendered] = std::move(query));
}

QSqlQuery TKelConnection::run(const QString& key, const QVariantMap& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        refuseUnstorable(it.value(), it.key());
    QSqlQuery query = prepare(catalogue().text(key));
    for (auto it = values.begin(); it != values.end(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), toDatabase(it.value()));
    execPrepared(query);
    return query;
}

void TKelConnection::ensureOpen()
{
    reviveIfLost();
    if (!isOpen())
        throw EKelDBError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"));
}

QSqlQuery TKelConnection::newQuery()
{
    ensureOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    return query;
}

QSqlQuery TKelConnection::prepare(const QString& text)
{
    QSqlQuery query = newQuery();
    if (!query.prepare(render(text)))
        fail(query);
    return query;
}

void TKelConnection::execPrepared(QSqlQuery& query)
{
    if (!query.exec())
        fail(query);
}

void TKelConnection::begin()
{
    reviveIfLost();
    if (!database().transaction())
        throw EKelDBError(errorText(database().lastError()));
    m_inTransaction = true;
}

void TKelConnection::commit()
{
    reviveIfLost();
    m_inTransaction = false;
    if (!database().commit())
        throw EKelDBError(errorText(database().lastError()));
}

void TKelConnection::rollback()
{
    const bool lost = m_transactionLost;
    m_inTransaction = false;
    m_transactionLost = false;
    if (!lost)
        database().rollback();
}

TKelConnection* TKelConnection::processDefault()
{
    return g_processDefault;
}

void TKelConnection::setProcessDefault(TKelConnection* connection)
{
    g_processDefault = connection;
}

TKelFreedPagesKept::TKelFreedPagesKept(TKelConnection& connection) : m_connection(connection)
{
    const QString setting = connection.dialect().wipeFreedPagesSetting();
    if (setting.isEmpty())
        return;
    QSqlQuery current = connection.exec(QStringLiteral("PRAGMA ") + setting);
    m_wasWiping = current.next() && current.value(0).toInt() == 1; // 0 off, 1 on, 2 fast
    if (m_wasWiping) // FAST still clears what it can without writing a page more
        connection.exec(QStringLiteral("PRAGMA %1 = FAST").arg(setting));
}

TKelFreedPagesKept::~TKelFreedPagesKept()
{
    if (!m_wasWiping)
        return;
    try {
        m_connection.exec(QStringLiteral("PRAGMA %1 = ON").arg(m_connection.dialect().wipeFreedPagesSetting()));
    } catch (const EKelError&) {
        // A connection that is gone keeps no setting.
    }
}

TKelTransaction::~TKelTransaction()
{
    if (!m_done)
        m_connection.rollback();
}

void TKelTransaction::commit()
{
    m_connection.commit();
    m_done = true;
}

TKelSavepoint::TKelSavepoint(TKelConnection& connection) : m_connection(connection)
{
    m_connection.exec(QStringLiteral("SAVEPOINT kel_savepoint"));
}

TKelSavepoint::~TKelSavepoint()
{
    if (m_done)
        return;
    try {
        m_connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT kel_savepoint"));
        m_connection.exec(QStringLiteral("RELEASE SAVEPOINT kel_savepoint"));
    } catch (const EKelError&) {
        // The transaction around it is gone too; its own rollback follows.
    }
}

void TKelSavepoint::release()
{
    m_connection.exec(QStringLiteral("RELEASE SAVEPOINT kel_savepoint"));
    m_done = true;
}
