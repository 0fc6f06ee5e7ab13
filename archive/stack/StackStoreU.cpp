/*
 * Writes a reviewed page stack to the database inside one transaction, creating documents where
 * the stack's breaks require them. StoreStack turns each page by its QuarterTurns. StorePage then
 * encodes the page as JPEG and inserts it under the current document, first starting a new
 * document when the page starts one or no document is set. m_document carries over between calls,
 * so a later stack without a leading break continues the last document.
 */
#include "archive/stack/StackStoreU.h"

#include "archive/editor/ImageSaveFormatU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "archive/stack/PageStackU.h"
#include "db/KelSequencesU.h"
#include "imaging/formats/RotateTransformU.h"

TStackStore::TStackStore(TKelConnection& connection, const QVariant& project, const QVariant& document)
    : m_connection(connection), m_project(project), m_document(document)
{
}

void TStackStore::StartDocument()
{
    // Each new document takes its key from KelNextKey, and its search text is refreshed right
    // after the insert.
    const qlonglong key = KelNextKey(m_connection);
    m_connection.run(QStringLiteral("scan.insert_document"),
                     {{QStringLiteral("id"), key}, {QStringLiteral("project"), m_project}});
    KelRefreshDocumentSearchText(m_connection, key);
    m_document = key;
    m_newDocuments << key;
}

void TStackStore::StorePage(const TDibGraphic& page, bool startsDocument)
{
    // Encoding happens before any document is started, so a page that fails to encode leaves
    // m_document unchanged.
    const QByteArray jpeg = KelEncodePage(page, QStringLiteral("jpg"));
    // A document key that reads as empty also starts a document, so the first page always has one
    // to go in.
    if (startsDocument || m_document.toString().isEmpty())
        StartDocument();
    m_connection.run(QStringLiteral("scan.insert_page"),
                     {{QStringLiteral("id"), KelNextKey(m_connection)},
                      {QStringLiteral("project"), m_project},
                      {QStringLiteral("document"), m_document},
                      {QStringLiteral("content"), jpeg}});
}

void TStackStore::StoreStack(const TPageStack& stack)
{
    // A failed store leaves this object as it was, as the database is.
    const QVariant document = m_document;
    const QList<qlonglong> started = m_newDocuments;
    try {
        TKelTransaction transaction(m_connection);
        for (int index = 0; index < stack.Count(); ++index) {
            const TStackPage& page = stack.Page(index);
            if (page.QuarterTurns == 0) {
                StorePage(*page.Image, page.StartsDocument);
                continue;
            }
            TDibGraphic turned;
            // The turn is applied to a copy, and the stack's page stays as it arrived.
            TRotateTransform(90.0 * page.QuarterTurns).Apply(*page.Image, turned);
            StorePage(turned, page.StartsDocument);
        }
        transaction.commit();
    } catch (...) {
        // Restoring both fields discards the documents that StartDocument recorded during the
        // failed attempt.
        m_document = document;
        m_newDocuments = started;
        throw;
    }
}
