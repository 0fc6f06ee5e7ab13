/*
 * Exports a report job to an .xlsx sheet through libxlsxwriter's C API. Write gathers the checked
 * columns with their dataset field indexes. It then writes the title across them, the column
 * captions and one typed cell per row and field. When any column sums, it adds a row of SUM
 * formulas that carry their precomputed totals. TStyles builds every cell format once per
 * workbook, writeCell picks the format and write call by field kind, and check turns a library
 * error into an EKelError.
 */
#include "framework/report/KelExcelRepU.h"

#include "base/KelErrorU.h"
#include "core/KelFontsU.h"
#include "core/KelSetU.h"
#include "framework/report/KelRepOptsU.h"

#include <QDateTime>

#include <xlsxwriter.h>

#include <algorithm>

namespace {
constexpr lxw_color_t Navy = 0x000080;
constexpr lxw_color_t Maroon = 0x800000;
constexpr lxw_color_t Yellow = 0xFFFF00;
constexpr lxw_color_t Red = 0xFF0000;

// The sheet's cell styles.
struct TStyles {
    lxw_format* header;
    lxw_format* titles;
    lxw_format* text;
    lxw_format* number;
    lxw_format* date;
    lxw_format* dateTime;
    lxw_format* sum;

    // Every format starts from one font face, the first family KelFont resolves, at the given size
    // with right-to-left reading order.
    explicit TStyles(lxw_workbook* book)
    {
        const QByteArray face = KelFont(QStringLiteral("MS Sans Serif"), 12).families().value(0).toUtf8();
        auto make = [&](double size) {
            lxw_format* format = workbook_add_format(book);
            format_set_font_name(format, face.constData());
            format_set_font_size(format, size);
            format_set_reading_order(format, 2); // right to left
            return format;
        };
        header = make(14);
        format_set_font_color(header, Navy);
        format_set_bold(header);
        format_set_align(header, LXW_ALIGN_CENTER);
        titles = make(12);
        format_set_font_color(titles, Maroon);
        format_set_bold(titles);
        format_set_bg_color(titles, Yellow);
        format_set_border(titles, LXW_BORDER_DOUBLE);
        format_set_border_color(titles, Red);
        format_set_align(titles, LXW_ALIGN_CENTER);
        format_set_text_wrap(titles);
        // Data cells share the double border; date and dateTime differ from text and number only
        // in their number format.
        auto data = [&] {
            lxw_format* format = make(12);
            format_set_border(format, LXW_BORDER_DOUBLE);
            return format;
        };
        text = data();
        number = data();
        date = data();
        format_set_num_format(date, "dd/mm/yyyy");
        dateTime = data();
        format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
        sum = make(12);
        format_set_bold(sum);
        format_set_bg_color(sum, Yellow);
        format_set_border(sum, LXW_BORDER_THICK);
        format_set_border_color(sum, Red);
    }
};

// Copies field for field; seconds become a double and milliseconds are dropped, so 10:05:07.250 is
// written as 10:05:07.
lxw_datetime toSheetTime(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), double(clock.second())};
}

// Only a non-zero error throws; the message carries the path and the library's own error text.
void check(lxw_error error, const QString& path)
{
    if (error != LXW_NO_ERROR)
        throw EKelError(QStringLiteral("تعذرت كتابة ملف إكسل: ") + path + QStringLiteral(" (")
                        + QString::fromUtf8(lxw_strerror(error)) + QLatin1Char(')'));
}

// A column of the sheet: the job's column and its field in the dataset.
struct TSheetColumn {
    const TVyColItem* item;
    // The item's field index, or -1 when there is no dataset; a negative index leaves the column
    // with its title but with no data cells and no sum.
    int field;
};

// Chooses the write call by field kind. Numbers go in as doubles and booleans as sheet booleans.
// Dates go in at midnight with the date format, date-times with the date-time format. Blobs become
// blanks, and text is written as a UTF-8 string.
void writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QVariant& value, TKelFieldKind kind,
               const TStyles& styles)
{
    // A null value of any kind still gets a bordered blank cell, so the grid has no gaps.
    if (value.isNull()) {
        worksheet_write_blank(sheet, row, col, styles.text);
        return;
    }
    switch (kind) {
    case TKelFieldKind::Integer:
    case TKelFieldKind::Float:
        worksheet_write_number(sheet, row, col, value.toDouble(), styles.number);
        return;
    case TKelFieldKind::Boolean:
        worksheet_write_boolean(sheet, row, col, value.toBool(), styles.text);
        return;
    case TKelFieldKind::Date: {
        lxw_datetime date = toSheetTime(QDateTime(value.toDate(), QTime(0, 0)));
        worksheet_write_datetime(sheet, row, col, &date, styles.date);
        return;
    }
    case TKelFieldKind::DateTime: {
        lxw_datetime time = toSheetTime(value.toDateTime());
        worksheet_write_datetime(sheet, row, col, &time, styles.dateTime);
        return;
    }
    case TKelFieldKind::Blob:
        worksheet_write_blank(sheet, row, col, styles.text);
        return;
    case TKelFieldKind::Text:
        break;
    }
    // Text breaks out of the switch to reach this line, as would any kind the switch does not
    // list.
    worksheet_write_string(sheet, row, col, value.toString().toUtf8().constData(), styles.text);
}
} // namespace

// Cuts to 12 characters first, then replaces and trims. For example, "Stock:A/B list" becomes
// "Stock:A/B li", then "Stock A B li".
QString TExcelRep::SheetName(const QString& title)
{
    QString name = title.left(12);
    for (const QChar forbidden : QStringLiteral("[]:*?/\\"))
        name.replace(forbidden, QLatin1Char(' '));
    return name.trimmed();
}

void TExcelRep::Write(const QString& path) const
{
    const QByteArray file = path.toUtf8();
    lxw_workbook* book = workbook_new(file.constData());
    if (!book)
        throw EKelError(QStringLiteral("تعذرت كتابة ملف إكسل: ") + path);
    const QByteArray sheetName = SheetName(m_rep.Title).toUtf8();
    // An empty name passes null, which lets the library choose its default sheet name.
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.isEmpty() ? nullptr : sheetName.constData());
    worksheet_right_to_left(sheet);
    const TStyles styles(book);

    const TKelSet* data = m_rep.DataSet;
    QList<TSheetColumn> columns;
    for (const TVyColItem& item : m_rep.Columns)
        if (item.Checked)
            columns.append({&item, data ? data->FieldIndex(item.FieldName) : -1});
    // The index of the last chosen column, kept at 0 when none is checked so the width and title
    // still have one column; four columns give 3.
    const auto last = lxw_col_t(std::max<qsizetype>(columns.size(), 1) - 1);
    worksheet_set_column(sheet, 0, last, ColumnWidth, nullptr);

    const QByteArray title = m_rep.Title.toUtf8();
    // The header constants count rows from 1 and libxlsxwriter from 0, hence the -1: HeaderRow 5
    // lands on zero-based row 4. The title is merged across the columns only when there are at
    // least two.
    if (last > 0)
        worksheet_merge_range(sheet, HeaderRow - 1, 0, HeaderRow - 1, last, title.constData(), styles.header);
    else
        worksheet_write_string(sheet, HeaderRow - 1, 0, title.constData(), styles.header);
    for (qsizetype col = 0; col < columns.size(); ++col)
        worksheet_write_string(sheet, TitlesRow - 1, lxw_col_t(col),
                               columns.at(col).item->TitleCaption.toUtf8().constData(), styles.titles);

    // A missing or inactive dataset gives zero rows, so only the header, the titles and possibly a
    // sum row over an empty range are written.
    const int rows = data && data->Active() ? data->RecordCount() : 0;
    for (int row = 0; row < rows; ++row)
        for (qsizetype col = 0; col < columns.size(); ++col) {
            const int field = columns.at(col).field;
            if (field < 0)
                continue;
            writeCell(sheet, lxw_row_t(DataRow - 1 + row), lxw_col_t(col), data->RowValue(row, field),
                      data->Field(field).kind, styles);
        }

    // The sums stay formulas, so the sheet still adds up after an edit.
    const bool anySum = std::any_of(columns.begin(), columns.end(),
                                    [](const TSheetColumn& column) { return column.item->SSum && column.field >= 0; });
    // The sum row follows the data directly: with DataRow 8 and 10 rows it is zero-based row 17,
    // sheet row 18.
    const auto sumRow = lxw_row_t(DataRow - 1 + rows);
    // With no usable sum column no sum row is written; otherwise, columns that do not sum get
    // blanks in the sum style so the band is unbroken.
    for (qsizetype col = 0; anySum && col < columns.size(); ++col) {
        const TSheetColumn& column = columns.at(col);
        if (!column.item->SSum || column.field < 0) {
            worksheet_write_blank(sheet, sumRow, lxw_col_t(col), styles.sum);
            continue;
        }
        // The total is also stored as the formula's cached result, for readers that show values
        // without recalculating.
        double total = 0;
        for (int row = 0; row < rows; ++row)
            total += data->RowValue(row, column.field).toDouble();
        char first[16];
        char lastCell[16];
        lxw_rowcol_to_cell(first, DataRow - 1, lxw_col_t(col));
        // With 10 rows the first column gives =SUM(A8:A17); with no rows, max keeps the end at the
        // first data row, giving A8:A8 rather than a reversed range.
        lxw_rowcol_to_cell(lastCell, lxw_row_t(std::max(DataRow - 1, DataRow - 2 + rows)), lxw_col_t(col));
        const QByteArray formula = QByteArray("=SUM(") + first + ':' + lastCell + ')';
        worksheet_write_formula_num(sheet, sumRow, lxw_col_t(col), formula.constData(), styles.sum, total);
    }
    // The file is written when the workbook is closed, so this close result is the one checked.
    check(workbook_close(book), path);
}
