#include "db/KelConnectionU.h"

#include "db/KelErrorsU.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>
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
        QDir().mkpath(QFileInfo(address.sqliteFile).absolutePath());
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
} // namespace

void TKelConnection::prepareSession()
{
    if (m_backend == TKelBackend::SQLite) {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        const QVariant handle = database().driver()->handle();
        auto* sqlite = *static_cast<sqlite3* const*>(handle.data());
        sqlite3_create_function_v2(sqlite, "kel_app_user", 0, SQLITE_UTF8, &m_applicationUserUtf8,
                                   sqliteApplicationUser, nullptr, nullptr, nullptr);
    } else {
        // Server notices (such as "already exists, skipping") are not errors.
        exec(QStringLiteral("SET client_min_messages = warning"));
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

void TKelConnection::reviveIfLost()
{
    if (m_backend != TKelBackend::PostgreSQL || !m_opened)
        return;
    QSqlDatabase db = database();
    if (db.isOpen()) {
        const QVariant handle = db.driver()->handle();
        auto* conn = handle.isValid() ? *static_cast<PGconn* const*>(handle.data()) : nullptr;
        if (!conn || PQstatus(conn) != CONNECTION_BAD)
            return;
    }
    m_preparedWrites.clear();
    db.close();
    if (!db.open())
        throw EKelDBError(errorText(db.lastError()));
    prepareSession();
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
        if (!query.exec(text))
            fail(query);
        return query;
    }
    QSqlQuery query = preparedWrite(text);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, toDatabase(values.at(i)));
    execPrepared(query);
    return query;
}

QSqlQuery TKelConnection::preparedWrite(const QString& text)
{
    // Generated writes repeat the same few texts: keeping them prepared
    // saves the server a parse and, on PostgreSQL, two round trips each.
    static const QRegularExpression write(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!write.match(text).hasMatch())
        return prepare(text);
    reviveIfLost();
    const auto cached = m_preparedWrites.constFind(text);
    if (cached != m_preparedWrites.constEnd() && isOpen())
        return cached.value();
    if (m_preparedWrites.size() >= MaxPreparedWrites)
        m_preparedWrites.clear();
    QSqlQuery query = prepare(text);
    m_preparedWrites.insert(text, query);
    return query;
}

QSqlQuery TKelConnection::run(const QString& key, const QVariantMap& values)
{
    QSqlQuery query = prepare(statement(key));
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
    if (!query.prepare(text))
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
}

void TKelConnection::commit()
{
    if (!database().commit())
        throw EKelDBError(errorText(database().lastError()));
}

void TKelConnection::rollback()
{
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
