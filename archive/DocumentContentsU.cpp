#include "archive/DocumentContentsU.h"

#include "archive/ArchiveStoreU.h"
#include "db/KelIdentifierU.h"

namespace {
// The document's row in its template's table and its rows in the detail table.
void deleteTemplateRows(TKelConnection& connection, const QVariant& document, const QString& templateKey)
{
    for (const TArchiveTemplateTable& table : KelArchiveStore::templateTables(connection, templateKey)) {
        // The name comes from data: only a plain name of an existing table is used.
        KelCheckIdentifier(table.name, QStringLiteral("T_METADATA.TABLE_NAME"));
        if (KelArchiveStore::tableColumns(connection, table.name).isEmpty())
            continue;
        const QString column = table.detail ? QStringLiteral("MASTERID") : QStringLiteral("ID");
        connection.execWrite(QStringLiteral("DELETE FROM {archive}.%1 WHERE %2 = ?").arg(table.name, column), {document});
    }
}
} // namespace

void KelDeleteDocumentContents(TKelConnection& connection, const QVariant& document, const QString& templateKey)
{
    KelArchiveStore::deleteDocumentFiles(connection, document);
    if (!templateKey.isEmpty())
        deleteTemplateRows(connection, document, templateKey);
}
