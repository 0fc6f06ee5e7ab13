// The recognizer: a rendered Arabic line read back as its words (compared in the search form, as the
// general search compares them), English beside Arabic in the same pass, and oversized pages scaled
// to an A3 sheet at 300 dpi before the engine sees them.
#include "KelTestMainU.h"
#include "OcrTestPagesU.h"

#include "archive/ocr/OcrRecognizerU.h"
#include "db/KelSearchTextU.h"

#include <QtTest>

class TestOcrRecognizer : public QObject {
    Q_OBJECT

    std::unique_ptr<TOcrRecognizer> m_recognizer;

private Q_SLOTS:
    void initTestCase() { m_recognizer = std::make_unique<TOcrRecognizer>(); }

    void renderedLineReadAsItsWords_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("arabic") << QStringLiteral("أرشيف المستندات الإدارية للمؤسسة العامة");
        QTest::newRow("arabic and english") << QStringLiteral("تقرير المبيعات السنوي Annual Report");
    }
    void renderedLineReadAsItsWords()
    {
        QFETCH(QString, line);
        const QString read = KelSearchText(m_recognizer->Recognize(KelOcrRenderLines({line}, 2200)));
        for (const QString& word : line.split(QLatin1Char(' ')))
            QVERIFY2(read.contains(KelSearchText(word)), qPrintable(word + QStringLiteral(" / ") + read));
        QVERIFY2(!read.contains(QChar(0x200E)) && !read.contains(QChar(0x200F)), "no direction marks");
    }

    void oversizedPageScaledToA3_data()
    {
        QTest::addColumn<QSize>("scan");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<int>("expectedDpi");
        QTest::newRow("A4 at 300 dpi stays") << QSize(2480, 3508) << 300 << QSize(2480, 3508) << 300;
        QTest::newRow("A3 at 600 dpi halves") << QSize(7016, 9922) << 600 << QSize(3508, 4961) << 300;
        QTest::newRow("landscape A3 at 600 dpi") << QSize(9922, 7016) << 600 << QSize(4961, 3508) << 300;
        QTest::newRow("long strip") << QSize(2000, 19844) << 300 << QSize(500, 4961) << 75;
    }
    void oversizedPageScaledToA3()
    {
        QFETCH(QSize, scan);
        QFETCH(int, dpi);
        QFETCH(QSize, expected);
        QFETCH(int, expectedDpi);
        QImage page(scan, QImage::Format_Mono);
        page.fill(1);
        page.setDotsPerMeterX(qRound(dpi / 0.0254));
        const TOcrPage ready = KelOcrPrepare(page);
        QCOMPARE(ready.Image.size(), expected);
        QCOMPARE(ready.Image.format(), QImage::Format_Grayscale8);
        QCOMPARE(ready.DotsPerInch, expectedDpi);
    }

    void emptyPageRefused()
    {
        QVERIFY_THROWS_EXCEPTION(EOcrError, KelOcrPrepare(QImage()));
    }
};

KEL_TEST_MAIN(TestOcrRecognizer)
#include "tst_ocr_recognizer.moc"
