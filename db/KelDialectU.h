#pragma once
// Facts of one database backend that statements and builders need.  Screens
// never branch on the backend: they ask the dialect.
#include <QString>
#include <QVariant>

enum class TKelBackend { SQLite, PostgreSQL };

// Schema names that statement texts carry as the tokens {manager} and {archive}.
struct TKelSchemaNames {
    QString manager = QStringLiteral("vymanager_21");
    QString archive = QStringLiteral("vydms");
};

// What a backend decides, as data: the dialect reads these instead of asking
// which backend it speaks for.
struct TKelBackendFacts {
    TKelBackend backend;
    const char* name;                // names the statement and schema files
    const char* qtDriver;
    const char* nowExpression;       // the server's local date and time, whole seconds
    const char* caseInsensitiveLike; // SQLite's LIKE ignores case already (ASCII; Arabic has none)
    bool namedSchemas;               // tables live in schemas, named "schema.table"
    bool foldsUnquotedNames;         // unquoted names fold to lower case
    // A server holds the database: its session can be lost and reopened, and
    // it has accounts of its own.
    bool server;
    // How dates travel to the driver: as text in these forms, or, when null, as dates.
    const char* dateFormat;
    const char* dateTimeFormat;
    // The setting that has the library overwrite freed pages with zeros (SQLite's secure_delete, on in
    // Debian's build); none where freed space is reused in place.
    const char* wipeFreedPagesSetting;
};

class TKelDialect {
public:
    static const TKelDialect& of(TKelBackend backend);

    const TKelBackendFacts& facts() const { return m_facts; }
    TKelBackend backend() const { return m_facts.backend; }
    // "sqlite" or "postgres": names the statement and schema files.
    QString name() const;
    QString qtDriver() const;
    // The current date and time of the server, as an expression.
    QString nowExpression() const;
    // The pragma that wipes freed pages; empty for a backend without one.
    QString wipeFreedPagesSetting() const;
    // The operator that matches a pattern without regard to letter case.
    QString caseInsensitiveLike() const;
    // Typed text inside a LIKE pattern: a backslash, "%" and "_" are quoted
    // with the escape character likeEscape() names, so they match themselves.
    static QString escapeLikeText(const QString& text);
    // The ESCAPE clause naming the backslash; said on both backends, since
    // SQLite has no escape character unless one is named.
    static QString likeEscape();
    // "schema." on PostgreSQL, nothing on SQLite (one file holds every table).
    QString schemaPrefix(const QString& schema) const;
    QString qualify(const QString& schema, const QString& table) const;
    // Replaces {manager}, {archive} and {now} in a statement text.
    QString render(const QString& text, const TKelSchemaNames& names) const;
    QString quoteIdentifier(const QString& identifier) const;
    // A value as this backend's driver must receive it: SQLite keeps dates as
    // ISO-8601 text ("yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss").
    QVariant toDatabase(const QVariant& value) const;
    // Whether a declared column type names a date or a date-time.
    static bool isDateType(const QString& declaredType);
    static bool isDateTimeType(const QString& declaredType);

private:
    explicit TKelDialect(const TKelBackendFacts& facts) : m_facts(facts) {}
    const TKelBackendFacts& m_facts;
};
