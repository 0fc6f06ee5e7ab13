#include "archive/DocumentContentsU.h"

#include "db/KelIdentifierU.h"

int KelDocumentFileCount(TKelConnection& connection, const QVariant& document)
{
    QSqlQuery query = connection.run(QStringLiteral("archive.document_file_count"), {{QStringLiteral("document"), document}});
    return query.next() ? query.value(0).toInt() : 0;
}

namespace {
// A table of the archive's schema has columns; a name of nothing there has none.
bool tableExists(TKelConnection& connection, const QString& table)
{
    return connection.run(QStringLiteral("archive.table_columns"), {{QStringLiteral("table"), table}}).next();
}

// The document's row in its template's table and its rows in the detail table.
void deleteTemplateRows(TKelConnection& connection, const QVariant& document, const QString& templateKey)
{
    QSqlQuery tables = connection.run(QStringLiteral("archive.template_tables"), {{QStringLiteral("template"), templateKey}});
    QList<QPair<QString, QString>> targets; // table, the column that names the document
    while (tables.next())
        targets.append({tables.value(0).toString(), tables.value(1).isNull() ? QStringLiteral("ID") : QStringLiteral("MASTERID")});
    for (const auto& [table, column] : targets) {
        // The name comes from data: only a plain name of an existing table is used.
        KelCheckIdentifier(table, QStringLiteral("T_METADATA.TABLE_NAME"));
        if (tableExists(connection, table))
            connection.execWrite(QStringLiteral("DELETE FROM {archive}.%1 WHERE %2 = ?").arg(table, column), {document});
    }
}
} // namespace

void KelDeleteDocumentContents(TKelConnection& connection, const QVariant& document, const QString& templateKey)
{
    // Marks and versions first: they find their files through the document.
    for (const char* key : {"archive.delete_document_annotations", "archive.delete_document_versions",
                            "archive.delete_document_files", "archive.delete_document_full_text"})
        connection.run(QString::fromLatin1(key), {{QStringLiteral("document"), document}});
    if (!templateKey.isEmpty())
        deleteTemplateRows(connection, document, templateKey);
}
