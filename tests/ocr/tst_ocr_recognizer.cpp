// The recognizer: a rendered Arabic line read back as its words (compared in the search form, as the
// general search compares them), English beside Arabic in the same pass, each word with its box where
// it stands on the page, and oversized pages scaled to an A3 sheet at 300 dpi before the engine sees them.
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
        const QString read = KelSearchText(m_recognizer->Recognize(KelOcrRenderLines({line}, 2200)).Text);
        for (const QString& word : line.split(QLatin1Char(' ')))
            QVERIFY2(read.contains(KelSearchText(word)), qPrintable(word + QStringLiteral(" / ") + read));
        QVERIFY2(!read.contains(QChar(0x200E)) && !read.contains(QChar(0x200F)), "no direction marks");
    }

    void wordsReadWithTheirBoxes()
    {
        // Two words far apart on a line: the first (read first, right to left) at the right.
        const QImage page = KelOcrRenderLines(
            {QStringLiteral("المحفوظات") + QString(40, QLatin1Char(' ')) + QStringLiteral("Budget")}, 2200);
        const TOcrReading reading = m_recognizer->Recognize(page);
        QCOMPARE(reading.Words.PageSize, page.size());
        const auto find = [&reading](const QString& wanted) {
            for (const TPageWord& word : reading.Words.Words)
                if (KelSearchText(word.Text) == KelSearchText(wanted))
                    return word.Box;
            return QRect();
        };
        const QRect arabic = find(QStringLiteral("المحفوظات"));
        const QRect latin = find(QStringLiteral("Budget"));
        QVERIFY2(!arabic.isEmpty() && !latin.isEmpty(), qPrintable(reading.Text));
        QVERIFY(page.rect().contains(arabic) && page.rect().contains(latin));
        QVERIFY2(arabic.left() > latin.right(), "the Arabic word stands at the right, the English one at the left");
        QVERIFY2(qAbs(arabic.center().y() - latin.center().y()) < arabic.height(), "one line");
        // The box holds the word's ink: black pixels inside, a white margin around it.
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        const auto inkIn = [&grey](const QRect& area) {
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    dark += qGray(grey.pixel(x, y)) < 128;
            return dark;
        };
        QVERIFY(inkIn(latin) > latin.width() * latin.height() / 10);
        QCOMPARE(inkIn(latin.adjusted(-8, -8, 8, 8)), inkIn(latin));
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
