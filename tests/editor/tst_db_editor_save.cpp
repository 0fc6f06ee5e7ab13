// The image editor's saves on the backend under test: a row keeps its own format (a 1-bit TIFF stays
// Group 4, a TIFF of several pages keeps its other pages), its old content becomes a version first, a
// format that cannot be written back goes to a new row of the same document, new pages take JPEG or
// Group 4 TIFF, and a disk file is written back in its own format.
#include "KelTestMainU.h"
#include "EditorTestRowsU.h"
#include "KelTestFixturesU.h"
#include "tests/imaging/ImagingTestSupport.h"

#include "archive/editor/EditImageSaveU.h"
#include "base/KelErrorU.h"
#include "db/KelSequencesU.h"
#include "imaging/formats/PdfGraphicU.h"
#include "imaging/formats/RotateTransformU.h"

#include <QBuffer>
#include <QTest>

namespace {
// Id of the folder row that init inserts; storeRow hangs every file row under it through PRNT, the
// new-row test expects the made row's FolderId to equal it, and the whole-table counts expect 1
// because this folder is the only row seeded there.
constexpr int Folder = 3000;

// Writes one page in the format chosen by `extension`, with the same archive save options the
// saver applies, so stored test content looks like content the application wrote; PDF writers
// alone get FinishDocument after the page is saved.
QByteArray Encoded(TDibGraphic&& page, const QString& extension)
{
    std::unique_ptr<TDibGraphic> writer = TGraphicFormats::Instance().CreateForExtension(extension);
    writer->Assign(page);
    ApplyArchiveSaveOptions(*writer);
    QByteArray bytes;
    QBuffer stream(&bytes);
    // The buffer is opened on `bytes`, so the writer's output lands directly in the returned
    // array.
    stream.open(QIODevice::ReadWrite);
    writer->SaveToStream(stream);
    if (auto* pdf = dynamic_cast<TPdfGraphic*>(writer.get()))
        pdf->FinishDocument();
    return bytes;
}

// Builds a 64x48 one-bit TIFF of three pages, each given a different last argument (0, 5, 10) so
// the pages can be told apart after a save; the first page starts the file with SaveToStream and
// the other two are added to the same stream with AppendToStream.
QByteArray ThreePageTiff()
{
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    for (int page = 0; page < 3; ++page) {
        TTiffGraphic writer;
        writer.Assign(PatternGraphic(64, 48, QImage::Format_Mono, page * 5));
        ApplyArchiveSaveOptions(writer);
        page == 0 ? writer.SaveToStream(stream) : writer.AppendToStream(stream);
    }
    return bytes;
}

// Rotates a page by 90 degrees into a fresh graphic, which swaps width and height: a 40x30 page
// comes back 30 wide, the width aRowKeepsItsOwnFormat checks.
TDibGraphic Turned(const TDibGraphic& page)
{
    TDibGraphic turned;
    TRotateTransform(90.0).Apply(page, turned);
    return turned;
}

// The leading bytes that tell a file's format.
QString FormatOf(const QByteArray& bytes)
{
    // Both byte orders of the TIFF header, then the JPEG, PNG and BMP signatures; anything else
    // gives "?", which no expected extension matches, so an unknown output fails the comparison.
    if (bytes.startsWith("II*") || bytes.startsWith("MM\0*"))
        return QStringLiteral("tif");
    if (bytes.startsWith("\xFF\xD8"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    return QStringLiteral("?");
}
} // namespace

// Each test runs against a fresh "editor" database seeded by init with one project, one document
// and one folder; rows are written straight into EditorFiles, opened with
// KelEditorStore::readArchiveFile, saved through KelSaveEditedImage and checked by reading their
// columns back.
class TestEditorSave : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    TKelConnection& db() { return *m_connection; }
    QVariant scalar(const QString& text, const QVariantList& values = {}) { return KelScalar(db(), text, values); }

    // Inserts a file row of EditorDocument under Folder with FILE_OR_LOB 1 and a name built from
    // the extension, then sets its BIN_ON_DB content in a separate UPDATE; the key comes from
    // KelNextKey so it never collides with the fixed ids.
    qlonglong storeRow(const QString& extension, const QString& mimeType, const QByteArray& content)
    {
        const qlonglong key = KelNextKey(db());
        db().exec(
            QStringLiteral(
                "INSERT INTO %1 (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, FILE_OR_LOB, PRNT, FILE_MIME, FILE_EXT) "
                "VALUES (?, ?, ?, 0, ?, 'path', 1, ?, ?, ?)")
                .arg(EditorFiles),
            {key, EditorProject, EditorDocument, QStringLiteral("صفحة.") + extension, Folder, mimeType, extension});
        db().exec(QStringLiteral("UPDATE %1 SET BIN_ON_DB = ? WHERE ID = ?").arg(EditorFiles), {content, key});
        return key;
    }

    // qFatal stops the whole test run, not just the current test, when the row cannot be read.
    TEditedImage opened(qlonglong key)
    {
        TEditedImage image;
        if (!KelEditorStore::readArchiveFile(db(), key, image))
            qFatal("row %lld not found", key);
        return image;
    }

    // Decodes page `index` of the image's Original bytes, so after a save it shows what was really
    // stored rather than the edited page in memory.
    std::unique_ptr<TDibGraphic> page(const TEditedImage& image, int index = 0)
    {
        return TGraphicFormats::Instance().Load(image.Original, image.Source(), index);
    }

    QByteArray content(const QVariant& key)
    {
        return scalar(QStringLiteral("SELECT BIN_ON_DB FROM %1 WHERE ID = ?").arg(EditorFiles), {key}).toByteArray();
    }

    // Counts the document's non-folder rows; 1 after a save means the row was rewritten in place,
    // 2 means a new row was made.
    int documentFiles()
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE DOCID = ? AND ISFOLDER = 0").arg(EditorFiles), {EditorDocument})
            .toInt();
    }

private Q_SLOTS:
    // When OpenDatabase reports false, init returns before seeding anything. The application user
    // is set before the inserts, and the project, document and folder ids seeded here are the ones
    // every test relies on.
    void init()
    {
        if (!OpenDatabase(QStringLiteral("editor")))
            return;
        db().setApplicationUser(QStringLiteral("محرر"));
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (?, 0, 'مشروع')"),
                  {EditorProject});
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (?, ?, 'مستند')"),
                  {EditorDocument, EditorProject});
        db().exec(
            QStringLiteral("INSERT INTO %1 (ID, PROJID, DOCID, ISFOLDER, NAME) VALUES (?, ?, ?, 1, 'مجلد')").arg(EditorFiles),
            {Folder, EditorProject, EditorDocument});
    }

    // Closing after each test means every test starts from init's three seeded rows only.
    void cleanup() { CloseDatabase(); }

    // A one-bit TIFF turned by 90 degrees must come back as Group 4 (compression 4), keep its
    // "tif" extension, read back at 1 bit per pixel with the turned pixels, and leave its previous
    // bytes in the version table.
    void aTurnedOneBitTiffStaysGroup4WithItsOldContentAsAVersion()
    {
        const QByteArray old = Encoded(PatternGraphic(64, 48, QImage::Format_Mono), QStringLiteral("tif"));
        const qlonglong key = storeRow(QStringLiteral("tif"), QStringLiteral("image/tiff"), old);
        TEditedImage image = opened(key);
        const TDibGraphic turned = Turned(*page(image));

        // An empty returned string is the plain in-place save; the new-row case returns a notice
        // instead.
        QCOMPARE(KelSaveEditedImage(db(), image, turned), QString());

        const QByteArray saved = content(key);
        QCOMPARE(TiffCompressions(saved), QList<int> {4}); // CCITT Group 4
        QCOMPARE(scalar(QStringLiteral("SELECT FILE_EXT FROM %1 WHERE ID = ?").arg(EditorFiles), {key}).toString(),
                 QStringLiteral("tif"));
        const std::unique_ptr<TDibGraphic> reread = page(opened(key));
        QCOMPARE(reread->BitsPerPixel(), 1);
        QCOMPARE(Comparable(*reread), Comparable(turned));
        QCOMPARE(scalar(QStringLiteral("SELECT FDATA FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE FILEID = ?"), {key})
                     .toByteArray(),
                 old);
        // The in-memory image is refreshed to exactly the stored bytes, so a second save versions
        // the content that is now in the row.
        QCOMPARE(image.Original, saved);
    }

    // Pages 1 and 2 are decoded before the save so they can be compared afterwards; editing page 0
    // must leave a file of three pages, every one still Group 4, with only the first changed.
    void aTiffOfThreePagesEditedOnItsFirstKeepsAllThree()
    {
        const qlonglong key = storeRow(QStringLiteral("tif"), QStringLiteral("image/tiff"), ThreePageTiff());
        TEditedImage image = opened(key);
        const std::unique_ptr<TDibGraphic> second = page(image, 1);
        const std::unique_ptr<TDibGraphic> third = page(image, 2);
        const TDibGraphic turned = Turned(*page(image, 0));

        // The returned notice is not checked here; only the stored pages are.
        KelSaveEditedImage(db(), image, turned);

        const TEditedImage reread = opened(key);
        QCOMPARE(TGraphicFormats::Instance().ImageCount(reread.Original, reread.Source()), 3);
        QCOMPARE(TiffCompressions(reread.Original), (QList<int> {4, 4, 4}));
        QCOMPARE(Comparable(*page(reread, 0)), Comparable(turned));
        QCOMPARE(Comparable(*page(reread, 1)), Comparable(*second));
        QCOMPARE(Comparable(*page(reread, 2)), Comparable(*third));
    }

    // Columns are the row's stored extension, its MIME type and the format FormatOf must detect
    // after the save; "JPEG" and "tiff" are written as jpg and tif bytes while the row keeps its
    // own extension text.
    void aRowKeepsItsOwnFormat_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("written");
        QTest::newRow("png") << "png"
                             << "image/png"
                             << "png";
        QTest::newRow("jpeg") << "jpg"
                              << "image/jpeg"
                              << "jpg";
        QTest::newRow("jpeg spelled long") << "JPEG"
                                           << "image/jpeg"
                                           << "jpg";
        QTest::newRow("bmp") << "bmp"
                             << "image/bmp"
                             << "bmp";
        QTest::newRow("colour tiff") << "tiff"
                                     << "image/tiff"
                                     << "tif";
    }

    // A 40x30 colour page stored in the row's own format, turned and saved, must come back 30 wide
    // in the same format, with the row's extension and MIME unchanged and no second row in the
    // document.
    void aRowKeepsItsOwnFormat()
    {
        QFETCH(QString, extension);
        QFETCH(QString, mimeType);
        QFETCH(QString, written);
        const qlonglong key =
            storeRow(extension, mimeType, Encoded(PatternGraphic(40, 30, QImage::Format_RGB888), extension));
        TEditedImage image = opened(key);
        const TDibGraphic turned = Turned(*page(image));

        QCOMPARE(KelSaveEditedImage(db(), image, turned), QString());

        const TEditedImage reread = opened(key);
        QCOMPARE(FormatOf(reread.Original), written);
        QCOMPARE(reread.Extension, extension);
        QCOMPARE(reread.MimeType, mimeType);
        QCOMPARE(page(reread)->Width(), 30); // turned
        QCOMPARE(documentFiles(), 1);
    }

    // PDF and GIF are the formats the saver does not write back in place.
    void aFormatThatCannotBeWrittenBackGoesToANewRowOfTheDocument_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("pdf") << "pdf"
                             << "application/pdf";
        QTest::newRow("gif") << "gif"
                             << "image/gif";
    }

    // The saver returns KelSavedAsNewFileNotice for the extension, points the image's FileId at a
    // new jpg row in the same folder and project, and leaves the original row's bytes untouched.
    void aFormatThatCannotBeWrittenBackGoesToANewRowOfTheDocument()
    {
        QFETCH(QString, extension);
        QFETCH(QString, mimeType);
        const QByteArray old = Encoded(PatternGraphic(40, 30, QImage::Format_RGB888), extension);
        const qlonglong key = storeRow(extension, mimeType, old);
        TEditedImage image = opened(key);
        const TDibGraphic turned = Turned(*page(image));

        QCOMPARE(KelSaveEditedImage(db(), image, turned), KelSavedAsNewFileNotice(extension));

        QVERIFY(image.FileId.toLongLong() != key);
        QCOMPARE(content(key), old); // the file itself is left as it was
        QCOMPARE(documentFiles(), 2);
        const TEditedImage made = opened(image.FileId.toLongLong());
        QCOMPARE(made.FolderId.toInt(), Folder);
        QCOMPARE(made.ProjectId.toInt(), EditorProject);
        QCOMPARE(made.Extension, QStringLiteral("jpg"));
        QCOMPARE(FormatOf(made.Original), QStringLiteral("jpg"));
        // The width is compared to the turned page rather than to a fixed 30, because for PDF the
        // page size depends on rendering.
        QCOMPARE(page(made)->Width(), turned.Width()); // a PDF page comes at its render resolution
    }

    // Colour and grey pages become JPEG, while a one-bit page becomes TIFF with a single Group 4
    // page.
    void aNewPageTakesItsFormatFromItsPixels_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QList<int>>("tiffCompressions");
        QTest::newRow("colour") << int(QImage::Format_RGB888) << "jpg"
                                << "image/jpeg" << QList<int> {};
        QTest::newRow("grey") << int(QImage::Format_Grayscale8) << "jpg"
                              << "image/jpeg" << QList<int> {};
        QTest::newRow("black and white") << int(QImage::Format_Mono) << "tif"
                                         << "image/tiff" << QList<int> {4};
    }

    // The image has no FileId, only DocId and ProjectId, so the save makes a new row; the row's
    // name ends in its new id and it is stored in the database (FILE_OR_LOB 1) with the fixed
    // Arabic PATH text.
    void aNewPageTakesItsFormatFromItsPixels()
    {
        QFETCH(int, format);
        QFETCH(QString, extension);
        QFETCH(QString, mimeType);
        QFETCH(QList<int>, tiffCompressions);
        TEditedImage image;
        image.DocId = EditorDocument;
        image.ProjectId = EditorProject;

        QCOMPARE(KelSaveEditedImage(db(), image, PatternGraphic(40, 30, QImage::Format(format))), QString());

        const TEditedImage made = opened(image.FileId.toLongLong());
        QCOMPARE(made.Extension, extension);
        QCOMPARE(made.MimeType, mimeType);
        QCOMPARE(FormatOf(made.Original), extension);
        // Compressions are only read for TIFF output, since the JPEG rows expect an empty list.
        if (extension == QLatin1String("tif"))
            QCOMPARE(TiffCompressions(made.Original), tiffCompressions);
        QCOMPARE(made.Name, QStringLiteral("ملف صورة رمز ") + image.FileId.toString());
        QCOMPARE(scalar(QStringLiteral("SELECT PATH FROM %1 WHERE ID = ?").arg(EditorFiles), {image.FileId}).toString(),
                 QStringLiteral("ضمن قاعدة البيانات"));
        QCOMPARE(scalar(QStringLiteral("SELECT FILE_OR_LOB FROM %1 WHERE ID = ?").arg(EditorFiles), {image.FileId}).toInt(),
                 1);
    }

    // The first save sets image.FileId, so the second save, a 30x20 one-bit page, rewrites the
    // same row and keeps its jpg format instead of choosing TIFF from the pixels.
    void aNewImageSavedTwiceStaysOneRow()
    {
        TEditedImage image;
        image.DocId = EditorDocument;
        image.ProjectId = EditorProject;
        KelSaveEditedImage(db(), image, PatternGraphic(40, 30, QImage::Format_RGB888));
        const QVariant first = image.FileId;

        KelSaveEditedImage(db(), image, PatternGraphic(30, 20, QImage::Format_Mono)); // scanned over

        QCOMPARE(image.FileId, first);
        QCOMPARE(documentFiles(), 1);
        const TEditedImage reread = opened(first.toLongLong());
        QCOMPARE(reread.Extension, QStringLiteral("jpg")); // the row's format stays
        QCOMPARE(FormatOf(reread.Original), QStringLiteral("jpg"));
        QCOMPARE(page(reread)->Width(), 30);
    }

    // With neither FileId nor DocId the save throws EKelError and inserts nothing.
    void aNewImageWithoutADocumentIsRefused()
    {
        TEditedImage image;
        QVERIFY_THROWS_EXCEPTION(EKelError,
                                 KelSaveEditedImage(db(), image, PatternGraphic(40, 30, QImage::Format_RGB888)));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1").arg(EditorFiles)).toInt(), 1); // the folder alone
    }

    // An image opened from disk with KelDiskImage is saved back to its own path as PNG, and no
    // archive row is made.
    void aDiskFileIsWrittenBackInItsOwnFormat()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Encoded(PatternGraphic(40, 30, QImage::Format_RGB888), QStringLiteral("png")));
        file.close();
        TEditedImage image = KelDiskImage(path);
        const TDibGraphic turned = Turned(*page(image));

        QCOMPARE(KelSaveEditedImage(db(), image, turned), QString());

        const TEditedImage reread = KelDiskImage(path);
        QCOMPARE(FormatOf(reread.Original), QStringLiteral("png"));
        QCOMPARE(Comparable(*page(reread)), Comparable(turned));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1").arg(EditorFiles)).toInt(), 1); // no archive row
    }

    // A GIF on disk cannot be written back: the save throws EKelError, and the file's bytes and
    // the table stay as they were.
    void aDiskFileOfAFormatThatCannotBeWrittenIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.gif"));
        const QByteArray old = Encoded(PatternGraphic(40, 30, QImage::Format_RGB888), QStringLiteral("gif"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        TEditedImage image = KelDiskImage(path);

        QVERIFY_THROWS_EXCEPTION(EKelError, KelSaveEditedImage(db(), image, Turned(*page(image))));

        QCOMPARE(KelDiskImage(path).Original, old);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM %1").arg(EditorFiles)).toInt(), 1);
    }
};

// The test class is declared in this .cpp, so the moc output for it is included at the end.
KEL_TEST_MAIN(TestEditorSave)
#include "tst_db_editor_save.moc"
