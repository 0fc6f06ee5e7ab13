// The sample archive on the backend under test: its tree, templates with
// their data rows, documents, real file contents, versions, annotations,
// mail and searchable text hang together; a filled archive is refused.
#include "KelSearchTestsU.h"
#include "KelTestMainU.h"
#include "KelTestDbU.h"

#include "archive/AnnotationStoreU.h"
#include "archive/sample/SampleArchiveU.h"
#include "db/KelErrorsU.h"
#include "imaging/formats/FreeImageSupportU.h"

#include <FreeImage.h>
#include <QImage>
#include <QSet>
#include <QtEndian>
#include <poppler-qt6.h>

namespace {
// Runs the statement and gathers column 0 of every row in order; an empty result gives an empty
// list.
QVariantList sampleColumn(TKelConnection& connection, const QString& text)
{
    QSqlQuery query = connection.exec(text);
    QVariantList values;
    while (query.next())
        values << query.value(0);
    return values;
}

// Reads the first value of the first row, or 0 when the query returns no rows.
qlonglong sampleCount(TKelConnection& connection, const QString& text)
{
    const QVariantList values = sampleColumn(connection, text);
    return values.isEmpty() ? 0 : values.first().toLongLong();
}

// True as soon as one character belongs to the Arabic script, so text mixed with digits or Latin
// letters passes and an empty string fails.
bool isArabic(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
}

// The compression tag (259) of the first page of a little-endian TIFF.
int tiffCompression(const QByteArray& tiff)
{
    // Only the little-endian byte order ("II" followed by 42) is read; any other input gives -1.
    if (!tiff.startsWith("II*"))
        return -1;
    const auto* bytes = reinterpret_cast<const uchar*>(tiff.constData());
    // Bytes 4 to 7 of the header hold the offset of the first image file directory, whose first
    // two bytes give its number of entries.
    const quint32 ifd = qFromLittleEndian<quint32>(bytes + 4);
    const quint16 entries = qFromLittleEndian<quint16>(bytes + ifd);
    for (quint16 i = 0; i < entries; ++i) {
        // Each entry is 12 bytes after the 2-byte count: tag, type, value count, then the value
        // field at offset 8, where a short value such as the compression code sits.
        const uchar* entry = bytes + ifd + 2 + 12 * i;
        if (qFromLittleEndian<quint16>(entry) == 259)
            return qFromLittleEndian<quint16>(entry + 8);
    }
    // The result is also -1 when the first directory has no compression tag.
    return -1;
}

// Decodes the whole TIFF with FreeImage and reports its bit depth, or 0 when it cannot be loaded;
// the test expects 1 for bilevel scans.
int tiffBitsPerPixel(const QByteArray& tiff)
{
    EnsureFreeImageReady();
    // The memory stream reads the byte array in place, so the array must stay alive until the
    // stream is closed below; the cast only satisfies the non-const parameter.
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(tiff.constData())), DWORD(tiff.size()));
    FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_TIFF, memory);
    const int bpp = bitmap ? int(FreeImage_GetBPP(bitmap)) : 0;
    if (bitmap)
        FreeImage_Unload(bitmap);
    FreeImage_CloseMemory(memory);
    return bpp;
}
} // namespace

class TestDbArchiveSample : public QObject {
    Q_OBJECT

    TKelConnection* m_connection = nullptr;
    // The database and connection live for the whole test case, so every slot reads one sample
    // archive that is filled once in initTestCase.
    std::unique_ptr<TKelTestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TKelTestDatabase>();
        KEL_REQUIRE_DATABASE(*m_db);
        m_connection = new TKelConnection(QStringLiteral("sample"));
        m_db->open(*m_connection);
        // Fills the archive once; the slots below only read it, and filledArchiveIsRefused must
        // leave it unchanged.
        KelFillSampleArchive(*m_connection);
    }
    void cleanupTestCase()
    {
        // The connection is deleted before the database it was opened on is reset.
        delete m_connection;
        m_db.reset();
    }

    void filledArchiveIsRefused()
    {
        const qlonglong documents = sampleCount(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS"));
        // A second fill on a non-empty archive must throw, and the count check after it shows no
        // document was added before the refusal.
        QVERIFY_THROWS_EXCEPTION(EKelError, KelFillSampleArchive(*m_connection));
        QCOMPARE(sampleCount(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS")), documents);
    }

    void projectTreeIsThreeLevelsOfArabicNames()
    {
        // The tree view's deepest level is 3, and at least two roots sit at level 1.
        QCOMPARE(sampleCount(*m_connection, QStringLiteral("SELECT max(lvl) FROM {archive}.V_PROJECTS")), 3);
        QVERIFY(sampleCount(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.V_PROJECTS WHERE lvl = 1")) >= 2);
        for (const QVariant& name : sampleColumn(*m_connection, QStringLiteral("SELECT NAME FROM {archive}.VYPROJECTS")))
            QVERIFY2(isArabic(name.toString()), qPrintable(name.toString()));
    }

    void templatesAtDifferentLevelsCoverTheirDocuments()
    {
        // Lists the top-level templates (no PARENTID) with the tree level of the project each is
        // attached to; there must be two, at different levels.
        const QVariantList levels = sampleColumn(*m_connection, QStringLiteral(
            "SELECT T.lvl FROM {archive}.T_METADATA M JOIN {archive}.V_PROJECTS T ON T.ID = M.PROJID WHERE M.PARENTID IS NULL"));
        QCOMPARE(levels.size(), 2);
        QVERIFY(levels.at(0) != levels.at(1));
        // Exactly one detail template exists, one whose PARENTID points at a main template.
        QCOMPARE(sampleCount(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.T_METADATA WHERE PARENTID IS NOT NULL")), 1);

        // Every document whose project resolves to a template has its data row there.
        const QVariantList documents = sampleColumn(*m_connection, QStringLiteral("SELECT ID FROM {archive}.VYPROJ_DOCS ORDER BY ID"));
        // Both lists are ordered by ID, so index i pairs each document with its own project.
        const QVariantList projects = sampleColumn(*m_connection, QStringLiteral("SELECT PROJID FROM {archive}.VYPROJ_DOCS ORDER BY ID"));
        int withTemplate = 0, without = 0, detailRows = 0;
        for (qsizetype i = 0; i < documents.size(); ++i) {
            // The named lookup resolves a project to the template that covers it; no row means no
            // template applies to that document.
            QSqlQuery found = m_connection->run(QStringLiteral("archive.template_of_project"),
                                                {{QStringLiteral("project"), projects.at(i)}});
            if (!found.next()) {
                ++without;
                continue;
            }
            ++withTemplate;
            const QVariant metaId = found.value(0);
            // The lookup is finished before the connection runs its next statement, and meta and
            // row below are finished the same way.
            found.finish();
            QSqlQuery meta = m_connection->exec(QStringLiteral(
                "SELECT M.TABLE_NAME, D.TABLE_NAME FROM {archive}.T_METADATA M "
                "LEFT JOIN {archive}.T_METADATA D ON D.PARENTID = M.ID WHERE M.ID = ?"), {metaId});
            QVERIFY(meta.next());
            const QString table = meta.value(0).toString();
            const QVariant detailTable = meta.value(1);
            meta.finish();
            // Table names cannot be bound as parameters, so they are put into the statement text,
            // while the document key is still bound.
            QSqlQuery row = m_connection->exec(QStringLiteral("SELECT count(*) FROM {archive}.%1 WHERE ID = ?").arg(table),
                                               {documents.at(i)});
            QVERIFY(row.next());
            // Each document has exactly one data row in its template's table, keyed by the
            // document's own ID.
            QCOMPARE(row.value(0).toInt(), 1);
            if (!detailTable.isNull()) {
                QSqlQuery details = m_connection->exec(QStringLiteral(
                    "SELECT count(*) FROM {archive}.%1 WHERE MASTERID = ?").arg(detailTable.toString()), {documents.at(i)});
                QVERIFY(details.next());
                QVERIFY(details.value(0).toInt() > 0);
                detailRows += details.value(0).toInt();
            }
        }
        // The sample must exercise both paths: at least 30 documents with a template, some without
        // one, and some detail rows overall.
        QVERIFY(withTemplate >= 30);
        QVERIFY(without > 0);
        QVERIFY(detailRows > 0);
    }

    void documentsCarryStatusesAndSecrecy()
    {
        const qlonglong documents = sampleCount(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS"));
        QVERIFY(documents >= 45 && documents <= 60);
        QVERIFY(sampleCount(*m_connection, QStringLiteral("SELECT count(DISTINCT ZSTATUSID) FROM {archive}.VYPROJ_DOCS")) >= 3);
        QVERIFY(sampleCount(*m_connection, QStringLiteral("SELECT count(DISTINCT ZSECRETID) FROM {archive}.VYPROJ_DOCS")) >= 3);
        // Each document must point to a status and a secrecy level that exist; the LEFT JOINs
        // leave NAME null wherever the key does not resolve.
        QCOMPARE(sampleCount(*m_connection, QStringLiteral(
                     "SELECT count(*) FROM {archive}.VYPROJ_DOCS D LEFT JOIN {archive}.ZDOC_STATUS S ON S.ID = D.ZSTATUSID "
                     "LEFT JOIN {archive}.ZDOC_SECRET C ON C.ID = D.ZSECRETID WHERE S.NAME IS NULL OR C.NAME IS NULL")), 0);
        // Stamped with the built-in administrator, as no user was named.
        QCOMPARE(sampleColumn(*m_connection, QStringLiteral("SELECT DISTINCT VYCRT_USER FROM {archive}.VYPROJ_DOCS")),
                 QVariantList{QStringLiteral("المدير")});
        // FILE_CO must equal the number of non-folder rows of that document, and no document may
        // have zero files.
        QCOMPARE(sampleCount(*m_connection, QStringLiteral(
                     "SELECT count(*) FROM {archive}.VYPROJ_DOCS D WHERE FILE_CO <> (SELECT count(*) FROM "
                     "{archive}.VYPROJ_DOCS_FOLDERS F WHERE F.DOCID = D.ID AND F.ISFOLDER = 0) OR FILE_CO = 0")), 0);
    }

    void fileContentsAreRealFiles()
    {
        // Only file rows are read here; folder rows are checked separately at the end.
        QSqlQuery files = m_connection->exec(QStringLiteral(
            "SELECT FILE_MIME, BIN_ON_DB, PRNT FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ISFOLDER = 0"));
        QSet<QString> kinds;
        while (files.next()) {
            const QString mime = files.value(0).toString();
            const QByteArray content = files.value(1).toByteArray();
            kinds.insert(mime);
            // Each kind of content is checked by actually decoding it with a library for that
            // kind.
            if (mime == QLatin1String("image/tiff")) {
                QCOMPARE(tiffCompression(content), 4); // CCITT Group 4
                QCOMPARE(tiffBitsPerPixel(content), 1);
                QVERIFY(!files.value(2).isNull()); // pages sit in the scanned-pages folder
            } else if (mime.startsWith(QLatin1String("image/"))) {
                QVERIFY2(!QImage::fromData(content).isNull(), qPrintable(mime));
            } else if (mime == QLatin1String("application/pdf")) {
                std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(content);
                QVERIFY(pdf && !pdf->isLocked());
                QCOMPARE(pdf->numPages(), 1);
            } else {
                // Anything that is not a TIFF, another image or a PDF must be UTF-8 plain text
                // containing Arabic.
                QCOMPARE(mime, QStringLiteral("text/plain"));
                QVERIFY(isArabic(QString::fromUtf8(content)));
            }
        }
        // All five kinds must appear at least once, and comparing sets also rules out any other
        // MIME type.
        QCOMPARE(kinds, QSet<QString>({"image/tiff", "image/jpeg", "image/png", "application/pdf", "text/plain"}));
        // Folder rows store the literal text 'null' in their MIME type and extension rather than
        // SQL NULL.
        QVERIFY(sampleCount(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ISFOLDER = 1 "
                                                     "AND FILE_MIME = 'null' AND FILE_EXT = 'null'")) > 0);
    }

    void versionsHoldEarlierContents()
    {
        // Each version row is joined to the current file row it belongs to.
        QSqlQuery versions = m_connection->exec(QStringLiteral(
            "SELECT V.FDATA, F.BIN_ON_DB, V.VYCRT_USER, V.DOCID, F.DOCID FROM {archive}.VYPROJ_DOCS_FILES_VERSION V "
            "JOIN {archive}.VYPROJ_DOCS_FOLDERS F ON F.ID = V.FILEID"));
        int rows = 0;
        while (versions.next()) {
            ++rows;
            QCOMPARE(tiffCompression(versions.value(0).toByteArray()), 4);
            // The stored earlier version must differ from the file's current content.
            QVERIFY(versions.value(0).toByteArray() != versions.value(1).toByteArray());
            QCOMPARE(versions.value(2).toString(), QStringLiteral("المدير"));
            // The version records the same document as its file does.
            QCOMPARE(versions.value(3), versions.value(4));
        }
        QVERIFY(rows >= 3);
    }

    void annotationsOfEveryKind()
    {
        // Annotation kinds 1 to 5 must each appear at least twice, and a failure message names the
        // kind that fell short.
        for (int kind = 1; kind <= 5; ++kind)
            QVERIFY2(sampleCount(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION "
                                                          "WHERE ZANNOTATION_TYPE_ID = %1").arg(kind)) >= 2,
                     qPrintable(QString::number(kind)));
        // Every annotation must point at an existing file whose MIME type is an image; F.ID IS
        // NULL catches annotations whose file is missing.
        QCOMPARE(sampleCount(*m_connection, QStringLiteral(
                     "SELECT count(*) FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION A LEFT JOIN {archive}.VYPROJ_DOCS_FOLDERS F "
                     "ON F.ID = A.DOC_FILEID WHERE F.FILE_MIME NOT LIKE 'image/%' OR F.ID IS NULL")), 0);
        // Kind 5 annotations hold a picture whose bytes must decode as BMP.
        for (const QVariant& picture : sampleColumn(*m_connection, QStringLiteral(
                 "SELECT FDATA FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION WHERE ZANNOTATION_TYPE_ID = 5")))
            QVERIFY(!QImage::fromData(picture.toByteArray(), "BMP").isNull());
    }

    void linesLoadAsTheDefaultDiagonal()
    {
        int lines = 0;
        // Each file's annotations are read back through the annotation store, so this checks how
        // stored rows are decoded, not only which rows exist.
        for (const QVariant& file : sampleColumn(*m_connection, QStringLiteral("SELECT DISTINCT DOC_FILEID FROM "
                                                                         "{archive}.VYPROJ_DOCS_FILES_ANNOTATION")))
            for (const TAnnotationMark& mark : TAnnotationStore(*m_connection).Load(file))
                if (mark.Kind == TMarkKind::Line) {
                    // Line marks from the sample must come back with the diagonal orientation
                    // running from top left to bottom right.
                    QCOMPARE(mark.Orientation, TLineOrientation::DiagonalTopLeftToBottomRight);
                    ++lines;
                }
        QVERIFY(lines >= 2);
    }

    void mailForThreeRecipientsWithMixedFlags()
    {
        // There are 30 mails, spread over exactly 3 recipients.
        QCOMPARE(sampleCount(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.MAIL")), 30);
        QCOMPARE(sampleCount(*m_connection, QStringLiteral("SELECT count(DISTINCT MAILTO) FROM {archive}.MAIL")), 3);
        // Each flag column must hold both values and only those; sorted by ORDER BY 1, the
        // distinct values are "no" then "yes".
        for (const char* flag : {"MAILATTACHEMENT", "MAILISREAD", "MAILISIMPORTANT", "MAILISMARKED"})
            QCOMPARE(sampleColumn(*m_connection, QStringLiteral("SELECT DISTINCT %1 FROM {archive}.MAIL ORDER BY 1").arg(QLatin1String(flag))),
                     QVariantList({QStringLiteral("no"), QStringLiteral("yes")}));
    }

    void everyDocumentHasArabicSearchText()
    {
        // No document may lack a search row whose MASTERID is its ID.
        QCOMPARE(sampleCount(*m_connection, QStringLiteral(
                     "SELECT count(*) FROM {archive}.VYPROJ_DOCS D WHERE NOT EXISTS "
                     "(SELECT 1 FROM {archive}.FULLSEARCH_MASTER S WHERE S.MASTERID = D.ID)")), 0);
        for (const QVariant& text : sampleColumn(*m_connection, QStringLiteral("SELECT MTEXT FROM {archive}.FULLSEARCH_MASTER")))
            QVERIFY(isArabic(text.toString()));
    }

    // Written with the documents: no rebuild of the index is needed.
    void documentsAreFoundByTheirTemplateValues()
    {
        QStringList senders;
        // Collects the IDs of TPL_LETTER rows with the searched sender value; data rows are keyed
        // by document ID, so these are document keys.
        for (const QVariant& id : sampleColumn(*m_connection, QStringLiteral(
                 "SELECT ID FROM {archive}.TPL_LETTER WHERE SENDER = 'ديوان الوزير' ORDER BY ID")))
            senders << id.toString();
        QVERIFY(!senders.isEmpty());
        // The search for that value must return exactly those documents; both lists are sorted so
        // the comparison ignores the order the results come in.
        QStringList found = KelDocumentsFound(*m_connection, QStringLiteral("ديوان الوزير"));
        found.sort();
        std::sort(senders.begin(), senders.end());
        QCOMPARE(found, senders);
    }
};

KEL_TEST_GUILESS_MAIN(TestDbArchiveSample)
#include "tst_db_archive_sample.moc"
