#include "archive/search/DocumentSearchTextU.h"

#include "archive/ArchiveStoreU.h"
#include "archive/TemplateUnit.h"
#include "db/KelIdentifierU.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The values of the document's row in its template's data table, in column order.
QStringList templateValues(TKelConnection& connection, const QVariant& templateKey, const QVariant& project,
                           const QVariant& document)
{
    const QString key = ResolveTemplate(connection, templateKey, project);
    if (key.isEmpty())
        return {};
    QStringList values;
    for (const TArchiveTemplateTable& table : KelArchiveStore::templateTables(connection, key)) {
        if (table.detail || !KelIsPlainIdentifier(table.name)
            || KelArchiveStore::tableColumns(connection, table.name).isEmpty())
            continue;
        // Composed here: the table is the template's.
        QSqlQuery row =
            connection.exec(QStringLiteral("SELECT * FROM {archive}.%1 WHERE ID = ?").arg(table.name), {document});
        if (!row.next())
            continue;
        const QSqlRecord record = row.record();
        for (int i = 0; i < record.count(); ++i)
            if (record.fieldName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                values << row.value(i).toString();
    }
    return values;
}
} // namespace

void KelRefreshDocumentSearchText(TKelConnection& connection, const QVariant& document)
{
    connection.run(QStringLiteral("search.delete_document_text"), {{QStringLiteral("document"), document}});
    QSqlQuery source =
        connection.run(QStringLiteral("search.document_text_source"), {{QStringLiteral("document"), document}});
    if (!source.next())
        return;
    const QString name = source.value(0).toString();
    QStringList parts {name, source.value(1).toString()};
    // A document without a template of its own takes its project's (a NULL
    // read from PostgreSQL would read as "0").
    const QVariant ownTemplate = source.isNull(2) ? QVariant() : source.value(2);
    parts += templateValues(connection, ownTemplate, source.value(3), document);
    parts.removeAll(QString());
    connection.run(QStringLiteral("search.insert_document_text"),
                   {{QStringLiteral("document"), document},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("text"), parts.join(QLatin1Char(' '))}});
}

void KelReindexSearchTexts(TKelConnection& connection, const std::function<void(int done, int total)>& progress)
{
    QVariantList documents;
    QSqlQuery all = connection.run(QStringLiteral("search.all_documents"));
    while (all.next())
        documents << all.value(0);
    TKelTransaction transaction(connection);
    for (qsizetype i = 0; i < documents.size(); ++i) {
        KelRefreshDocumentSearchText(connection, documents.at(i));
        if (progress)
            progress(int(i + 1), int(documents.size()));
    }
    transaction.commit();
}
