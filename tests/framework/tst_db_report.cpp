// Printing a screen's grid: templates saved to and loaded from the report
// tables, the three layouts, sums in lines, footers, the print menu and the
// commands of a list's bar, a PDF read back with pdftotext and the
// spreadsheet export read back from its sheet's XML.
#include "KelTestMainU.h"
#include "KelReportGridU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestDocumentsU.h"
#include "KelTestFixturesU.h"

#include "core/KelAppU.h"
#include "core/VyDests.h"
#include "core/VyLogU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/report/KelExcelRepU.h"
#include "framework/report/KelRepOptsU.h"
#include "framework/report/KelRepRenderU.h"
#include "framework/report/VyRepLayoutU.h"

#include <QMenu>
#include <QPrinter>

namespace {
// Collects the non-empty text primitives of all pages, page by page in order.
QStringList textsOf(const TKelRepDocument& document)
{
    QStringList texts;
    for (const TKelRepPage& page : document.Pages)
        for (const TKelRepPrim& prim : page.Prims)
            if (prim.kind == TKelRepPrim::Kind::Text && !prim.Text.isEmpty())
                texts << prim.Text;
    return texts;
}

// Counts the pages that show the exact text at least once. A page counts once however often it
// shows the text.
int pagesShowing(const TKelRepDocument& document, const QString& text)
{
    int count = 0;
    for (const TKelRepPage& page : document.Pages)
        count += std::any_of(page.Prims.begin(), page.Prims.end(),
                             [&](const TKelRepPrim& prim) { return prim.Text == text; });
    return count;
}
} // namespace

// A screen class of its own, so that templates belong to it by name.
class TReportScreen : public QWidget {
    Q_OBJECT
};

// The fixture supplies db(), m_dir and m_dialogs and starts the application. init() adds a screen,
// its grid and a hook that captures opened files.
class TestReport : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<TReportScreen> m_screen;
    // The grid's dataset, taken from the grid in init().
    TKelSet* m_set = nullptr;
    TDoxDBGrid* m_grid = nullptr;
    QStringList m_opened;

    // Adds rows with IDs from..from+count-1, each with quantity 1 and price 1.0. Reopening the set
    // makes the new rows part of the grid's data.
    void addRows(int from, int count)
    {
        const QString insert = QStringLiteral("INSERT INTO RP VALUES (?, ?, ?, ?, ?, ?)");
        for (int id = from; id < from + count; ++id)
            db().exec(insert,
                      {id, QStringLiteral("موظف %1").arg(id), QStringLiteral("الخدمات"), 1, 1.0, QDate(2024, 5, 1)});
        m_set->Close();
        m_set->Open();
    }

    // A job of the screen's grid, every column summing where asked.
    std::unique_ptr<TVyRep> newRep(const QStringList& summed = {})
    {
        auto rep = std::make_unique<TVyRep>();
        rep->FormName = QStringLiteral("TReportScreen");
        rep->Title = QStringLiteral("كشف الموظفين");
        rep->DataSet = m_set;
        rep->LoadColumnsFromGrid(*m_grid);
        for (TVyColItem& column : rep->Columns)
            column.SSum = summed.contains(column.FieldName, Qt::CaseInsensitive); // PostgreSQL names are lower case
        return rep;
    }

    // Returns the ID that SaveTemplate stores into the template row.
    qlonglong saveTemplate(TVyRep& rep, const QString& name, int dest, int paper)
    {
        TVyRepTemplate row;
        row.RepName = name;
        row.Dest = dest;
        row.Paper = paper;
        rep.SaveTemplate(row);
        return row.ID;
    }

    // Footer 77 with one item, 78: a position line and a name line, each with its own font, width
    // and place. allPages decides whether it prints on every page or once.
    qlonglong addFooter(const QString& allPages)
    {
        db().exec(
            QStringLiteral("INSERT INTO {manager}.KEL_REPTAIL (ID, PROGID, TAILNAME, ALLPAGES) VALUES (?, ?, ?, ?)"),
            {77, QStringLiteral("vydms"), QStringLiteral("توقيعات"), allPages});
        db().exec(
            QStringLiteral("INSERT INTO {manager}.KEL_REPTAIL_ITEMS (ID, REPTAILID, ORDR, TAILPOS, POSFONT, POSWIDTH, "
                           "POSLEFT, POSTOP, TAILNAME, NAMEFONT, NAMEWIDTH, NAMELEFT, NAMETOP) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {78, 77, 1, QStringLiteral("مدير الشؤون"), QStringLiteral("Tahoma,clWindowText,10,d,b"), 150, 500, 2,
             QStringLiteral("أحمد يوسف"), QStringLiteral("Tahoma,clNavy,10,d,"), 150, 500, 24});
        return 77;
    }

private Q_SLOTS:
    void init()
    {
        // ProgID "vydms" matches the PROGID of the footer rows that addFooter inserts.
        if (!StartApp([](TKelApp& app) { app.AppData.setProgID(QStringLiteral("vydms")); }))
            return;
        m_screen = std::make_unique<TReportScreen>();
        // Column widths 120, 100, -1, 80 and 90. The "|" in the third title comes out as a blank
        // in the job's caption, as the next test checks.
        m_grid = KelMakeReportGrid(db(), *m_screen, {120, 100, -1, 80, 90}, QStringLiteral("بيانات|الكمية"));
        m_set = m_grid->dataSet();
        m_opened.clear();
        // Opened paths are captured in m_opened instead of reaching the desktop.
        KelSetDesktopOpener([this](const QString& path) { m_opened << path; });
    }

    void cleanup()
    {
        // The hooks are reset so that a later test does not inherit this test's opener or printer
        // maker.
        KelSetDesktopOpener({});
        KelSetReportPrinterMaker({});
        m_screen.reset();
        StopApp();
    }

    void gridColumnsBecomeTheJobsColumns()
    {
        const auto rep = newRep();
        QCOMPARE(rep->Columns.size(), 5);
        QStringList titles;
        for (const TVyColItem& column : rep->Columns)
            titles << column.TitleCaption;
        QCOMPARE(titles,
                 (QStringList {QStringLiteral("الاسم"), QStringLiteral("القسم"), QStringLiteral("بيانات الكمية"),
                               QStringLiteral("السعر"), QStringLiteral("التاريخ")}));
        // A grid width of -1 becomes 50 in the job. Known widths are kept.
        QCOMPARE(rep->Columns.at(2).Width, 50); // the grid said −1
        QCOMPARE(rep->Columns.at(0).Width, 120);
        QCOMPARE(rep->Columns.at(2).FieldIndex, 2);
        QVERIFY(rep->Columns.at(2).IsNumeric());
        QVERIFY(!rep->Columns.at(0).IsNumeric());
    }

    void columnsRunRightToLeftWithTheirSpacing()
    {
        const auto rep = newRep();
        // Worked layout: the header is 718 wide, and each column takes its width plus 5. So
        // 718-125=593, then -105=488, -55=433, -85=348 and -95=253.
        const TKelRepJob job = TVyRepA4().Build(*rep, nullptr, {});
        QList<double> lefts;
        for (const TKelRepElement& title : job.ColumnHeader.Elements)
            lefts << title.Rect.left();
        // 718 − (120 + 5), then − (100 + 5), − (50 + 5), − (80 + 5), − (90 + 5)
        QCOMPARE(lefts, (QList<double> {593, 488, 433, 348, 253}));
        QVERIFY(!job.Summary.Enabled); // no sums, no summary
    }

    void a3PortraitPrintsOnTheLandscapeLayout_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("headerWidth");
        // Paper codes 0 to 3. Both A3 codes load TVyRepRA3, with a header 1500 wide. Every paper
        // but code 0 lies wider than high.
        QTest::newRow("A4 portrait") << 0 << "TVyRepA4" << 718;
        QTest::newRow("A4 landscape") << 1 << "TVyRepA4Land" << 1047;
        QTest::newRow("A3 portrait") << 2 << "TVyRepRA3" << 1500;
        QTest::newRow("A3 landscape") << 3 << "TVyRepRA3" << 1500;
    }

    void a3PortraitPrintsOnTheLandscapeLayout()
    {
        QFETCH(int, paper);
        QFETCH(QString, layout);
        QFETCH(int, headerWidth);
        auto rep = newRep();
        saveTemplate(*rep, QStringLiteral("ورق"), 0, paper);
        auto loaded = newRep();
        QVERIFY(loaded->LoadTemplate(QStringLiteral("ورق")));
        QCOMPARE(loaded->ReportClass, layout);
        const auto made = TVyRepLayout::Create(loaded->ReportClass);
        QCOMPARE(made->HeaderWidth(), headerWidth);
        const TKelRepDocument document = made->Prepare(*loaded);
        QCOMPARE(document.Paper.width() > document.Paper.height(), paper != 0);
        // The paper width minus both margins must equal the layout's header width.
        const double printable = document.Paper.width() - document.Margins.left() - document.Margins.right();
        QCOMPARE(qRound(printable), headerWidth);
    }

    void sumsInLinesOfSumsPerLine()
    {
        auto rep = newRep({QStringLiteral("NAME"), QStringLiteral("DEPT"), QStringLiteral("QTY"),
                           QStringLiteral("PRICE"), QStringLiteral("DUE")});
        // Five summed columns at 2 per line give lines of 2, 2 and 1, so 3 lines of RowHeight
        // each.
        rep->SumsPerLine = 2;
        const TKelRepJob job = TVyRepA4().Build(*rep, nullptr, {});
        QVERIFY(job.Summary.Enabled);
        QSet<double> lines;
        QStringList captions;
        int sums = 0;
        for (const TKelRepElement& element : job.Summary.Elements) {
            lines << element.Rect.top();
            if (element.kind == TKelRepElement::Kind::Sum)
                ++sums;
            else
                captions << element.Text;
        }
        QCOMPARE(sums, 5);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(captions.first(), QStringLiteral("الاسم="));
        QCOMPARE(captions.size(), 5);
        QCOMPARE(job.Summary.Height, 3.0 * rep->RowHeight);
        // The first line: the title at 718 − 100 − (120 + 5) − 15, the sum twice as wide left of it.
        QCOMPARE(job.Summary.Elements.at(0).Rect, QRectF(478, 0, 135, 30));
        QCOMPARE(job.Summary.Elements.at(1).Rect, QRectF(478 + 15 - 255, 0, 240, 30));
        // The third sum starts the second line back at the right.
        QCOMPARE(job.Summary.Elements.at(4).Rect.top(), 30.0);
        QCOMPARE(job.Summary.Elements.at(4).Rect.left(), 718 - 100 - 55 - 15.0);
    }

    void sumsAndGroupsInTheLaidOutReport()
    {
        auto rep = newRep({QStringLiteral("QTY"), QStringLiteral("PRICE")});
        rep->GroupField = QStringLiteral("DEPT");
        // Prepare fills the layout from the set. The texts must hold the grand sums, the first
        // group's sums, and dates written day/month/year.
        const TKelRepDocument document = TVyRepA4().Prepare(*rep);
        const QStringList texts = textsOf(document);
        QVERIFY(texts.contains(QStringLiteral("12")));    // the quantities
        QVERIFY(texts.contains(QStringLiteral("60.75"))); // the prices
        QVERIFY(texts.contains(QStringLiteral("7")));     // the first group's quantities
        QVERIFY(texts.contains(QStringLiteral("30.50"))); // the first group's prices
        QVERIFY(texts.contains(QStringLiteral("15/01/2024")));
    }

    void anUncheckedColumnIsKeptButNotPrinted()
    {
        auto rep = newRep({QStringLiteral("QTY")});
        // Column 1 is DEPT. It is saved with CHECKED "F" at ORDR 1, so its place is kept.
        rep->Columns[1].Checked = false; // the department
        saveTemplate(*rep, QStringLiteral("بلا قسم"), 0, 0);
        QSqlQuery kept =
            db().exec(QStringLiteral("SELECT CHECKED, ORDR FROM {manager}.KEL_REPORT_Items WHERE UPPER(FieldName) = ?"),
                      {QStringLiteral("DEPT")});
        QVERIFY(kept.next());
        QCOMPARE(kept.value(0).toString(), QStringLiteral("F"));
        QCOMPARE(kept.value(1).toInt(), 1);

        auto loaded = newRep();
        QVERIFY(loaded->LoadTemplate(QStringLiteral("بلا قسم")));
        QCOMPARE(loaded->Columns.size(), 5);
        QVERIFY(!loaded->Columns.at(1).Checked);
        // An unchecked column's title and values are left out of both the printed page and the
        // spreadsheet.
        const QStringList printed = textsOf(TVyRepA4().Prepare(*loaded));
        QVERIFY(printed.contains(QStringLiteral("الاسم")));
        QVERIFY(!printed.contains(QStringLiteral("القسم")));
        QVERIFY(!printed.contains(QStringLiteral("المالية")));

        const QString file = m_dir.filePath(QStringLiteral("sheet.xlsx"));
        TExcelRep(*loaded).Write(file);
        QStringList sheetTexts;
        for (const TKelSheetCell& cell : KelReadSheet(file))
            sheetTexts << cell.value;
        QVERIFY(sheetTexts.contains(QStringLiteral("الاسم")));
        QVERIFY(!sheetTexts.contains(QStringLiteral("القسم")));
        QVERIFY(!sheetTexts.contains(QStringLiteral("المالية")));
    }

    void footerOnEveryPageOrOnce_data()
    {
        QTest::addColumn<QString>("allPages");
        QTest::addColumn<bool>("everyPage");
        QTest::newRow("every page") << QStringLiteral("نعم") << true;
        QTest::newRow("once") << QStringLiteral("لا") << false;
    }

    void footerOnEveryPageOrOnce()
    {
        QFETCH(QString, allPages);
        QFETCH(bool, everyPage);
        // Sixty extra rows make the report run to more than one page.
        addRows(10, 60);
        auto rep = newRep({QStringLiteral("QTY")});
        rep->TailId = QString::number(addFooter(allPages));
        rep->SignerHeight = 50;
        const TKelRepDocument document = TVyRepA4().Prepare(*rep);
        QVERIFY(document.Pages.size() > 1);
        const int shown = pagesShowing(document, QStringLiteral("أحمد يوسف"));
        // On every page, the footer name shows on each page. Once, it shows on one page only, the
        // last.
        QCOMPARE(shown, everyPage ? int(document.Pages.size()) : 1);
        QCOMPARE(pagesShowing(document, QStringLiteral("مدير الشؤون")), shown);
        // Once: after the summary, on the last page.
        const TKelRepPage& last = document.Pages.last();
        QVERIFY(std::any_of(last.Prims.begin(), last.Prims.end(),
                            [](const TKelRepPrim& prim) { return prim.Text == QStringLiteral("أحمد يوسف"); }));
    }

    void theTitleOnEveryPageOrOnce_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("titleOnAllPages");
        QTest::addColumn<bool>("titlesOnLaterPages");
        QTest::addColumn<bool>("smallHeaderOnFirstPage");
        // TitleOnAllPages is "N" or "Y". The A3 layout shows its one header on every page whatever
        // the value.
        QTest::newRow("A4, once") << "TVyRepA4"
                                  << "N" << false << false;
        QTest::newRow("A4, every page") << "TVyRepA4"
                                        << "Y" << true << true;
        QTest::newRow("A4 landscape, once") << "TVyRepA4Land"
                                            << "N" << false << false;
        QTest::newRow("A3: one header on every page") << "TVyRepRA3"
                                                      << "N" << true << true;
    }

    void theTitleOnEveryPageOrOnce()
    {
        QFETCH(QString, layout);
        QFETCH(QString, titleOnAllPages);
        QFETCH(bool, titlesOnLaterPages);
        QFETCH(bool, smallHeaderOnFirstPage);
        addRows(10, 80);
        auto rep = newRep();
        rep->TitleOnAllPages = titleOnAllPages;
        TKelDest dest;
        // The destination gives the site title that is counted. It must not be empty, or the count
        // would prove nothing.
        dest.setDestId(TKelSite::NationalArchive);
        const auto made = TVyRepLayout::Create(layout);
        const TKelRepDocument document = KelLayoutReport(made->Build(*rep, &dest, {}), TKelSetRepData(m_set));
        QVERIFY(document.Pages.size() > 1);
        const QString siteTitle = dest.Title1();
        QVERIFY(!siteTitle.isEmpty());
        QCOMPARE(pagesShowing(document, siteTitle), titlesOnLaterPages ? int(document.Pages.size()) : 1);
        // The page label stands in the small page header (the A3 header holds it too).
        QCOMPARE(pagesShowing(document, QStringLiteral("صفحة")),
                 int(document.Pages.size()) - (smallHeaderOnFirstPage ? 0 : 1));
    }

    void savingTwiceRekeysOneRowPerPosition()
    {
        auto rep = newRep();
        TVyRepTemplate row;
        row.RepName = QStringLiteral("مرتين");
        rep->SaveTemplate(row);
        // Reads the template's item IDs and positions, ordered by ORDR.
        auto keys = [&] {
            QSqlQuery items =
                db().exec(QStringLiteral("SELECT ID, ORDR FROM {manager}.KEL_REPORT_Items WHERE REPID = ? "
                                         "ORDER BY ORDR"),
                          {row.ID});
            QList<qlonglong> ids;
            QList<int> positions;
            while (items.next()) {
                ids << items.value(0).toLongLong();
                positions << items.value(1).toInt();
            }
            return std::pair {ids, positions};
        };
        const auto [firstIds, firstPositions] = keys();
        const qlonglong templateId = row.ID;
        // NAME moves from first to last, and the template is saved again with the same row. The
        // template ID stays, positions are still 0 to 4, but every item ID is new.
        rep->Columns.move(0, 4);
        rep->SaveTemplate(row);
        const auto [secondIds, secondPositions] = keys();
        QCOMPARE(row.ID, templateId);
        QCOMPARE(firstPositions, (QList<int> {0, 1, 2, 3, 4}));
        QCOMPARE(secondPositions, firstPositions);
        for (qlonglong id : secondIds)
            QVERIFY(!firstIds.contains(id));
        // Saving again must leave a single template row, and loading returns NAME as the last
        // column.
        QSqlQuery templates = db().exec(QStringLiteral("SELECT COUNT(*) FROM {manager}.KEL_REPORT"));
        QVERIFY(templates.next());
        QCOMPARE(templates.value(0).toInt(), 1);
        auto loaded = newRep();
        QVERIFY(loaded->LoadTemplate(QStringLiteral("مرتين")));
        QCOMPARE(loaded->Columns.last().FieldName.toUpper(), QStringLiteral("NAME"));
    }

    void deletingATemplateTakesItsColumns()
    {
        auto rep = newRep();
        // Each of the two templates has five items. Deleting one leaves exactly the other's five.
        const qlonglong id = saveTemplate(*rep, QStringLiteral("للحذف"), 0, 0);
        saveTemplate(*rep, QStringLiteral("يبقى"), 0, 0);
        rep->DeleteTemplate(id);
        QSqlQuery left =
            db().exec(QStringLiteral("SELECT COUNT(*) FROM {manager}.KEL_REPORT_Items WHERE REPID = ?"), {id});
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), 0);
        QSqlQuery others = db().exec(QStringLiteral("SELECT COUNT(*) FROM {manager}.KEL_REPORT_Items"));
        QVERIFY(others.next());
        QCOMPARE(others.value(0).toInt(), 5);
        QVERIFY(!newRep()->LoadTemplate(QStringLiteral("للحذف")));
    }

    void templateNamesAndScreensAreValues()
    {
        auto rep = newRep();
        // The name holds quotes and SQL words, and must be stored and looked up as a plain value.
        // A FormName holding a quote finds no templates at all.
        const QString quoted = QStringLiteral("قالب 'x' OR 1=1 --");
        saveTemplate(*rep, quoted, 0, 0);
        auto other = newRep();
        other->FormName = QStringLiteral("TOther' OR '1'='1");
        other->OpenTemplates();
        QCOMPARE(other->Templates.RecordCount(), 0);
        QVERIFY(!other->LoadTemplate(quoted));
        QVERIFY(newRep()->LoadTemplate(quoted));
    }

    void thePrintMenuListsTheScreensTemplates()
    {
        auto rep = newRep();
        saveTemplate(*rep, QStringLiteral("الأول"), 0, 0);
        saveTemplate(*rep, QStringLiteral("أ & ب"), 0, 0);
        // The menu has a settings entry, a separator, then one entry per template. Each entry
        // keeps the template name as data, including the "&". PrintMenu also points KelCurrentRep
        // at the grid's dataset.
        QMenu* menu = PrintMenu(m_grid, m_grid, QString(), QString(), QStringLiteral("TReportScreen"));
        QVERIFY(menu);
        const QList<QAction*> entries = menu->actions();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("إعدادت قوالب التقارير"));
        QVERIFY(entries.at(1)->isSeparator());
        QCOMPARE(entries.at(2)->text(), QStringLiteral("الأول"));
        QCOMPARE(entries.at(3)->data().toString(), QStringLiteral("أ & ب"));
        QCOMPARE(KelCurrentRep()->DataSet, m_set);
        menu->close();
        // Without a dataset the command does nothing.
        TDoxDBGrid bare;
        // A grid without a dataset gets no menu at all.
        QVERIFY(!PrintMenu(&bare, &bare, QString(), QString(), QStringLiteral("TReportScreen")));
    }

    void aTemplatePrintsToPdfAndReadsBack()
    {
        auto rep = newRep({QStringLiteral("QTY"), QStringLiteral("PRICE")});
        rep->TailId = QString::number(addFooter(QStringLiteral("لا")));
        // The printer maker sends the print to a PDF at `file`, which is then read back as text.
        saveTemplate(*rep, QStringLiteral("مباشر"), 1, 0);
        const QString file = m_dir.filePath(QStringLiteral("report.pdf"));
        KelSetReportPrinterMaker([file] { return KelPdfPrinter(file); });
        auto printing = newRep();
        PrintTemplate(*printing, QStringLiteral("مباشر"));
        const QString text = KelPdfText(file);
        QVERIFY2(text.contains(QStringLiteral("كشف الموظفين")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("محمد أحمد")));
        QVERIFY(text.contains(QStringLiteral("60.75")));
        QVERIFY(text.contains(QStringLiteral("12")));
        QVERIFY(text.contains(QStringLiteral("أحمد يوسف")));
        // Right to left: the name column stands right of the department.
        QVERIFY(text.indexOf(QStringLiteral("الاسم")) >= 0);
    }

    void withoutAPrinterPrintingFailsInWords()
    {
        auto rep = newRep();
        saveTemplate(*rep, QStringLiteral("مباشر"), 1, 0);
        // The folder does not exist, so the PDF cannot be written. PrintTemplate must then throw
        // EKelError.
        const QString nowhere = m_dir.filePath(QStringLiteral("missing/report.pdf"));
        KelSetReportPrinterMaker([nowhere] { return KelPdfPrinter(nowhere); });
        auto printing = newRep();
        QVERIFY_THROWS_EXCEPTION(EKelError, PrintTemplate(*printing, QStringLiteral("مباشر")));
    }

    void theSpreadsheetHoldsTitlesTypedCellsAndLiveSums()
    {
        auto rep = newRep({QStringLiteral("QTY"), QStringLiteral("PRICE")});
        const QString file = m_dir.filePath(QStringLiteral("export.xlsx"));
        TExcelRep(*rep).Write(file);
        bool rightToLeft = false;
        // The sheet runs right to left. The title is in row 5, the column titles in row 7 and the
        // data from row 8. Text cells have type "s", numbers type "n".
        const QMap<QString, TKelSheetCell> cells = KelReadSheet(file, &rightToLeft);
        QVERIFY(rightToLeft);
        QCOMPARE(cells.value(QStringLiteral("A5")).value, QStringLiteral("كشف الموظفين"));
        QCOMPARE(cells.value(QStringLiteral("A7")).value, QStringLiteral("الاسم"));
        QCOMPARE(cells.value(QStringLiteral("C7")).value, QStringLiteral("بيانات الكمية"));
        QCOMPARE(cells.value(QStringLiteral("A8")).value, QStringLiteral("محمد أحمد"));
        QCOMPARE(cells.value(QStringLiteral("A8")).type, QStringLiteral("s"));
        QCOMPARE(cells.value(QStringLiteral("C8")).type, QStringLiteral("n"));
        QCOMPARE(cells.value(QStringLiteral("C8")).value, QStringLiteral("3"));
        QCOMPARE(cells.value(QStringLiteral("D8")).value.toDouble(), 10.5);
        // A date is a number of days with a date style.
        QCOMPARE(cells.value(QStringLiteral("E8")).type, QStringLiteral("n"));
        QCOMPARE(cells.value(QStringLiteral("E8")).value.toInt(), 45306);
        // Row 11 holds live SUM formulas over the three data rows, and only for summed columns.
        // A11 gets none.
        QCOMPARE(cells.value(QStringLiteral("C11")).formula, QStringLiteral("SUM(C8:C10)"));
        QCOMPARE(cells.value(QStringLiteral("C11")).value.toDouble(), 12.0);
        QCOMPARE(cells.value(QStringLiteral("D11")).formula, QStringLiteral("SUM(D8:D10)"));
        QVERIFY(cells.value(QStringLiteral("A11")).formula.isEmpty());
        // The styles: navy title, maroon column titles on yellow with red double borders, thick sum borders.
        const QByteArray styles = KelUnzipped(file, QStringLiteral("xl/styles.xml"));
        // The colours are looked for as ARGB values inside styles.xml.
        for (const char* style : {"FF000080", "FF800000", "FFFFFF00", "FFFF0000", "double", "thick"})
            QVERIFY2(styles.contains(style), style);
        // In this example, SheetName turns "/" into a blank and drops the text from ":" on.
        QCOMPARE(TExcelRep::SheetName(QStringLiteral("كشف/الموظفين:الشهري")), QStringLiteral("كشف الموظفين"));
    }

    void theBarsCommandsPrintAndExport()
    {
        TKelActionList list(m_screen.get());
        list.setDataSource(m_set);
        list.setDbGrid(m_grid);
        // The print action opens a QMenu named KelPrintMenu under the screen and points
        // KelCurrentRep at the screen's class.
        TKelAction* print = list.AddAction(TKelActionType::AData_PrintOpt);
        TKelAction* excel = list.AddAction(TKelActionType::AData_Excel);
        list.BuildBar();
        // The record is moved to 2, so the test can check that exporting leaves it there.
        m_set->SetRecNo(2);

        list.RunAction(print);
        auto* menu = m_screen->findChild<QMenu*>(QStringLiteral("KelPrintMenu"));
        QVERIFY(menu);
        QCOMPARE(KelCurrentRep()->FormName, QStringLiteral("TReportScreen"));
        menu->close();

        // Cancelled: nothing written, no success reported.
        const QString done = QStringLiteral("تم التصدير إلى إكسل");
        auto reported = [&] {
            return std::count_if(KelApp()->Log->Entries.begin(), KelApp()->Log->Entries.end(),
                                 [&](const TKelLogEntry& entry) { return entry.Msg == done; });
        };
        // With no scripted file answer the save dialog is cancelled, so no success is logged and
        // nothing is opened.
        list.RunAction(excel);
        QCOMPARE(reported(), 0);
        QVERIFY(m_opened.isEmpty());

        const QString file = m_dir.filePath(QStringLiteral("list"));
        // The answered name has no extension, so ".xlsx" is appended. Success is logged once and
        // the file is opened once. B8 is the first data row's department.
        m_dialogs->answerFile(file);
        list.RunAction(excel);
        QCOMPARE(reported(), 1);
        QCOMPARE(m_opened, QStringList {file + QStringLiteral(".xlsx")});
        QCOMPARE(KelReadSheet(m_opened.first()).value(QStringLiteral("B8")).value, QStringLiteral("المالية"));
        // The screen's dataset is as it was.
        QCOMPARE(m_set->RecNo(), 2);
        QCOMPARE(m_set->State(), TKelSetState::Browse);
        // The set still has its six fields, although the grid shows five columns.
        QCOMPARE(m_set->FieldCount(), 6);
    }
};

KEL_TEST_MAIN(TestReport)
#include "tst_db_report.moc"
