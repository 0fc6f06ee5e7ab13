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

class TKelDialect {
public:
    static const TKelDialect& of(TKelBackend backend);

    TKelBackend backend() const { return m_backend; }
    // "sqlite" or "postgres": names the statement and schema files.
    QString name() const;
    QString qtDriver() const;
    // The current date and time of the server, as an expression.
    QString nowExpression() const;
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
    explicit TKelDialect(TKelBackend backend) : m_backend(backend) {}
    TKelBackend m_backend;
};
