/*
 * Loads the fixed statement texts from resource files: the common file first, then the backend's
 * own, whose keys replace common ones. One catalogue per backend is built on the first call of
 * `of` and kept for the life of the process. A resource that cannot be read counts as empty text
 * and adds no keys; `text` throws for an unknown key.
 */
#include "db/KelCatalogueU.h"

#include "db/KelErrorsU.h"

#include <QFile>
#include <QRegularExpression>

namespace {
QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
} // namespace

QHash<QString, QString> TKelStatementCatalogue::parse(const QString& fileText)
{
    // Lines before the first key line are dropped, and each body is trimmed; a key repeated later
    // in the file replaces the earlier text.
    static const QRegularExpression keyLine(QStringLiteral("^--\\s*name:\\s*(\\S+)\\s*$"));
    QHash<QString, QString> texts;
    QString key;
    QStringList body;
    auto flush = [&] {
        if (!key.isEmpty())
            texts.insert(key, body.join(QLatin1Char('\n')).trimmed());
        body.clear();
    };
    for (const QString& line : fileText.split(QLatin1Char('\n'))) {
        const auto match = keyLine.match(line);
        if (match.hasMatch()) {
            flush();
            key = match.captured(1);
        } else if (!key.isEmpty()) {
            body << line;
        }
    }
    flush();
    return texts;
}

TKelStatementCatalogue::TKelStatementCatalogue(TKelBackend backend)
{
    m_texts = parse(readResource(QStringLiteral(":/db/statements/common.sql")));
    // Inserted after the common texts, so the backend's own version of a key wins.
    const auto own = parse(readResource(QStringLiteral(":/db/statements/%1.sql").arg(TKelDialect::of(backend).name())));
    for (auto it = own.begin(); it != own.end(); ++it)
        m_texts.insert(it.key(), it.value());
}

const TKelStatementCatalogue& TKelStatementCatalogue::of(TKelBackend backend)
{
    static const TKelStatementCatalogue sqlite(TKelBackend::SQLite);
    static const TKelStatementCatalogue postgres(TKelBackend::PostgreSQL);
    // Any backend other than SQLite gets the PostgreSQL catalogue.
    return backend == TKelBackend::SQLite ? sqlite : postgres;
}

QString TKelStatementCatalogue::text(const QString& key) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd())
        throw EKelError(QStringLiteral("Statement %1 is not in the catalogue").arg(key));
    return it.value();
}

QStringList TKelStatementCatalogue::keys() const
{
    QStringList list = m_texts.keys();
    list.sort();
    return list;
}

QStringList TKelStatementCatalogue::allKeys()
{
    // Keys both backends define appear once, sorted.
    QStringList list = of(TKelBackend::SQLite).keys() + of(TKelBackend::PostgreSQL).keys();
    list.removeDuplicates();
    list.sort();
    return list;
}
