#include "db/KelDialectU.h"

#include <QDate>
#include <QDateTime>

const TKelDialect& TKelDialect::of(TKelBackend backend)
{
    static const TKelDialect sqlite(TKelBackend::SQLite);
    static const TKelDialect postgres(TKelBackend::PostgreSQL);
    return backend == TKelBackend::SQLite ? sqlite : postgres;
}

QString TKelDialect::name() const
{
    return m_backend == TKelBackend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

QString TKelDialect::qtDriver() const
{
    return m_backend == TKelBackend::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString TKelDialect::nowExpression() const
{
    return m_backend == TKelBackend::SQLite ? QStringLiteral("datetime('now','localtime')")
                                            : QStringLiteral("localtimestamp(0)");
}

QString TKelDialect::caseInsensitiveLike() const
{
    // SQLite's LIKE ignores letter case already (for ASCII; Arabic has none).
    return m_backend == TKelBackend::SQLite ? QStringLiteral("LIKE") : QStringLiteral("ILIKE");
}

QString TKelDialect::escapeLikeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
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
    if (m_backend == TKelBackend::SQLite || schema.isEmpty())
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
    out.replace(QLatin1String("{manager}."), schemaPrefix(names.manager));
    out.replace(QLatin1String("{archive}."), schemaPrefix(names.archive));
    out.replace(QLatin1String("{manager}"), names.manager);
    out.replace(QLatin1String("{archive}"), names.archive);
    out.replace(QLatin1String("{now}"), nowExpression());
    return out;
}

QString TKelDialect::quoteIdentifier(const QString& identifier) const
{
    // Unquoted names fold to lower case on PostgreSQL; a quoted name must
    // match that folding or it would name another column.
    QString inner = m_backend == TKelBackend::PostgreSQL ? identifier.toLower() : identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QVariant TKelDialect::toDatabase(const QVariant& value) const
{
    if (m_backend != TKelBackend::SQLite || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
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
    return declaredType.startsWith(QLatin1String("TIMESTAMP"), Qt::CaseInsensitive)
        || declaredType.compare(QLatin1String("DATETIME"), Qt::CaseInsensitive) == 0;
}
