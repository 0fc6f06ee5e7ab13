#pragma once
// One open database connection with its dialect, its statement catalogue and
// the schema names its texts are rendered with.  Every statement runs with
// bound values; a failure throws EKelDBError carrying the database's text.
#include "db/KelCatalogueU.h"
#include "db/KelDialectU.h"
#include "db/KelServiceU.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <unordered_map>

class TKelConnection {
public:
    explicit TKelConnection(const QString& connectionName = QLatin1String(QSqlDatabase::defaultConnection));
    ~TKelConnection();
    TKelConnection(const TKelConnection&) = delete;
    TKelConnection& operator=(const TKelConnection&) = delete;

    // Opens the database the address names; user and password, when not empty,
    // override what a URI or service section says.  Throws EKelDBError.
    void open(const TKelServiceAddress& address, const QString& user, const QString& password);
    void close();
    bool isOpen() const;

    QSqlDatabase database() const;
    const QString& connectionName() const { return m_name; }
    const TKelDialect& dialect() const { return TKelDialect::of(m_backend); }
    const TKelStatementCatalogue& catalogue() const { return TKelStatementCatalogue::of(m_backend); }
    const TKelSchemaNames& names() const { return m_names; }
    void setNames(const TKelSchemaNames& names) { m_names = names; }

    // Catalogue text of a key, tokens rendered for this connection.
    QString statement(const QString& key) const;
    // Replaces the tokens {manager}, {archive} and {now}.  Every method below
    // that takes a statement text renders it itself.
    QString render(const QString& text) const;

    // Runs a text with positional values ("?").
    QSqlQuery exec(const QString& text, const QVariantList& values = {});
    // Runs an INSERT, UPDATE or DELETE with positional values, kept prepared
    // for the next time the same text comes.  Returns the rows affected.
    int execWrite(const QString& text, const QVariantList& values);
    // Runs a catalogue statement with named values (":name").
    QSqlQuery run(const QString& key, const QVariantMap& values = {});
    // Runs a write with positional values, binary data travelling as raw
    // bytes (on PostgreSQL through libpq's binary parameters, several times
    // faster than text for large contents).  Returns the rows affected.
    int execBinary(const QString& text, const QVariantList& values);
    // A prepared statement for loops; run it with execPrepared.
    QSqlQuery prepare(const QString& text);
    void execPrepared(QSqlQuery& query);
    QVariant toDatabase(const QVariant& value) const { return dialect().toDatabase(value); }

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Reconnects a server connection that was lost (a restarted server);
    // throws when there is no connection at all, and EKelConnectionLost when
    // the lost session held an open transaction.  For readers that use the
    // driver's own handle.
    void ensureOpen();
    // The message of a transaction that a lost connection took with it.
    static QString connectionLostText();

    // The driver library's own handle (sqlite3*, PGconn*), null when closed.
    template <typename Handle> Handle nativeHandle() const
    {
        const QVariant handle = database().driver()->handle();
        return handle.isValid() ? *static_cast<const Handle*>(handle.constData()) : nullptr;
    }

    // Tells the database who the application user is, so that triggers can
    // stamp rows with it: SQL reads it as kel_app_user() on both backends.
    void setApplicationUser(const QString& userName);
    const QString& applicationUser() const { return m_applicationUser; }

    // The connection that datasets use unless told otherwise.
    static TKelConnection* processDefault();
    static void setProcessDefault(TKelConnection* connection);

private:
    // A server that went away and came back: the next statement reconnects.
    void reviveIfLost();
    bool serverLost() const;
    // Settings every new physical connection needs (after open or reconnect).
    void prepareSession();
    QSqlQuery newQuery();
    QSqlQuery& preparedWrite(const QString& rendered);
    void bindAndRun(QSqlQuery& query, const QVariantList& values);
    static void refuseUnstorable(const QVariant& value, const QString& name);
    static void refuseUnstorable(const QVariantList& values);
    [[noreturn]] void fail(const QSqlQuery& query) const;

    QString m_name;
    TKelBackend m_backend = TKelBackend::SQLite;
    TKelSchemaNames m_names;
    static constexpr int MaxPreparedWrites = 64;
    // QSqlQuery is not meant to be copied: the cache owns each one.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_preparedWrites;
    bool m_opened = false;      // open() succeeded and close() was not called
    bool m_inTransaction = false;
    // The session died inside a transaction: statements are refused until
    // the caller ends that transaction.
    bool m_transactionLost = false;
    QString m_applicationUser;
    QByteArray m_applicationUserUtf8; // read by SQLite's kel_app_user()
};

// A savepoint inside the caller's transaction: released when told, rolled
// back to (undoing only what came after it) when left without a release.
class TKelSavepoint {
public:
    explicit TKelSavepoint(TKelConnection& connection);
    ~TKelSavepoint();
    void release();

private:
    TKelConnection& m_connection;
    bool m_done = false;
};

// While it lives, pages the connection frees are left as they are where the library would overwrite them
// with zeros: for content freed right after it was copied elsewhere in the same database, the zeros hide
// nothing and cost a second write of its whole size.  The setting the connection had comes back afterwards.
class TKelFreedPagesKept {
public:
    explicit TKelFreedPagesKept(TKelConnection& connection);
    ~TKelFreedPagesKept();
    TKelFreedPagesKept(const TKelFreedPagesKept&) = delete;
    TKelFreedPagesKept& operator=(const TKelFreedPagesKept&) = delete;

private:
    TKelConnection& m_connection;
    bool m_wasWiping = false;
};

// Commits when told, rolls back when left without a commit.
class TKelTransaction {
public:
    explicit TKelTransaction(TKelConnection& connection) : m_connection(connection) { m_connection.begin(); }
    ~TKelTransaction();
    void commit();

private:
    TKelConnection& m_connection;
    bool m_done = false;
};
