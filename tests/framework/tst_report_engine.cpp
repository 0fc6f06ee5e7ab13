// The report engine without a database: bands laid out into pages (headers,
// page breaks, stretching rows, group and total sums), the template font
// texts, and the width arithmetic of the template dialog.
#include "KelTestMainU.h"
#include "framework/report/KelRepEngineU.h"
#include "framework/report/KelRepFontU.h"
#include "framework/report/KelRepOptsU.h"
#include "framework/report/KelRepPreviewU.h"

#include <QLabel>
#include <QPushButton>

#include <QTest>

namespace {
// Rows of (group, text, number).
class TRows : public TKelRepData {
public:
    // Each row is indexed by field: 0 is the group, 1 the text and 2 the number.
    QList<QVariantList> Rows;
    int RowCount() const override { return int(Rows.size()); }
    QString Text(int row, int field) const override { return Rows.at(row).at(field).toString(); }
    double Number(int row, int field) const override { return Rows.at(row).at(field).toDouble(); }
    QVariant Value(int row, int field) const override { return Rows.at(row).at(field); }
};

// Elements not bound to a column keep field -1. A fixed family and size keep the measured text
// heights the same from run to run.
TKelRepElement element(TKelRepElement::Kind kind, const QRectF& rect, const QString& text = QString(), int field = -1)
{
    TKelRepElement made;
    made.kind = kind;
    made.Rect = rect;
    made.Text = text;
    made.Field = field;
    made.Font = QFont(QStringLiteral("DejaVu Sans"), 9);
    return made;
}

TKelRepBand band(double height, QList<TKelRepElement> elements)
{
    TKelRepBand made;
    made.Enabled = true;
    made.Height = height;
    made.Elements = std::move(elements);
    return made;
}

// Text primitives are listed in the order the engine emitted them, and the tests compare that
// order directly.
QStringList texts(const TKelRepPage& page)
{
    QStringList list;
    for (const TKelRepPrim& prim : page.Prims)
        if (prim.kind == TKelRepPrim::Kind::Text)
            list << prim.Text;
    return list;
}

// Returns the first text primitive with exactly this text, or nullptr if none matches.
const TKelRepPrim* primOf(const TKelRepPage& page, const QString& text)
{
    for (const TKelRepPrim& prim : page.Prims)
        if (prim.kind == TKelRepPrim::Kind::Text && prim.Text == text)
            return &prim;
    return nullptr;
}

// A job on a small sheet: a title on the first page, a running header on the
// others, column titles on each, one detail cell, a page number at the foot.
TKelRepJob smallJob()
{
    TKelRepJob job;
    // With 10 on every side, the printable area is 380 wide and 280 tall, and each element spans
    // the full 380 width.
    job.Paper = QSizeF(400, 300);
    job.Margins = QMarginsF(10, 10, 10, 10);
    TKelRepBand title =
        band(40, {element(TKelRepElement::Kind::Label, QRectF(0, 0, 380, 40), QStringLiteral("العنوان"))});
    // The title shows only on the first page, and the running header only on the pages after it.
    title.OtherPages = false;
    TKelRepBand running =
        band(20, {element(TKelRepElement::Kind::Label, QRectF(0, 0, 380, 20), QStringLiteral("تابع"))});
    running.FirstPage = false;
    job.PageHeaders = {title, running};
    job.ColumnHeader = band(20, {element(TKelRepElement::Kind::Label, QRectF(0, 0, 380, 20), QStringLiteral("الاسم"))});
    job.Detail = band(30, {element(TKelRepElement::Kind::Field, QRectF(0, 0, 380, 30), QString(), 1)});
    job.PageFooter = band(20, {element(TKelRepElement::Kind::PageNumber, QRectF(0, 0, 380, 20))});
    return job;
}
} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesBreakWithTheirHeadersAndFooters()
    {
        TRows rows;
        for (int row = 0; row < 20; ++row)
            rows.Rows.append({QString(), QStringLiteral("سطر %1").arg(row), row});
        const TKelRepDocument document = KelLayoutReport(smallJob(), rows);
        // 280 printable, 20 of it the footer: the first page holds 40 + 20 of
        // headers and 6 rows, the others 20 + 20 and 7 rows.
        QCOMPARE(document.Pages.size(), 3);
        QStringList details;
        for (int page = 0; page < document.Pages.size(); ++page) {
            const QStringList shown = texts(document.Pages.at(page));
            QCOMPARE(shown.contains(QStringLiteral("العنوان")), page == 0);
            QCOMPARE(shown.contains(QStringLiteral("تابع")), page > 0);
            QVERIFY(shown.contains(QStringLiteral("الاسم")));
            QCOMPARE(shown.last(), QString::number(page + 1)); // the page number at the foot
            // The footer starts at 280 - 20 = 260, so primitive coordinates are measured inside
            // the margins.
            QCOMPARE(primOf(document.Pages.at(page), QString::number(page + 1))->Rect.top(), 260.0);
            for (const TKelRepPrim& prim : document.Pages.at(page).Prims)
                if (prim.Text.startsWith(QStringLiteral("سطر"))) {
                    // No detail row crosses into the footer.
                    QVERIFY(prim.Rect.bottom() <= 260.0);
                    details << prim.Text;
                }
        }
        QCOMPARE(details.size(), 20);
        QCOMPARE(details.first(), QStringLiteral("سطر 0"));
        QCOMPARE(details.last(), QStringLiteral("سطر 19"));
        // Row 6 is the first row of page two. It sits right under the running header and column
        // titles, at 20 + 20 = 40.
        QCOMPARE(primOf(document.Pages.at(1), QStringLiteral("سطر 6"))->Rect.top(), 40.0);
    }

    void aLongTextStretchesItsRow()
    {
        TKelRepJob job = smallJob();
        // At width 80, with wrapping and stretching on, the long text needs several lines and the
        // row grows to fit them.
        job.Detail.Elements[0].Rect.setWidth(80);
        job.Detail.Elements[0].WordWrap = true;
        job.Detail.Elements[0].Stretch = true;
        TRows rows;
        rows.Rows = {{QString(), QStringLiteral("نص طويل يلتف على عدة أسطر في الخلية الضيقة هذه"), 0},
                     {QString(), QStringLiteral("قصير"), 0}};
        const TKelRepDocument document = KelLayoutReport(job, rows);
        const TKelRepPrim* tall = primOf(document.Pages.at(0), rows.Rows.at(0).at(1).toString());
        const TKelRepPrim* next = primOf(document.Pages.at(0), QStringLiteral("قصير"));
        QVERIFY(tall->Rect.height() > 30);
        // The next row starts where the stretched row ends and keeps the band's own height of 30.
        QCOMPARE(next->Rect.top(), tall->Rect.bottom());
        QCOMPARE(next->Rect.height(), 30.0);
    }

    void groupSumsRestartAndTheTotalCoversAll()
    {
        TKelRepJob job = smallJob();
        // A 2000-tall sheet keeps every band on the first page, so the comparison can read a
        // single page.
        job.Paper = QSizeF(400, 2000);
        job.GroupField = 0;
        job.GroupHeader = band(20, {element(TKelRepElement::Kind::Field, QRectF(0, 0, 380, 20), QString(), 0)});
        TKelRepElement groupSum = element(TKelRepElement::Kind::Sum, QRectF(0, 0, 100, 20), QString(), 2);
        // The group sum restarts at each new group value, while the summary sum has no reset and
        // runs over every row.
        groupSum.ResetPerGroup = true;
        job.GroupFooter = band(20, {groupSum});
        job.Summary = band(20, {element(TKelRepElement::Kind::Sum, QRectF(0, 0, 100, 20), QString(), 2)});
        TRows rows;
        rows.Rows = {{QStringLiteral("أ"), QStringLiteral("x"), 2},
                     {QStringLiteral("أ"), QStringLiteral("y"), 3},
                     {QStringLiteral("ب"), QStringLiteral("z"), 10.5}};
        const QStringList shown = texts(KelLayoutReport(job, rows).Pages.at(0));
        // Group "أ" gives 2 + 3 = 5, shown as "5". Group "ب" gives 10.5, shown as "10.50". The
        // total is 2 + 3 + 10.5 = 15.5, shown as "15.50".
        const QStringList expected {QStringLiteral("أ"),     QStringLiteral("x"),    QStringLiteral("y"),
                                    QStringLiteral("5"),     QStringLiteral("ب"),    QStringLiteral("z"),
                                    QStringLiteral("10.50"), QStringLiteral("15.50")};
        // Everything up to and including the column title is dropped, which removes the page title
        // and header texts.
        QStringList body = shown.mid(shown.indexOf(QStringLiteral("الاسم")) + 1);
        body.removeLast(); // the page number
        QCOMPARE(body, expected);
    }

    void aBandsFrameClosesAroundItsElements()
    {
        TKelRepJob job = smallJob();
        job.Detail.Elements[0].Rect = QRectF(200, 0, 100, 30);
        job.Detail.Elements.append(element(TKelRepElement::Kind::Label, QRectF(150, 0, 40, 30), QStringLiteral("ب")));
        job.Detail.Frame = {SideAll, Qt::gray, 1};
        TRows rows;
        rows.Rows = {{QString(), QStringLiteral("أ"), 1}};
        QList<QLineF> lines;
        for (const TKelRepPrim& prim : KelLayoutReport(job, rows).Pages.at(0).Prims)
            if (prim.kind == TKelRepPrim::Kind::Line && prim.Color == QColor(Qt::gray))
                lines << prim.Line;
        // Under the 40 + 20 of headers, from the leftmost element to the right edge of 380.
        QCOMPARE(lines,
                 (QList<QLineF> {QLineF(150, 60, 380, 60), QLineF(150, 90, 380, 90), QLineF(150, 60, 150, 90),
                                 QLineF(380, 60, 380, 90)}));
    }

    void aLayoutMadeInStepsIsTheWholeLayout()
    {
        TRows rows;
        for (int row = 0; row < 50; ++row)
            rows.Rows.append({QString(), QStringLiteral("سطر %1").arg(row), row});
        const TKelRepDocument whole = KelLayoutReport(smallJob(), rows);
        // The layouter takes ownership of its own copy of the rows.
        auto stepped = std::make_unique<TRows>(rows);
        TKelRepLayouter layouter(smallJob(), std::move(stepped));
        // Step returns true only once the layout is finished, and 10 rows do not finish 50.
        QVERIFY(!layouter.Step(10));
        QCOMPARE(layouter.CompletePages(), 1); // the first page is done, the second still grows
        QCOMPARE(texts(layouter.Document().Pages.at(0)), texts(whole.Pages.at(0)));
        // The remaining rows are laid out in steps of 3 until Step reports it is done. The result
        // must match the one-shot layout page for page.
        while (!layouter.Step(3)) {}
        QCOMPARE(layouter.CompletePages(), int(whole.Pages.size()));
        for (int page = 0; page < whole.Pages.size(); ++page)
            QCOMPARE(texts(layouter.Document().Pages.at(page)), texts(whole.Pages.at(page)));
    }

    void thePreviewShowsItsFirstPageBeforeTheRest()
    {
        auto rows = std::make_unique<TRows>();
        for (int row = 0; row < 3 * TKelRepPreview::RowsPerStep; ++row)
            rows->Rows.append({QString(), QStringLiteral("سطر %1").arg(row), row});
        TKelRepPreview preview(std::make_unique<TKelRepLayouter>(smallJob(), std::move(rows)), QStringLiteral("تجربة"));
        // Right after construction, only an upper bound on the page count is checked.
        QVERIFY(preview.Document().Pages.size() < 50);
        QCOMPARE(preview.PageView()->Page(), 0);
        preview.findChild<QPushButton*>(QStringLiteral("Next"))->click();
        QCOMPARE(preview.PageView()->Page(), 1);
        // Pressing Last must produce the full page count, which is then read from the document.
        preview.findChild<QPushButton*>(QStringLiteral("Last"))->click();
        const int pages = int(preview.Document().Pages.size());
        const int rowsAfterTheFirstPage = 3 * TKelRepPreview::RowsPerStep - 6;
        // The count is 1 + ceil((n - 6) / 7). For example, 20 rows give 1 + (14 + 6) / 7 = 3, as
        // in the first test.
        QCOMPARE(pages, 1 + (rowsAfterTheFirstPage + 6) / 7); // 6 rows on the first page, 7 on the others
        QCOMPARE(preview.PageView()->Page(), pages - 1);
        // QTRY_VERIFY polls until the label catches up, because the label may update after the
        // click returns.
        QTRY_VERIFY(preview.findChild<QLabel*>()->text().endsWith(QStringLiteral(" من %1").arg(pages)));
    }

    void fontTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("styles"); // b, i, u, s as set
        // The text format is name, colour, size, a fourth field not checked here, then the style
        // letters.
        QTest::newRow("named colour") << "Tahoma,clRed,12,d,bi"
                                      << "Tahoma" << QColor(Qt::red) << 12 << "bi";
        // 16711680 is 0xFF0000. The expected blue shows the low byte is read as red. The letter x
        // in "usx" sets no style.
        QTest::newRow("toolkit number") << "Arial,16711680,10,v,usx"
                                        << "Arial" << QColor(Qt::blue) << 10 << "us";
        QTest::newRow("window text") << "Tahoma,clWindowText,9,d,"
                                     << "Tahoma" << QColor(Qt::black) << 9 << "";
        // A text with fewer than five fields, a bad colour or a bad size is rejected as a whole.
        // The result is the default font, with nothing taken from the parts that did parse.
        QTest::newRow("three commas") << "Tahoma,clRed,12"
                                      << "MS Sans Serif" << QColor(Qt::black) << 8 << "";
        QTest::newRow("bad colour") << "Tahoma,reddish,12,d,b"
                                    << "MS Sans Serif" << QColor(Qt::black) << 8 << "";
        QTest::newRow("bad size") << "Tahoma,clRed,big,d,b"
                                  << "MS Sans Serif" << QColor(Qt::black) << 8 << "";
        QTest::newRow("empty") << ""
                               << "MS Sans Serif" << QColor(Qt::black) << 8 << "";
    }

    void fontTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QColor, color);
        QFETCH(int, size);
        QFETCH(QString, styles);
        const TKelRepFont font = TextToFont(text);
        QCOMPARE(font.Name, name);
        QCOMPARE(font.Color(), color);
        QCOMPARE(font.Size, size);
        QCOMPARE(font.Bold, styles.contains(QLatin1Char('b')));
        QCOMPARE(font.Italic, styles.contains(QLatin1Char('i')));
        QCOMPARE(font.Underline, styles.contains(QLatin1Char('u')));
        QCOMPARE(font.StrikeOut, styles.contains(QLatin1Char('s')));
        // Writing a font back to text and parsing it again must give an equal font.
        QCOMPARE(TextToFont(FontToText(font)), font);
    }

    void windowsFacesDrawWithTheLoginsFonts()
    {
        // The stored name stays the Windows face, while the font used for drawing maps it to an
        // available family.
        QCOMPARE(TextToFont(QStringLiteral("Tahoma,clRed,12,d,b")).Font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(TextToFont(QStringLiteral("Simplified Arabic,clRed,12,d,b")).Font().family(),
                 QStringLiteral("Noto Sans Arabic UI"));
        QCOMPARE(FontToText(KelColumnTitleFont()), QStringLiteral("Tahoma,clWindowText,9,d,b"));
    }

    void distributingWidths_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("four of 100 at 718") << QList<int> {100, 100, 100, 100} << QList<bool> {true, true, true, true}
                                            << 718 << QList<int> {175, 175, 175, 175};
        QTest::newRow("unchecked stay") << QList<int> {100, 100, 100} << QList<bool> {true, false, true} << 718
                                        << QList<int> {355, 100, 355};
        QTest::newRow("too wide shrinks")
            << QList<int> {100, 300, 400} << QList<bool> {true, true, true} << 718 << QList<int> {68, 268, 368};
        QTest::newRow("narrower than the cut")
            << QList<int> {20, 400, 400} << QList<bool> {true, true, true} << 718 << QList<int> {20, 362, 362};
        QTest::newRow("none checked") << QList<int> {100} << QList<bool> {false} << 718 << QList<int> {100};
    }

    void distributingWidths()
    {
        QFETCH(QList<int>, widths);
        QFETCH(QList<bool>, checked);
        QFETCH(int, pageWidth);
        QFETCH(QList<int>, expected);
        TVyRep rep(nullptr);
        rep.PageWidth = pageWidth;
        for (qsizetype index = 0; index < widths.size(); ++index) {
            TVyColItem column;
            column.Width = widths.at(index);
            column.Checked = checked.at(index);
            rep.Columns.append(column);
        }
        rep.DistributeWidths();
        QList<int> result;
        for (const TVyColItem& column : rep.Columns)
            result << column.Width;
        QCOMPARE(result, expected);
    }
};

KEL_TEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
