// The report engine against its limits, in one run: laying out a grid of 8
// columns with three sums and one group level against a bare loop measuring
// the same texts; the spreadsheet export against libxlsxwriter writing the
// same cells; and the time from the print command to the preview's first
// page.  Argument: rows (10,000).
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchU.h"
#include "core/KelSetU.h"
#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"
#include "framework/report/KelExcelRepU.h"
#include "framework/report/KelRepPreviewU.h"
#include "framework/report/VyRepLayoutU.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

namespace {
// Creates G and fills it inside one begin/commit pair; with rows=0 the loop never runs, so the
// division by rows is never reached.
void fillReport(TKelConnection& db, int rows)
{
    db.exec(QStringLiteral("CREATE TABLE G (ID INTEGER, NAME VARCHAR(100), DEPT VARCHAR(50), CITY VARCHAR(50), "
                           "QTY INTEGER, PRICE DOUBLE PRECISION, TOTAL DOUBLE PRECISION, NOTE VARCHAR(200))"));
    db.begin();
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO G VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int row = 0; row < rows; ++row) {
        insert.bindValue(0, row);
        insert.bindValue(1, QStringLiteral("الموظف رقم %1").arg(row));
        // Splits rows into 20 departments in ID order; with rows=10000, rows 0 to 499 are
        // department 0 and rows 9500 to 9999 are department 19.
        insert.bindValue(2, QStringLiteral("القسم %1").arg(row * 20 / rows));
        insert.bindValue(3, QStringLiteral("دمشق"));
        insert.bindValue(4, row % 17);
        insert.bindValue(5, row * 1.25);
        // TOTAL is QTY times PRICE; row 20 has QTY 3, PRICE 25 and TOTAL 75.
        insert.bindValue(6, (row % 17) * row * 1.25);
        // Rows whose number divides by 3 get the long note and the others the short one, so NOTE
        // heights differ between rows.
        insert.bindValue(7,
                         row % 3 ? QStringLiteral("ملاحظة قصيرة")
                                 : QStringLiteral("ملاحظة أطول تلتف على سطرين في خانة الملاحظات الضيقة"));
        db.execPrepared(insert);
    }
    db.commit();
}

void measureReport(TKelConnection& db, int rows, int pairs)
{
    fillReport(db, rows);
    TKelSet set;
    set.setKelServerDB(&db);
    // Ordering by DEPT keeps each department's rows together for the grouping on DEPT set below.
    set.setCommandText(QStringLiteral("SELECT * FROM G ORDER BY DEPT, ID"));
    set.Open();
    TVyRep rep(&db);
    rep.Title = QStringLiteral("كشف الرواتب");
    rep.DataSet = &set;
    rep.GroupField = QStringLiteral("DEPT");
    // One report column per field, in SELECT * order: field 7 (NOTE) is 120 wide and the rest 75,
    // and fields 4 to 6 (QTY, PRICE, TOTAL) carry the three sums.
    for (int field = 0; field < set.FieldCount(); ++field) {
        TVyColItem column;
        column.FieldIndex = field;
        column.FieldName = set.Field(field).name;
        column.DTyp = int(set.Field(field).kind);
        column.TitleCaption = set.Field(field).name;
        column.Width = field == 7 ? 120 : 75;
        column.SSum = field >= 4 && field <= 6;
        rep.Columns.append(column);
    }
    const TVyRepA4 layout;
    // Built once; both timed sides read the same detail elements and fonts.
    const TKelRepJob job = layout.Build(rep, nullptr, {});
    const TKelSetRepData data(&set);

    // The limit of the layout: measuring every cell's text as the layout must.
    std::vector<QString> texts;
    // The cell texts are made outside the timing in row-major order, matching the order in which
    // the measuring loop advances its text index.
    texts.reserve(size_t(rows) * job.Detail.Elements.size());
    for (int row = 0; row < rows; ++row)
        for (const TKelRepElement& element : job.Detail.Elements)
            texts.push_back(data.Text(row, element.Field));
    int pages = 0;
    const TKelPairs layoutTimes = KelRunPairs(
        pairs,
        [&] {
            return KelSeconds([&] {
                // Font metrics are rebuilt in every timed pass, one per detail element, in element
                // order.
                std::vector<QFontMetricsF> metrics;
                for (const TKelRepElement& element : job.Detail.Elements)
                    metrics.emplace_back(element.Font, KelRepMeasureDevice());
                double height = 0;
                size_t text = 0;
                for (int row = 0; row < rows; ++row)
                    for (size_t column = 0; column < metrics.size(); ++column) {
                        const TKelRepElement& element = job.Detail.Elements.at(qsizetype(column));
                        // Measures wrapped text within the element's width and an effectively
                        // unbounded height, then adds up the heights.
                        height += metrics[column]
                                      .boundingRect(QRectF(0, 0, element.Rect.width(), 1e6),
                                                    int(element.Align) | Qt::TextWordWrap, texts[text++])
                                      .height();
                    }
                // Tests the sum so that the measuring has a result the program uses.
                if (height < 0)
                    std::printf("impossible\n");
            });
        },
        [&] { return KelSeconds([&] { pages = int(KelLayoutReport(job, data).Pages.size()); }); });
    KelPrintFigure(QStringLiteral("layout_pages"), pages, "pages", 0);
    KelPrintFigure(QStringLiteral("layout_seconds"), layoutTimes.medianCandidate(), "s");
    KelPrintRatio(QStringLiteral("layout_vs_measuring"), layoutTimes.timeRatio());

    // The limit of the export: libxlsxwriter writing the same cells from memory.
    QTemporaryDir folder;
    const QByteArray barePath = folder.filePath(QStringLiteral("bare.xlsx")).toUtf8();
    const QString ourPath = folder.filePath(QStringLiteral("ours.xlsx"));
    // Values are converted outside the timing and kept in the same row and field order as the
    // export loop, so its text and number counters index them in step.
    std::vector<QByteArray> cells;
    std::vector<double> numbers;
    for (int row = 0; row < rows; ++row)
        for (int field = 0; field < set.FieldCount(); ++field) {
            if (set.Field(field).kind == TKelFieldKind::Text)
                cells.push_back(set.RowValue(row, field).toString().toUtf8());
            else
                numbers.push_back(set.RowValue(row, field).toDouble());
        }
    const TKelPairs exportTimes = KelRunPairs(
        pairs,
        [&] {
            return KelSeconds([&] {
                // Each timed pass creates, fills and closes its own workbook, so the file writing
                // is inside the timing.
                lxw_workbook* book = workbook_new(barePath.constData());
                lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
                lxw_format* format = workbook_add_format(book);
                size_t text = 0, number = 0;
                for (int row = 0; row < rows; ++row)
                    for (int field = 0; field < set.FieldCount(); ++field) {
                        if (set.Field(field).kind == TKelFieldKind::Text)
                            worksheet_write_string(sheet, lxw_row_t(row + 7), lxw_col_t(field),
                                                   cells[text++].constData(), format);
                        else
                            worksheet_write_number(sheet, lxw_row_t(row + 7), lxw_col_t(field), numbers[number++],
                                                   format);
                    }
                workbook_close(book);
            });
        },
        [&] { return KelSeconds([&] { TExcelRep(rep).Write(ourPath); }); });
    KelPrintFigure(QStringLiteral("xlsx_seconds"), exportTimes.medianCandidate(), "s");
    KelPrintRatio(QStringLiteral("xlsx_speed_vs_libxlsxwriter"), exportTimes.speedRatio());

    // From the command to the preview's first page on screen.
    std::vector<double> previews;
    // Runs at least KelMinimumPairs times. After sorting, index size/2 is the middle run; with 7
    // runs that is index 3.
    for (int run = 0; run < std::max(pairs, KelMinimumPairs); ++run) {
        QElapsedTimer clock;
        clock.start();
        // Each run builds a new job and data source, so no preview reuses an earlier layout.
        TKelRepPreview preview(
            std::make_unique<TKelRepLayouter>(layout.Build(rep, nullptr, {}), std::make_unique<TKelSetRepData>(&set)),
            rep.Title);
        preview.show();
        preview.PageView()->grab(); // paints the first page
        // Nanoseconds from the start of construction, converted to milliseconds.
        previews.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(previews.begin(), previews.end());
    KelPrintFigure(QStringLiteral("preview_first_page"), previews[previews.size() / 2], "ms", 1);
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    // Called before QApplication is constructed, because the preview needs a widget application
    // and may have no display.
    KelOffscreenUnlessSet();
    QApplication application(argc, argv);
    const TKelBenchLoad load;
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : KelMinimumPairs;
    try {
        // Opens the service this database object names; any EKelError from opening or measuring
        // prints its message and the program returns 1.
        const TKelBenchDatabase database {QString()};
        TKelConnection db(QStringLiteral("bench_report"));
        db.open(TKelServiceAddress::parse(database.service()), QString(), QString());
        measureReport(db, rows, pairs);
    } catch (const EKelError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
