/*
 * Fills the archive with generated data. A tree of projects is written in one transaction.
 * Documents follow in chunks of DocumentsPerTransaction, each chunk in its own transaction with
 * its files' stored bytes and its search texts. Keys are reserved in blocks through
 * KelReserveKeys, and rows go through TKelBatchInsert, flushed before the search texts are
 * refreshed. The returned counts add up what each committed chunk wrote.
 */
#include "archive/sample/LargeArchiveU.h"

#include "archive/ArchiveStoreU.h"
#include "archive/BatchInsertU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "db/KelSequencesU.h"

namespace {
constexpr int DocumentsPerTransaction = 1000;

// Ten top-level projects; every further project hangs under an earlier one,
// ten to a parent, so the tree grows a few levels deep.
QList<qlonglong> addProjects(TKelConnection& connection, int count)
{
    const QList<qlonglong> keys = KelReserveKeys(connection, count);
    TKelBatchInsert projects(connection, QStringLiteral("VYPROJECTS"), {QStringLiteral("ID"), QStringLiteral("PRNT"), QStringLiteral("NAME")});
    for (int i = 0; i < count; ++i)
        projects.add({keys[i], i < 10 ? QVariant() : QVariant(keys[i / 10 - 1]), QStringLiteral("مشروع %1").arg(i + 1)});
    projects.flush();
    return keys;
}

QByteArray contentFor(qlonglong key, int bytes)
{
    QByteArray content(bytes, '\0');
    // The bytes depend only on the key and the offset; key 2 starts 6, 13, 20, and so on.
    for (int i = 0; i < bytes; ++i)
        content[i] = char((key * 131 + i * 7) & 0xFF);
    return content;
}
} // namespace

TKelLargeArchiveCounts KelGenerateLargeArchive(TKelConnection& connection, const TKelLargeArchiveShape& shape)
{
    TKelLargeArchiveCounts counts;
    // The division rounds up: 2500 documents at 1000 per project make 3 projects, and even zero
    // documents make one.
    const int projectCount = std::max(1, (shape.documents + shape.documentsPerProject - 1) / shape.documentsPerProject);
    QList<qlonglong> projects;
    {
        TKelTransaction transaction(connection);
        projects = addProjects(connection, projectCount);
        transaction.commit();
    }
    counts.projects = projectCount;

    TKelBatchInsert documents(connection, QStringLiteral("VYPROJ_DOCS"),
                              {QStringLiteral("ID"), QStringLiteral("PROJID"), QStringLiteral("NAME"), QStringLiteral("NO"),
                               QStringLiteral("ZSTATUSID"), QStringLiteral("ZSECRETID"), QStringLiteral("ISDELETED"),
                               QStringLiteral("ISACTIVE")});
    TKelBatchInsert files(connection, QStringLiteral("VYPROJ_DOCS_FOLDERS"),
                          {QStringLiteral("ID"), QStringLiteral("PROJID"), QStringLiteral("DOCID"), QStringLiteral("ISFOLDER"),
                           QStringLiteral("NAME"), QStringLiteral("PATH"), QStringLiteral("FILE_OR_LOB"),
                           QStringLiteral("FILE_MIME"), QStringLiteral("FILE_EXT"), QStringLiteral("BIN_ON_DB")});
    TKelSearchTextWriter searchTexts(connection);
    for (int first = 0; first < shape.documents; first += DocumentsPerTransaction) {
        const int chunk = std::min(DocumentsPerTransaction, shape.documents - first);
        TKelTransaction transaction(connection);
        // One key is reserved per document and one per file; 1000 documents with 3 files each
        // reserve 4000 keys, taken in order through next.
        const QList<qlonglong> keys = KelReserveKeys(connection, chunk * (1 + shape.filesPerDocument));
        qsizetype next = 0;
        QList<qlonglong> chunkDocuments;
        for (int d = first; d < first + chunk; ++d) {
            const qlonglong document = keys[next++];
            chunkDocuments << document;
            // Documents go round the projects in turn, so document d lands in project d mod
            // projectCount.
            const qlonglong project = projects[d % projectCount];
            documents.add({document, project, QStringLiteral("وثيقة %1").arg(d + 1), QString::number(d + 1),
                           1 + d % 4, 5 + d % 4, QStringLiteral("no"), QStringLiteral("yes")});
            for (int f = 0; f < shape.filesPerDocument; ++f) {
                const qlonglong file = keys[next++];
                files.add({file, project, document, 0, QStringLiteral("صفحة %1.jpg").arg(f + 1), KelArchiveStore::InDatabasePath, 1,
                           QStringLiteral("image/jpeg"), QStringLiteral("jpg"), contentFor(file, shape.contentBytes)});
            }
        }
        // Both batches are flushed before the search texts are refreshed, so each refresh runs
        // after its document's rows are written.
        documents.flush();
        files.flush();
        for (const qlonglong document : std::as_const(chunkDocuments))
            searchTexts.refresh(document);
        transaction.commit();
        // The counts grow only after a chunk commits.
        counts.documents += chunk;
        counts.files += qlonglong(chunk) * shape.filesPerDocument;
    }
    return counts;
}
