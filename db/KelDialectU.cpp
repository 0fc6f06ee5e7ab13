/*
 * Maps each backend to a fixed table of SQL facts and renders statements and values by it. of()
 * returns one of two static instances built once from constant tables, and every text accessor
 * reads from that table; a null entry, such as PostgreSQL's date formats, means the value passes
 * through unchanged. render() turns schema and time tokens into this backend's text, and the LIKE
 * helpers escape search text for the ESCAPE clause they supply.
 */
#include "db/KelDialectU.h"

#include <QDate>
#include <QDateTime>

namespace {
constexpr TKelBackendFacts SqliteFacts{
    .backend = TKelBackend::SQLite, .name = "sqlite", .qtDriver = "QSQLITE",
    .nowExpression = "datetime('now','localtime')", .caseInsensitiveLike = "LIKE",
    .namedSchemas = false, .foldsUnquotedNames = false, .server = false,
    .dateFormat = "yyyy-MM-dd", .dateTimeFormat = "yyyy-MM-dd hh:mm:ss",
    .wipeFreedPagesSetting = "secure_delete"};

constexpr TKelBackendFacts PostgresFacts{
    .backend = TKelBackend::PostgreSQL, .name = "postgres", .qtDriver = "QPSQL",
    .nowExpression = "localtimestamp(0)", .caseInsensitiveLike = "ILIKE",
    .namedSchemas = true, .foldsUnquotedNames = true, .server = true,
    .dateFormat = nullptr, .dateTimeFormat = nullptr,
    .wipeFreedPagesSetting = nullptr};
} // namespace

// Any backend other than SQLite gets the PostgreSQL facts.
const TKelDialect& TKelDialect::of(TKelBackend backend)
{
    static const TKelDialect sqlite(SqliteFacts);
    static const TKelDialect postgres(PostgresFacts);
    return backend == TKelBackend::SQLite ? sqlite : postgres;
}

QString TKelDialect::name() const
{
    return QLatin1String(m_facts.name);
}

QString TKelDialect::qtDriver() const
{
    return QLatin1String(m_facts.qtDriver);
}

QString TKelDialect::nowExpression() const
{
    return QLatin1String(m_facts.nowExpression);
}

// PostgreSQL's entry is null, which gives an empty text.
QString TKelDialect::wipeFreedPagesSetting() const
{
    return QLatin1String(m_facts.wipeFreedPagesSetting);
}

QString TKelDialect::caseInsensitiveLike() const
{
    return QLatin1String(m_facts.caseInsensitiveLike);
}

QString TKelDialect::escapeLikeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // "50%_a" becomes "50\%\_a", matching the backslash that likeEscape() declares as the escape
    // character.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString TKelDialect::likeEscape()
{
    return QStringLiteral(" ESCAPE '\\'");
}

QString TKelDialect::schemaPrefix(const QString& schema) const
{
    // SQLite has no named schemas, so it gets an empty prefix; an empty schema name also gives
    // none.
    if (!m_facts.namedSchemas || schema.isEmpty())
        return QString();
    return schema + QLatin1Char('.');
}

QString TKelDialect::qualify(const QString& schema, const QString& table) const
{
    return schemaPrefix(schema) + table;
}

QString TKelDialect::render(const QString& text, const TKelSchemaNames& names) const
{
    QString out = text;
    // The dotted forms go first: with archive "arc", "{archive}.files" becomes "files" on SQLite
    // and "arc.files" on PostgreSQL, whereas replacing the bare token first would leave
    // "arc.files" on SQLite too.
    out.replace(QLatin1String("{manager}."), schemaPrefix(names.manager));
    out.replace(QLatin1String("{archive}."), schemaPrefix(names.archive));
    // Bare tokens still left are plain names, for texts that need the schema name itself rather
    // than a prefix.
    out.replace(QLatin1String("{manager}"), names.manager);
    out.replace(QLatin1String("{archive}"), names.archive);
    out.replace(QLatin1String("{now}"), nowExpression());
    return out;
}

QString TKelDialect::quoteIdentifier(const QString& identifier) const
{
    // Where unquoted names fold to lower case, a quoted name must match that
    // folding or it would name another column.
    QString inner = m_facts.foldsUnquotedNames ? identifier.toLower() : identifier;
    // Embedded quotes are doubled: on PostgreSQL My"Col becomes "my""col".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QVariant TKelDialect::toDatabase(const QVariant& value) const
{
    if (value.isNull())
        return value;
    // Only dates and date-times change, and only on SQLite, where they become text in the formats
    // above; PostgreSQL gets the value as it is.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return m_facts.dateFormat ? QVariant(value.toDate().toString(QLatin1String(m_facts.dateFormat))) : value;
    case QMetaType::QDateTime:
        return m_facts.dateTimeFormat ? QVariant(value.toDateTime().toString(QLatin1String(m_facts.dateTimeFormat)))
                                      : value;
    default:
        return value;
    }
}

bool TKelDialect::isDateType(const QString& declaredType)
{
    return declaredType.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0;
}

bool TKelDialect::isDateTimeType(const QString& declaredType)
{
    // Matched by prefix, so TIMESTAMP WITH TIME ZONE counts too.
    return declaredType.startsWith(QLatin1String("TIMESTAMP"), Qt::CaseInsensitive)
        || declaredType.compare(QLatin1String("DATETIME"), Qt::CaseInsensitive) == 0;
}
