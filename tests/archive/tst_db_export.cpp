// Copies of archive files that leave the program: what a black box covers is gone from the copy's own
// pixels (in a PNG, and in the picture a PDF page holds), a PDF's words under it do not come along, and
// the stored file and its marks stay as they were.
#include "KelTestMainU.h"
#include "KelTestDocumentsU.h"
#include "KelTestFixturesU.h"
#include "KelTestPicturesU.h"

#include "archive/AnnotationStoreU.h"
#include "archive/FileIntakeU.h"
#include "archive/export/RedactedExportU.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace {
const QRect Box(12, 8, 20, 10);
// Where the words of the text page are drawn, in pixels of a page rendered at 150 dpi.
const QRect SecretArea(100, 100, 700, 90);
const QRect PublicArea(100, 400, 700, 90);

TAnnotationMark blackBox(QRect rect)
{
    TAnnotationMark mark = KelNewBlackBoxMark(QPoint(0, 0));
    mark.Rect = rect;
    return mark;
}

// A one-page PDF with two words as text, drawn at 150 dpi so that its coordinates are the pixels
// of the page the editor shows.
QByteArray textPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(150);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(60);
    painter.setFont(font);
    painter.drawText(SecretArea, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SECRETWORD"));
    painter.drawText(PublicArea, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PUBLICWORD"));
    painter.end();
    return bytes;
}

// The pictures a PDF holds, as pdfimages takes them out.
QList<QImage> embeddedImages(const QString& pdf, const QString& folder)
{
    QProcess::execute(QStringLiteral("pdfimages"),
                      {QStringLiteral("-png"), pdf, QDir(folder).filePath(QStringLiteral("img"))});
    QList<QImage> images;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("img*.png")}, QDir::Files, QDir::Name))
        images << QImage(QDir(folder).filePath(name));
    return images;
}

bool allDark(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 40)
                return false;
    return true;
}
} // namespace

class TestExport : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    QTemporaryDir m_work;

    qlonglong storeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_work.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        return KelImportFiles(*m_connection, {file.fileName()}, {90400, 90500, QVariant()}).first();
    }

    QString newFolder(const QString& name)
    {
        QDir(m_work.path()).mkpath(name);
        return m_work.filePath(name);
    }

    QByteArray storedContent(qlonglong file)
    {
        QSqlQuery row = m_connection->run(QStringLiteral("files.content"), {{QStringLiteral("pid"), file}});
        row.next();
        return row.value(1).toByteArray();
    }

private Q_SLOTS:
    void init()
    {
        if (!OpenDatabase(QStringLiteral("export")))
            return;
        m_connection->exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (90400, 0, 'p')"));
        m_connection->exec(
            QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (90500, 90400, 'd')"));
    }

    void cleanup() { CloseDatabase(); }

    void aPngLosesWhatTheBoxCovers()
    {
        const QByteArray png = KelPngBytes(60, 40);
        const qlonglong file = storeFile(QStringLiteral("page.png"), png);
        TAnnotationMark box = blackBox(Box);
        TAnnotationStore(*m_connection).Insert(file, box);

        TRedactedExport exporter(*m_connection, false);
        const QStringList written = exporter.ToFolder({file}, newFolder(QStringLiteral("out")));
        QCOMPARE(exporter.Skipped, QStringList());
        QCOMPARE(written.size(), 1);
        QCOMPARE(QFileInfo(written.first()).fileName(), QStringLiteral("page.png"));

        const QImage original = QImage::fromData(png).convertToFormat(QImage::Format_RGB32);
        const QImage exported = QImage(written.first()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(exported.size(), original.size());
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x)
                QCOMPARE(exported.pixel(x, y), Box.contains(x, y) ? qRgb(0, 0, 0) : original.pixel(x, y));
        // The stored file and its mark are as they were.
        QCOMPARE(storedContent(file), png);
        QCOMPARE(TAnnotationStore(*m_connection).Load(file).size(), 1);
    }

    void aFileWithNothingToDrawGoesOutAsStored()
    {
        const QByteArray text("plain words, no picture");
        const qlonglong notes = storeFile(QStringLiteral("notes.txt"), text);
        const QByteArray png = KelPngBytes(30, 20);
        const qlonglong picture = storeFile(QStringLiteral("clean.png"), png);
        TRedactedExport exporter(*m_connection, true);
        const QString folder = newFolder(QStringLiteral("plain"));
        const QStringList written = exporter.ToFolder({notes, picture}, folder);
        QCOMPARE(written.size(), 2);
        for (const auto& [path, bytes] : {std::pair {written.at(0), text}, std::pair {written.at(1), png}}) {
            QFile copy(path);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), bytes);
        }
    }

    void aPdfHoldsNeitherTheWordsNorThePixelsUnderTheBox()
    {
        const qlonglong file = storeFile(QStringLiteral("letter.pdf"), textPdf());
        const QString source = m_work.filePath(QStringLiteral("letter.pdf"));
        QVERIFY(KelPdfText(source).contains(QStringLiteral("SECRETWORD"))); // the words are there to lose
        TAnnotationMark box = blackBox(SecretArea.adjusted(-20, -20, 20, 20));
        TAnnotationStore(*m_connection).Insert(file, box);
        const qlonglong other = storeFile(QStringLiteral("notes.txt"), QByteArray("not a picture"));

        TRedactedExport exporter(*m_connection, false);
        const QString pdf = m_work.filePath(QStringLiteral("export.pdf"));
        exporter.ToPdf({file, other}, pdf);
        QCOMPARE(exporter.Skipped.size(), 1); // the text file has no page
        QVERIFY(exporter.Skipped.first().contains(QStringLiteral("notes.txt")));
        QVERIFY(!KelPdfText(pdf).contains(QStringLiteral("SECRETWORD")));

        // The page's own picture is black under the box: no reader can lift a box off it.
        const QList<QImage> images = embeddedImages(pdf, newFolder(QStringLiteral("images")));
        QCOMPARE(images.size(), 1);
        QVERIFY(allDark(images.first(), box.Rect));
        QVERIFY(!allDark(images.first(), PublicArea)); // the rest of the page is still there
    }

    void documentFilesAreItsFileRows()
    {
        const qlonglong first = storeFile(QStringLiteral("a.txt"), QByteArray("a"));
        m_connection->exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, "
                                          "NAME) VALUES (90600, 90400, 90500, 1, 'folder')"));
        const qlonglong second = storeFile(QStringLiteral("b.txt"), QByteArray("b"));
        QCOMPARE(KelDocumentFiles(*m_connection, 90500), (QList<QVariant> {first, second}));
    }
};

KEL_TEST_MAIN(TestExport)
#include "tst_db_export.moc"
