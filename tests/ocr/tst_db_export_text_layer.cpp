// An exported PDF carries the words recognised on its pages as invisible text: text tools find them,
// a viewer shows only the picture, and no word a black box meets or touches comes along.  Pages not
// recognised yet go out as pictures alone.
#include "KelTestMainU.h"
#include "KelTestDocumentsU.h"
#include "KelTestFixturesU.h"
#include "OcrTestPagesU.h"

#include "archive/AnnotationStoreU.h"
#include "archive/export/RedactedExportU.h"
#include "archive/ocr/OcrQueueU.h"
#include "archive/ocr/OcrWorkerU.h"
#include "db/KelSearchTextU.h"
#include "db/KelSequencesU.h"
#include "imaging/formats/PdfGraphicU.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A white A5 page at 150 dpi; the words were read on the same page scanned at 300 dpi (twice as large).
const QSize TextLayerPage(874, 1240);
const QSize TextLayerReadPage(1748, 2480);
// Boxes on the page that was read.
const QRect TextLayerPublicBox(200, 300, 600, 80);
const QRect TextLayerSecretBox(200, 600, 600, 80);
const QRect TextLayerArabicBox(1000, 300, 500, 80);
const QRect TextLayerTouchingBox(900, 600, 400, 80); // right of the secret word, just reaching the box
// The black box over the secret word, in pixels of the exported page.
const QRect TextLayerBlackBox(90, 290, 360, 60);

QByteArray textLayerPng(QSize size)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(150 / 0.0254));
    page.setDotsPerMeterY(page.dotsPerMeterX());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}

// How many pixels of a PDF page, as a viewer draws it, are inked (not white, nor the faint grey of a
// picture's smoothed edge), leaving out those near `drawn`.
int textLayerInkedPixels(const QString& pdf, int page, const QRect& drawn = QRect())
{
    QFile file(pdf);
    file.open(QIODevice::ReadOnly);
    TPdfGraphic reader;
    reader.LoadFromBytes(file.readAll(), page);
    const QImage shown = reader.ToImage().convertToFormat(QImage::Format_RGB32);
    const QRect near = drawn.adjusted(-2, -2, 2, 2);
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            inked += qGray(shown.pixel(x, y)) < 192 && !near.contains(x, y);
    return inked;
}
} // namespace

class TestExportTextLayer : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    QTemporaryDir m_work;

    TKelConnection& db() { return *m_connection; }

    qlonglong addPicture(const QString& name, const QByteArray& content)
    {
        const qlonglong key = KelNextKey(db());
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, "
                                 "FILE_OR_LOB, FILE_MIME, FILE_EXT, BIN_ON_DB) VALUES (?, 1001, 2000, 0, ?, 1, "
                                 "'image/png', 'png', ?)"),
                  {key, name, content});
        return key;
    }

    // The file's first page recognised as holding `words`.
    void recognised(const TPageWords& words)
    {
        const std::optional<TOcrJob> job = KelOcrQueue::claim(db(), QStringLiteral("worker"));
        QVERIFY(job);
        QVERIFY(KelOcrQueue::finish(db(), *job, QStringLiteral("worker"), TOcrReading {QString(), words}, 1));
    }

    QString exported(const QList<QVariant>& files)
    {
        const QString pdf = m_work.filePath(QStringLiteral("export.pdf"));
        TRedactedExport exporter(db(), false);
        exporter.ToPdf(files, pdf);
        return pdf;
    }

private Q_SLOTS:
    void init()
    {
        if (!OpenDatabase(QStringLiteral("export-text")))
            return;
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, NULL, 'p')"));
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2000, 1001, 'd')"));
    }
    void cleanup() { CloseDatabase(); }

    void wordsOutsideTheBoxesAreTextUnderThemNot()
    {
        const qlonglong file = addPicture(QStringLiteral("letter.png"), textLayerPng(TextLayerPage));
        recognised({TextLayerReadPage,
                    {{QStringLiteral("PUBLICWORD"), TextLayerPublicBox},
                     {QStringLiteral("SECRETWORD"), TextLayerSecretBox},
                     {QStringLiteral("الميزانية"), TextLayerArabicBox},
                     {QStringLiteral("EDGEWORD"), TextLayerTouchingBox}}});
        TAnnotationMark box = KelNewBlackBoxMark(QPoint(0, 0));
        box.Rect = TextLayerBlackBox;
        TAnnotationStore(db()).Insert(file, box);

        const QString pdf = exported({file});
        const QString text = KelPdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("PUBLICWORD")), qPrintable(text));
        QVERIFY2(KelSearchText(text).contains(KelSearchText(QStringLiteral("الميزانية"))), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("SECRETWORD")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("EDGEWORD")), qPrintable(text));
        // A viewer draws the page and the black box, nothing of the words.
        QCOMPARE(textLayerInkedPixels(pdf, 0, TextLayerBlackBox), 0);
        QVERIFY(textLayerInkedPixels(pdf, 0) > 0); // the box itself is drawn
    }

    void aPageNotRecognisedGoesOutAsAPicture()
    {
        const qlonglong waiting = addPicture(QStringLiteral("waiting.png"), textLayerPng(TextLayerPage));
        const QString pdf = exported({waiting});
        QCOMPARE(KelPdfText(pdf).trimmed(), QString());
        QCOMPARE(textLayerInkedPixels(pdf, 0), 0);
    }

    void aRecognisedPageExportsWhatWasRead()
    {
        const QString line = QStringLiteral("Budget ") + QStringLiteral("المحفوظات");
        const QImage page = KelOcrRenderLines({line}, 2200);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "PNG");
        const qlonglong file = addPicture(QStringLiteral("line.png"), png);
        TOcrWorker worker(db(), QStringLiteral("worker"));
        QVERIFY(worker.RunOne());

        const QString text = KelSearchText(KelPdfText(exported({file})));
        for (const QString& word : line.split(QLatin1Char(' ')))
            QVERIFY2(text.contains(KelSearchText(word)), qPrintable(word + QStringLiteral(" / ") + text));
    }
};

KEL_TEST_MAIN(TestExportTextLayer)
#include "tst_db_export_text_layer.moc"
