/*
 * Reads and writes a file's annotation marks as rows of VYPROJ_DOCS_FILES_ANNOTATION through named
 * statements. Load turns each row of a known kind into a mark, reading only the columns that its
 * kind uses. Save replaces a file's whole set in one transaction: marks whose Tag is a row of this
 * file update that row, the rest get freshly reserved keys and are inserted, and rows that no mark
 * kept are deleted. Only after the commit do the marks take their keys as Tags. Insert adds a
 * single mark without a transaction. Both writers first require the file row to exist and the
 * texts to fit their columns.
 */
#include "archive/AnnotationStoreU.h"

#include "base/KelErrorU.h"
#include "db/KelSequencesU.h"
#include "db/KelTextLimitsU.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcAnnotations, "kel.archive.annotations")

namespace {
// Used only for the length checks of TEXT and FONT_NAME.
const QString Table = QStringLiteral("VYPROJ_DOCS_FILES_ANNOTATION");
const TLineOrientation DefaultOrientation = TLineOrientation::DiagonalTopLeftToBottomRight;

// The columns of annotation.file_marks, in its order.
enum TMarkColumn {
    // These are positions, not names: row.value reads by these indexes, so any change to the
    // statement's column order must be matched here.
    ID,
    KIND,
    PAGE_NO,
    LEFTX,
    TOPX,
    RIGHTX,
    BOTTOMX,
    VISIBLEX,
    ANNOTATION_COLOR,
    TEXT,
    FONT_NAME,
    FONT_SIZE,
    FONT_COLOR,
    ISBOLD,
    ISITALIC,
    ISUNDERLINE,
    ISSTRIKEOUT,
    ISHIGHLIGHT,
    ISFILLED,
    PENWIDTH,
    LINE_SIZE,
    LINE_ORIENTATION,
    IMAGE_TRANSPARENT,
    FDATA
};

QVariant flag(bool set)
{
    return set ? 1 : 0;
}

bool isSet(const QVariant& value)
{
    // Only exactly 1 reads as set; 2 or -1 read as false.
    return value.toInt() == 1;
}

bool isStoredKind(int kind)
{
    // Relies on TMarkKind numbering Note through Image as one unbroken range; rows of any other
    // kind are skipped by Load rather than read as a wrong mark.
    return kind >= int(TMarkKind::Note) && kind <= int(TMarkKind::Image);
}

// Rows keep the orientation code + 1; anything else reads as the default.
TLineOrientation orientationFromStored(const QVariant& value)
{
    const int stored = value.toInt();
    // A stored 1 gives orientation 0; a stored 0, 5 or null gives the default.
    return stored >= 1 && stored <= 4 ? TLineOrientation(stored - 1) : DefaultOrientation;
}

QColor colorFromRow(const QSqlQuery& row, TMarkKind kind)
{
    const QVariant value = row.value(ANNOTATION_COLOR);
    bool ok = false;
    // The text is trimmed and then parsed as a 64-bit number, e.g. " 255 " gives 255, while "abc"
    // fails and the mark takes its kind's default colour with a warning.
    const qint64 stored = value.toString().trimmed().toLongLong(&ok);
    if (ok && !value.isNull()) // a server's empty number reads as 0
        return KelColorFromStored(stored);
    qCWarning(lcAnnotations, "annotation row %lld: colour \"%s\" is not a number, the mark takes its default colour",
              row.value(ID).toLongLong(), qPrintable(value.toString()));
    return KelDefaultMarkColor(kind);
}

TMarkFont fontFromRow(const QSqlQuery& row)
{
    TMarkFont font;
    font.Name = row.value(FONT_NAME).toString();
    font.Size = row.value(FONT_SIZE).toInt();
    font.Color = KelColorFromStored(row.value(FONT_COLOR).toLongLong());
    font.Bold = isSet(row.value(ISBOLD));
    font.Italic = isSet(row.value(ISITALIC));
    font.Underline = isSet(row.value(ISUNDERLINE));
    font.StrikeOut = isSet(row.value(ISSTRIKEOUT));
    return font;
}

TAnnotationMark markFromRow(const QSqlQuery& row)
{
    TAnnotationMark mark;
    mark.Kind = TMarkKind(row.value(KIND).toInt());
    mark.Tag = row.value(ID).toLongLong();
    // Page numbers below 1, including a null column that reads as 0, become page 1.
    mark.Page = qMax(1, row.value(PAGE_NO).toInt());
    const int left = row.value(LEFTX).toInt(), top = row.value(TOPX).toInt();
    // Rows keep corners while the mark keeps a size, e.g. left 10 and right 50 give a width of 40.
    mark.Rect = QRect(left, top, row.value(RIGHTX).toInt() - left, row.value(BOTTOMX).toInt() - top);
    mark.Visible = isSet(row.value(VISIBLEX));
    mark.Color = colorFromRow(row, mark.Kind);
    switch (mark.Kind) {
    case TMarkKind::Note:
    case TMarkKind::Text:
        mark.Text = row.value(TEXT).toString();
        mark.Font = fontFromRow(row);
        break;
    case TMarkKind::Rectangle:
        mark.Highlight = isSet(row.value(ISHIGHLIGHT));
        mark.Filled = isSet(row.value(ISFILLED));
        mark.PenWidth = row.value(PENWIDTH).toInt();
        break;
    case TMarkKind::Line:
        mark.LineSize = row.value(LINE_SIZE).toInt();
        mark.Orientation = orientationFromStored(row.value(LINE_ORIENTATION));
        break;
    case TMarkKind::Image:
        mark.Transparent = isSet(row.value(IMAGE_TRANSPARENT));
        if (const QByteArray picture = row.value(FDATA).toByteArray(); !picture.isEmpty())
            mark.Picture = QImage::fromData(picture, "BMP");
        break;
    }
    return mark;
}

// The picture as a Windows bitmap stream; empty for a mark without one.
QVariant pictureBytes(const QImage& picture)
{
    if (picture.isNull())
        return QVariant(QMetaType::fromType<QByteArray>());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

void addFontValues(QVariantMap& values, const TAnnotationMark& mark)
{
    values[QStringLiteral("text")] = mark.Text;
    values[QStringLiteral("text_length")] = mark.Text.size();
    values[QStringLiteral("font_name")] = mark.Font.Name;
    // Only Note rows set font_name_length; for Text it keeps the empty value that rowValues
    // preset.
    if (mark.Kind == TMarkKind::Note)
        values[QStringLiteral("font_name_length")] = mark.Font.Name.size();
    values[QStringLiteral("font_size")] = mark.Font.Size;
    values[QStringLiteral("font_color")] = KelColorToStored(mark.Font.Color);
    values[QStringLiteral("bold")] = flag(mark.Font.Bold);
    values[QStringLiteral("italic")] = flag(mark.Font.Italic);
    values[QStringLiteral("underline")] = flag(mark.Font.Underline);
    values[QStringLiteral("strikeout")] = flag(mark.Font.StrikeOut);
}

// Every value a row of the mark holds; a value its kind does not use stays empty.
QVariantMap rowValues(const TAnnotationMark& mark)
{
    QVariantMap values;
    for (const char* name : {"text", "text_length", "font_name", "font_name_length", "font_size", "font_color", "bold",
                             "italic", "underline", "strikeout", "highlight", "filled", "pen_width", "line_size",
                             "line_orientation", "transparent", "picture"})
        values[QLatin1String(name)] = QVariant();
    values[QStringLiteral("kind")] = int(mark.Kind);
    values[QStringLiteral("page")] = mark.Page;
    values[QStringLiteral("leftx")] = mark.Rect.left();
    values[QStringLiteral("topx")] = mark.Rect.top();
    // The inverse of markFromRow's subtraction, so a round trip keeps the corners; QRect::right
    // would give one less.
    values[QStringLiteral("rightx")] = mark.Rect.left() + mark.Rect.width();
    values[QStringLiteral("bottomx")] = mark.Rect.top() + mark.Rect.height();
    values[QStringLiteral("visible")] = flag(mark.Visible);
    values[QStringLiteral("color")] = KelColorToStored(mark.Color);
    switch (mark.Kind) {
    case TMarkKind::Note:
    case TMarkKind::Text:
        addFontValues(values, mark);
        break;
    case TMarkKind::Rectangle:
        values[QStringLiteral("highlight")] = flag(mark.Highlight);
        values[QStringLiteral("filled")] = flag(mark.Filled);
        values[QStringLiteral("pen_width")] = mark.PenWidth;
        break;
    case TMarkKind::Line:
        values[QStringLiteral("line_size")] = mark.LineSize;
        // Stored as the code plus 1, matching orientationFromStored.
        values[QStringLiteral("line_orientation")] = int(mark.Orientation) + 1;
        break;
    case TMarkKind::Image:
        values[QStringLiteral("transparent")] = flag(mark.Transparent);
        values[QStringLiteral("picture")] = pictureBytes(mark.Picture);
        break;
    }
    return values;
}

void runWith(TKelConnection& connection, QSqlQuery& statement, const QVariantMap& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        statement.bindValue(QLatin1Char(':') + it.key(), connection.toDatabase(it.value()));
    connection.execPrepared(statement);
}
} // namespace

TAnnotationMarks TAnnotationStore::Load(const QVariant& file)
{
    TAnnotationMarks marks;
    QSqlQuery rows = m_connection.run(QStringLiteral("annotation.file_marks"), {{QStringLiteral("file"), file}});
    while (rows.next())
        if (isStoredKind(rows.value(KIND).toInt()))
            marks << markFromRow(rows);
    return marks;
}

void TAnnotationStore::Save(const QVariant& file, TAnnotationMarks& marks)
{
    // Both checks run before the transaction opens, so a missing file row or an over-long text
    // throws with nothing written.
    refuseWithoutFileRow(file);
    for (const TAnnotationMark& mark : marks)
        checkTextLimits(mark);
    TKelTransaction transaction(m_connection);
    // Read inside the transaction, so the split into updates, inserts and deletes is made in the
    // same transaction as the writes.
    const QSet<qlonglong> stored = storedKeys(file);
    const QList<qlonglong> tags = rowKeys(marks, stored);
    // Each statement is prepared once and reused for every mark.
    QSqlQuery insert = m_connection.prepare(m_connection.statement(QStringLiteral("annotation.insert")));
    QSqlQuery update = m_connection.prepare(m_connection.statement(QStringLiteral("annotation.update")));
    for (qsizetype i = 0; i < marks.size(); ++i) {
        QVariantMap values = rowValues(marks.at(i));
        values[QStringLiteral("file")] = file;
        values[QStringLiteral("id")] = tags.at(i);
        runWith(m_connection, stored.contains(tags.at(i)) ? update : insert, values); // new keys are never stored
    }
    const QSet<qlonglong> kept(tags.begin(), tags.end());
    // The stored keys that no mark kept are deleted, e.g. stored {4, 5, 6} with tags {4, 9}
    // deletes 5 and 6.
    for (qlonglong key : stored - kept)
        m_connection.run(QStringLiteral("annotation.delete"), {{QStringLiteral("id"), key}});
    transaction.commit();
    // Tags change only after the commit; if anything throws first, every mark keeps its old Tag.
    for (qsizetype i = 0; i < marks.size(); ++i)
        marks[i].Tag = tags.at(i);
}

void TAnnotationStore::Insert(const QVariant& file, TAnnotationMark& mark)
{
    refuseWithoutFileRow(file);
    checkTextLimits(mark);
    // A single key from the sequence and one insert statement, with no transaction.
    const qlonglong key = KelNextKey(m_connection);
    QVariantMap values = rowValues(mark);
    values[QStringLiteral("file")] = file;
    values[QStringLiteral("id")] = key;
    m_connection.run(QStringLiteral("annotation.insert"), values);
    mark.Tag = key;
}

void TAnnotationStore::checkTextLimits(const TAnnotationMark& mark)
{
    KelTextLimits::checkColumn(m_connection, Table, QStringLiteral("TEXT"), mark.Text);
    KelTextLimits::checkColumn(m_connection, Table, QStringLiteral("FONT_NAME"), mark.Font.Name);
}

QList<qlonglong> TAnnotationStore::rowKeys(const TAnnotationMarks& marks, const QSet<qlonglong>& stored)
{
    QList<qlonglong> keys;
    QSet<qlonglong> claimed;
    // Counts the marks that need a new key, so all of them are reserved in one call.
    qsizetype fresh = 0;
    for (const TAnnotationMark& mark : marks) {
        // A tag names this file's row only once; any other tag would write over a row not its own.
        const bool ownRow = stored.contains(mark.Tag) && !claimed.contains(mark.Tag);
        // E.g. with stored {4, 7} and tags 4, 4, 0, the first 4 keeps its row, while the second 4
        // and the 0 get new keys.
        keys << (ownRow ? mark.Tag : TAnnotationMark::NoRow);
        claimed.insert(mark.Tag);
        fresh += ownRow ? 0 : 1;
    }
    const QList<qlonglong> drawn = KelReserveKeys(m_connection, int(fresh)); // one trip for every new row
    auto next = drawn.begin();
    for (qlonglong& key : keys)
        if (key == TAnnotationMark::NoRow)
            key = *next++;
    return keys;
}

void TAnnotationStore::refuseWithoutFileRow(const QVariant& file)
{
    bool numeric = false;
    // An id that does not parse as an integer, an empty one for example, is refused without a
    // query.
    file.toString().toLongLong(&numeric);
    if (numeric) {
        QSqlQuery row =
            m_connection.run(QStringLiteral("annotation.file_row_exists"), {{QStringLiteral("file"), file}});
        // Only a count above 0 lets the save go on; no row at all, or a count of 0, falls through
        // to the error.
        if (row.next() && row.value(0).toLongLong() > 0)
            return;
    }
    throw EKelError(QStringLiteral("لا يمكن حفظ التعليقات قبل حفظ الصورة في الأرشيف"));
}

QSet<qlonglong> TAnnotationStore::storedKeys(const QVariant& file)
{
    QSet<qlonglong> keys;
    QSqlQuery rows = m_connection.run(QStringLiteral("annotation.file_mark_keys"), {{QStringLiteral("file"), file}});
    while (rows.next())
        keys.insert(rows.value(0).toLongLong());
    return keys;
}
