// The large-archive generator on the backend under test: the counts it
// reports are the rows written, each document's file count is right, keys
// are unique and contents arrive whole.
#include "KelSearchTestsU.h"
#include "KelTestMainU.h"
#include "KelTestDbU.h"

#include "archive/sample/LargeArchiveU.h"
#include "db/KelSequencesU.h"

#include <QSet>

namespace {
// Returns the first column of the query's single result as a number, so each count query below
// compares directly against a field of the returned counts.
qlonglong generatedCount(TKelConnection& connection, const QString& text)
{
    return KelScalar(connection, text).toLongLong();
}
} // namespace

class TestDbArchiveGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reservedKeysAreNewAndDistinct()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("generator"));
        db.open(connection);
        // This is the key the sequence would hand out before the reservation, and every reserved
        // key must lie above it.
        const qlonglong before = KelNextKey(connection);
        const QList<qlonglong> keys = KelReserveKeys(connection, 500);
        QCOMPARE(keys.size(), 500);
        // Building a set collapses duplicates, so a size of 500 means no key was handed out twice.
        QCOMPARE(QSet<qlonglong>(keys.begin(), keys.end()).size(), 500);
        QVERIFY(*std::min_element(keys.begin(), keys.end()) > before);
        // The sequence must have moved past the whole block, so a later caller is not given one of
        // the reserved keys again.
        QVERIFY(KelNextKey(connection) > *std::max_element(keys.begin(), keys.end()));
    }

    void generatedArchiveIsConsistent()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("generator"));
        db.open(connection);
        TKelLargeArchiveShape shape;
        shape.documents = 1234; // more than one transaction, a partial last batch
        shape.filesPerDocument = 3;
        // With 50 documents per project, 1234 documents need 25 projects: 24 full ones hold 1200,
        // and the 25th holds the remaining 34.
        shape.documentsPerProject = 50;
        shape.contentBytes = 100;
        const TKelLargeArchiveCounts counts = KelGenerateLargeArchive(connection, shape);
        QCOMPARE(counts.documents, 1234);
        // 1234 documents times 3 files gives 3702 rows in the files table.
        QCOMPARE(counts.files, 1234 * 3);
        QCOMPARE(counts.projects, 25);
        QCOMPARE(generatedCount(connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJECTS")), counts.projects);
        QCOMPARE(generatedCount(connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS")), counts.documents);
        QCOMPARE(generatedCount(connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS")), counts.files);
        QCOMPARE(generatedCount(connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS WHERE FILE_CO <> 3")), 0);
        QCOMPARE(generatedCount(connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE length(BIN_ON_DB) <> 100")), 0);
        // The three tables share one key space, so the union of their IDs must hold 25 + 1234 +
        // 3702 = 4961 distinct values, with no key repeated within or across them.
        QCOMPARE(generatedCount(connection, QStringLiteral(
                     "SELECT count(DISTINCT ID) FROM (SELECT ID FROM {archive}.VYPROJECTS UNION ALL SELECT ID FROM {archive}.VYPROJ_DOCS "
                     "UNION ALL SELECT ID FROM {archive}.VYPROJ_DOCS_FOLDERS) K")),
                 counts.projects + counts.documents + counts.files);
        // Every project sits in the tree.
        QCOMPARE(generatedCount(connection, QStringLiteral("SELECT count(*) FROM {archive}.V_PROJECTS")), counts.projects);
        // Every document is searchable as written, without a rebuild of the index.
        QCOMPARE(generatedCount(connection, QStringLiteral("SELECT count(*) FROM {archive}.FULLSEARCH_MASTER WHERE MASTERID IS NULL")),
                 counts.documents);
        // The document numbered 1234 is the last one written, so it is found only if the final
        // partial batch also reached the search index.
        const QVariant last = KelScalar(connection, QStringLiteral("SELECT ID FROM {archive}.VYPROJ_DOCS WHERE NO = '1234'"));
        // The search must return exactly that document's key and nothing else.
        QCOMPARE(KelDocumentsFound(connection, QStringLiteral("وثيقه 1234")), QStringList {last.toString()});
    }
};

KEL_TEST_GUILESS_MAIN(TestDbArchiveGenerator)
#include "tst_db_archive_generator.moc"
