/*
 * Implements an in-memory dataset: Open runs the command text and packs each row it reads, a
 * cursor with bof and eof flags moves over the rows, and Edit or Insert work on m_buffer until
 * Post packs it back into the row. Each posted or deleted row gets a change record holding its
 * values as fetched, its id goes into m_pending, and deleted rows move to m_deleted. ApplyUpdates
 * turns each pending change into a statement through TKelUpdateGenerator and writes it; Post and
 * Delete call it at once unless cached updates are on. Changes are tracked by row id rather than
 * position, because inserts, deletes and sorting move rows.
 */
#include "core/KelSetU.h"

#include "core/KelSetGeneratorU.h"
#include "db/KelErrorsU.h"
#include "db/KelTextLimitsU.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <numeric>
#include <optional>

// The change record a row carries until it is written or merged; a row without one holds its
// values as fetched.
struct TKelSet::TRowChange {
    ChangeKind kind = ChangeKind::None;
    TKelPackedRow original;     // the values as fetched, for modified and deleted rows
};

namespace {
// Until the application installs its own, a refused write's message goes nowhere.
std::function<void(const QString&)>& pendingErrorSink()
{
    static std::function<void(const QString&)> sink = [](const QString&) {};
    return sink;
}

// Joins the names one per line, so an empty list gives an empty string; setKelExcludFlds uses this
// both to compare lists and to tell whether any exclusion is set.
QString listText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

bool lessThan(const QVariant& a, const QVariant& b)
{
    // Null sorts before any value, and two nulls are equal, so the stable sort keeps their order.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    // Strings compare case-sensitively, by code unit.
    if (a.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString()) < 0;
    // Values that cannot be ordered against each other count as not less.
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}
} // namespace

// Each dataset starts on the process's default connection, which may be absent; connection()
// throws in that case.
TKelSet::TKelSet(QObject* owner) : QObject(owner), m_connection(TKelConnection::processDefault()) {}

TKelSet::~TKelSet() = default;

void TKelSet::setPendingErrorSink(std::function<void(const QString&)> sink)
{
    pendingErrorSink() = std::move(sink);
}

// --- configuration ------------------------------------------------------

void TKelSet::setKelCachedUpdates(bool cached)
{
    // Turning cached updates off accepts the pending log without writing it: rows keep their
    // edited values and deleted rows are dropped.
    if (m_cachedUpdates && !cached && Active())
        MergeChangeLog();
    m_cachedUpdates = cached;
}

void TKelSet::setSQL(const QStringList& lines)
{
    // Setting the SQL always closes the dataset, even when the text is unchanged.
    Close();
    m_sql = lines;
    m_commandText = lines.join(QLatin1Char('\n'));
}

void TKelSet::setCommandText(const QString& text)
{
    if (text == m_commandText)
        return;
    Close();
    m_commandText = text;
}

void TKelSet::setStatement(const QString& key)
{
    setCommandText(connection().catalogue().text(key));
}

void TKelSet::setKelExcludFlds(const QStringList& names)
{
    if (listText(names) != listText(m_excluded)) {
        Close();
        m_excluded = names;
    }
    // Any exclusion switches writes to the key shape: the key field alone in the WHERE clause, and
    // no check of affected rows.
    m_keyGenerator = !listText(m_excluded).isEmpty();
}

void TKelSet::setKelTblName(const QString& table)
{
    if (table == m_table)
        return;
    m_table = table;
    // Text limits belong to one table, so they are read again for the new one.
    m_textLimits.reset();
    // A command text already set is kept; a select of the whole table is built only when there is
    // none.
    if (!m_commandText.isEmpty())
        return;
    // Without a connection the schema and table are joined with a dot, with no quoting.
    const QString target = m_connection ? m_connection->dialect().qualify(m_schema, table)
                                        : (m_schema.isEmpty() ? table : m_schema + QLatin1Char('.') + table);
    setSQL({QStringLiteral(" Select keltbl.* "), QStringLiteral(" from ") + target + QStringLiteral(" keltbl")});
}

bool TKelSet::IsExcluded(const QString& name) const
{
    // SeqOrderField always counts as excluded, whatever the list holds.
    if (name.compare(QLatin1String(SeqOrderField), Qt::CaseInsensitive) == 0)
        return true;
    return std::any_of(m_excluded.begin(), m_excluded.end(),
                       [&](const QString& excluded) { return excluded.compare(name, Qt::CaseInsensitive) == 0; });
}

TKelConnection& TKelSet::connection() const
{
    if (!m_connection)
        throw EKelDBError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"));
    return *m_connection;
}

// --- life ---------------------------------------------------------------

void TKelSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    // The sort index name and text limits belong to one opening, so they are dropped before the
    // rows are read again.
    m_indexName.clear();
    m_textLimits.reset();
    fetch();
    m_state = TKelSetState::Browse;
    m_current = 0;
    m_bof = true;
    // bof is set even when rows were read, as after First; eof is set only when nothing was read.
    m_eof = m_rows.empty();
    Q_EMIT dataReset();
    Q_EMIT stateChanged();
    if (AfterOpen)
        AfterOpen(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void TKelSet::fetch()
{
    TKelConnection& db = connection();
    // The reader first describes the columns, which fixes the field list and the kinds every row
    // is packed with, then hands over each row's cells.
    const auto describe = [this](const std::vector<TKelColumn>& columns) {
        m_fields.clear();
        m_kinds.clear();
        for (const TKelColumn& column : columns) {
            m_fields.push_back(column);
            m_kinds.push_back(column.kind);
        }
    };
    const auto keep = [this](const TKelCell* cells) {
        TRow row;
        row.values = TKelPackedRow::pack(cells, m_kinds.data(), int(m_kinds.size()));
        // Ids only grow and are not reset on Close, so they stay unique across fetches, inserts
        // and sorts for the life of the dataset.
        row.id = m_nextId++;
        m_rows.push_back(std::move(row));
    };
    KelReadRows(db, m_commandText, Params, describe, keep);
}

void TKelSet::FetchMore(const QString& text, const QVariantMap& params)
{
    if (!Active())
        throw EKelError(QStringLiteral("Dataset is not open"));
    // An edit in progress is posted, and written unless updates are cached, before more rows are
    // read.
    checkBrowse();
    const std::size_t held = m_rows.size();
    // Rows from another query are accepted only with the same columns in the same order, names
    // compared without case and kinds equal; otherwise the read stops with an error.
    const auto sameColumns = [this](const std::vector<TKelColumn>& columns) {
        const bool same = columns.size() == m_fields.size()
            && std::equal(columns.begin(), columns.end(), m_fields.begin(),
                          [](const TKelColumn& read, const TKelField& held) {
                              return read.kind == held.kind && read.name.compare(held.name, Qt::CaseInsensitive) == 0;
                          });
        if (!same)
            throw EKelError(QStringLiteral("The rows read have other columns than the list"));
    };
    const auto append = [this](const TKelCell* cells) {
        TRow row;
        row.values = TKelPackedRow::pack(cells, m_kinds.data(), int(m_kinds.size()));
        row.id = m_nextId++;
        m_rows.push_back(std::move(row));
        Q_EMIT rowInserted(int(m_rows.size()) - 1);
    };
    KelReadRows(connection(), text, params, sameColumns, append);
    // eof is cleared only when rows were added.
    if (m_rows.size() > held)
        m_eof = false;
}

void TKelSet::Close()
{
    if (!Active())
        return;
    // Closing throws away every pending change without writing it.
    m_rows.clear();
    m_deleted.clear();
    m_pending.clear();
    m_fields.clear();
    m_kinds.clear();
    m_buffer.clear();
    m_state = TKelSetState::Inactive;
    m_current = 0;
    m_bof = m_eof = true;
    Q_EMIT dataReset();
    Q_EMIT stateChanged();
    if (AfterClose)
        AfterClose(*this);
}

void TKelSet::Refresh()
{
    checkBrowse();
    // The current row's key is kept by value so Locate can put the cursor back on that row after
    // reading again; checkBrowse first posts any edit, so the key read is the posted one.
    const QVariant key = HasField(KeyField) && !IsEmpty() ? Value(KeyField) : QVariant();
    Close();
    Open();
    // When the row is no longer found the cursor stays on the first row, where Open left it.
    if (key.isValid())
        Locate(KeyField, key);
}

// --- fields -------------------------------------------------------------

int TKelSet::FieldIndex(const QString& name) const
{
    for (int i = 0; i < FieldCount(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TKelSet::requireField(const QString& name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw EKelError(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

// --- cursor -------------------------------------------------------------

void TKelSet::moveTo(int row)
{
    if (m_rows.empty())
        return;
    // Out-of-range targets are clamped, so SetRecNo(0) or a number past the end lands on the first
    // or last row.
    row = std::clamp(row, 0, RecordCount() - 1);
    // Moving to the current row posts nothing and emits nothing.
    if (row == m_current)
        return;
    // Leaving a row posts its edit before the cursor changes.
    checkBrowse();
    m_current = row;
    Q_EMIT currentChanged(row);
    if (AfterScroll)
        AfterScroll(*this);
}

void TKelSet::SetRecNo(int recNo)
{
    moveTo(recNo - 1);
    // Any explicit record number clears both bof and eof.
    m_bof = m_eof = false;
}

void TKelSet::First()
{
    moveTo(0);
    m_bof = true;
    m_eof = m_rows.empty();
}

void TKelSet::Last()
{
    moveTo(RecordCount() - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void TKelSet::Next()
{
    if (m_current + 1 < RecordCount()) {
        moveTo(m_current + 1);
        m_bof = false;
    } else {
        // Next at the last row stays there, posts any edit and sets eof; Prior at the first row
        // does the same with bof.
        checkBrowse();
        m_eof = true;
    }
}

void TKelSet::Prior()
{
    if (m_current > 0 && !m_rows.empty()) {
        moveTo(m_current - 1);
        m_eof = false;
    } else {
        checkBrowse();
        m_bof = true;
    }
}

bool TKelSet::Locate(const QString& field, const QVariant& value)
{
    const int index = requireField(field);
    // Values are compared by their display text in the field's kind, so 5 and "5" match and dates
    // compare as dd/MM/yyyy; an unknown field throws through requireField.
    const QString wanted = displayText(value, m_fields[index].kind);
    for (int row = 0; row < RecordCount(); ++row) {
        if (displayText(RowValue(row, index), m_fields[index].kind) == wanted) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

qsizetype TKelSet::positionOf(qint64 id) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [id](const TRow& row) { return row.id == id; });
    return it == m_rows.end() ? -1 : it - m_rows.begin();
}

// --- values -------------------------------------------------------------

QVariant TKelSet::RowValue(int row, int field) const
{
    // The current row in Edit or Insert reads from the edit buffer, so views see typed values
    // before Post.
    if (row == m_current && m_state != TKelSetState::Browse && m_state != TKelSetState::Inactive)
        return m_buffer.at(field);
    return m_rows.at(row).values.value(field, m_kinds.at(field));
}

QVariant TKelSet::Value(int field) const
{
    // Value gives null for no rows or an out-of-range field instead of throwing.
    if (m_rows.empty() || field < 0 || field >= FieldCount())
        return QVariant();
    return RowValue(m_current, field);
}

void TKelSet::SetValue(int field, const QVariant& value)
{
    // Setting a value in Browse starts an edit, which becomes an insert when there are no rows.
    if (m_state == TKelSetState::Browse)
        Edit();
    if (m_state == TKelSetState::Inactive)
        throw EKelError(QStringLiteral("Dataset not in edit or insert mode"));
    m_buffer[field] = value;
    Q_EMIT rowChanged(m_current);
}

void TKelSet::SetFieldEditor(const QString& field, std::function<void(TKelSet&, const QString&)> handler)
{
    // Editors are keyed by upper-cased name so lookups ignore letter case; an empty handler
    // removes the field's editor.
    if (handler)
        m_fieldEditors.insert(field.toUpper(), std::move(handler));
    else
        m_fieldEditors.remove(field.toUpper());
}

void TKelSet::SetAsString(int field, const QString& text)
{
    const auto editor = m_fieldEditors.constFind(m_fields.at(field).name.toUpper());
    if (editor != m_fieldEditors.constEnd()) {
        // A registered editor takes the text in place of the parser and must call SetValue itself
        // for the value to change.
        editor.value()(*this, text);
        return;
    }
    SetValue(field, parseText(text, m_fields.at(field).kind));
}

QString TKelSet::displayText(const QVariant& value, TKelFieldKind kind)
{
    if (value.isNull())
        return QString();
    switch (kind) {
    case TKelFieldKind::Date:
        // These formats are the ones parseText reads, so text shown can be typed back unchanged.
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TKelFieldKind::DateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case TKelFieldKind::Float:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2, stored as 0.30000000000000004,
        // shows as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QVariant TKelSet::parseText(const QString& text, TKelFieldKind kind)
{
    const QString trimmed = text.trimmed();
    // Blank non-text input means null; text keeps its spaces and its empty string.
    if (kind != TKelFieldKind::Text && trimmed.isEmpty())
        return QVariant();
    bool ok = true;
    QVariant value;
    switch (kind) {
    case TKelFieldKind::Text:
        return text;
    case TKelFieldKind::Integer:
        value = trimmed.toLongLong(&ok);
        break;
    case TKelFieldKind::Float:
        value = trimmed.toDouble(&ok);
        break;
    case TKelFieldKind::Boolean:
        // A boolean never fails to parse: anything other than 1 or true, in any case, is false.
        return trimmed == QLatin1String("1") || trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case TKelFieldKind::Date: {
        const QDate date = QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy"));
        ok = date.isValid();
        value = date;
        break;
    }
    case TKelFieldKind::DateTime: {
        QDateTime dateTime = QDateTime::fromString(trimmed, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (!dateTime.isValid())
            dateTime = QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy")).startOfDay();
        ok = dateTime.isValid();
        value = dateTime;
        break;
    }
    case TKelFieldKind::Blob:
        return text.toUtf8();
    }
    // Unparsable integer, float, date or date-time text throws with the text as it was typed.
    if (!ok)
        throw EKelError(invalidValueMessage(text, kind));
    return value;
}

QString TKelSet::invalidValueMessage(const QString& text, TKelFieldKind kind)
{
    return kind == TKelFieldKind::Date || kind == TKelFieldKind::DateTime
        ? QStringLiteral("خطأ في تنسيق التاريخ المدخل")
        : QStringLiteral("القيمة المدخلة ليست رقماً: %1").arg(text);
}

// --- editing ------------------------------------------------------------

QVariantList TKelSet::rowValues(const TRow& row) const
{
    QVariantList values;
    values.reserve(FieldCount());
    for (int i = 0; i < FieldCount(); ++i)
        values << row.values.value(i, m_kinds[i]);
    return values;
}

QVariantList TKelSet::originalValues(const TRow& row) const
{
    // Rows never changed, and inserted rows, which have no original, give their current values.
    if (!row.change || row.change->original.isEmpty())
        return rowValues(row);
    QVariantList values;
    for (int i = 0; i < FieldCount(); ++i)
        values << row.change->original.value(i, m_kinds[i]);
    return values;
}

TKelPackedRow TKelSet::pack(const QVariantList& values) const
{
    return TKelPackedRow::pack(values.constData(), m_kinds.data(), FieldCount());
}

void TKelSet::checkBrowse() const
{
    // Post may write to the database when updates are not cached, so this const check can still
    // change the dataset.
    if (m_state == TKelSetState::Edit || m_state == TKelSetState::Insert)
        const_cast<TKelSet*>(this)->Post();
}

void TKelSet::Edit()
{
    if (m_state == TKelSetState::Inactive)
        throw EKelError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_state != TKelSetState::Browse)
        return;
    // Editing an empty dataset becomes an insert.
    if (m_rows.empty()) {
        Insert();
        return;
    }
    // The buffer starts as a copy of the row, so fields left alone keep their values on Post.
    m_buffer = rowValues(m_rows[m_current]);
    m_state = TKelSetState::Edit;
    Q_EMIT stateChanged();
}

void TKelSet::Insert()
{
    checkBrowse();
    // Insert puts the new row before the current one; Append puts it after the last.
    startInsert(m_rows.empty() ? 0 : m_current);
}

void TKelSet::Append()
{
    checkBrowse();
    startInsert(RecordCount());
}

void TKelSet::startInsert(int at)
{
    if (m_state == TKelSetState::Inactive)
        throw EKelError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    TRow row;
    row.id = m_nextId++;
    m_rows.insert(m_rows.begin() + at, std::move(row));
    m_current = at;
    // A new row starts with every field null.
    m_buffer = QVariantList(FieldCount());
    m_state = TKelSetState::Insert;
    m_bof = m_eof = false;
    Q_EMIT rowInserted(at);
    Q_EMIT currentChanged(at);
    Q_EMIT stateChanged();
    if (AfterInsert)
        AfterInsert(*this);
}

void TKelSet::Post()
{
    if (m_state != TKelSetState::Edit && m_state != TKelSetState::Insert)
        return;
    if (BeforePost)
        BeforePost(*this);
    TRow& row = m_rows[m_current];
    // An inserted row records no original; a row already changed keeps its first change record, so
    // its original stays the values as fetched and its id is not queued twice.
    if (m_state == TKelSetState::Insert) {
        row.change = std::make_unique<TRowChange>();
        row.change->kind = ChangeKind::Inserted;
        m_pending.push_back(row.id);
    } else if (!row.change) {
        row.change = std::make_unique<TRowChange>();
        row.change->kind = ChangeKind::Modified;
        row.change->original = std::move(row.values);
        m_pending.push_back(row.id);
    }
    row.values = pack(m_buffer);
    m_buffer.clear();
    m_state = TKelSetState::Browse;
    Q_EMIT rowChanged(m_current);
    Q_EMIT stateChanged();
    // With cached updates off every pending change is written now, with no limit on errors.
    if (!m_cachedUpdates)
        ApplyUpdates(-1);
    if (AfterPost)
        AfterPost(*this);
}

void TKelSet::Cancel()
{
    if (m_state == TKelSetState::Edit) {
        m_buffer.clear();
        m_state = TKelSetState::Browse;
        Q_EMIT rowChanged(m_current);
        Q_EMIT stateChanged();
    } else if (m_state == TKelSetState::Insert) {
        m_buffer.clear();
        m_state = TKelSetState::Browse;
        const int removed = m_current;
        m_rows.erase(m_rows.begin() + removed);
        // The cursor keeps its position, which now holds the next row, or falls back to the new
        // last row.
        m_current = std::clamp(removed, 0, std::max(0, RecordCount() - 1));
        m_eof = m_rows.empty();
        Q_EMIT rowRemoved(removed);
        Q_EMIT stateChanged();
    }
}

void TKelSet::Delete()
{
    // Deleting a row still being inserted only discards it.
    if (m_state == TKelSetState::Insert) {
        Cancel();
        return;
    }
    if (m_state == TKelSetState::Inactive || m_rows.empty())
        throw EKelError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // An edit in progress is discarded, not posted, before the delete.
    Cancel();
    if (BeforeDelete)
        BeforeDelete(*this);
    const int removed = m_current;
    TRow row = std::move(m_rows[removed]);
    m_rows.erase(m_rows.begin() + removed);
    // A row inserted but never written only needs its pending entry dropped; any other row is kept
    // in m_deleted with its original values for the DELETE's WHERE clause.
    const bool neverWritten = row.change && row.change->kind == ChangeKind::Inserted;
    if (neverWritten) {
        m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), row.id), m_pending.end());
    } else {
        if (!row.change) {
            row.change = std::make_unique<TRowChange>();
            row.change->original = std::move(row.values);
            m_pending.push_back(row.id);
        }
        row.change->kind = ChangeKind::Deleted;
        m_deleted.push_back(std::move(row));
    }
    m_current = std::clamp(removed, 0, std::max(0, RecordCount() - 1));
    m_eof = m_rows.empty();
    Q_EMIT rowRemoved(removed);
    Q_EMIT currentChanged(CurrentRow());
    // ApplyUpdates(0) stops at the first write that fails.
    if (!m_cachedUpdates)
        ApplyUpdates(0);
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// --- change log ---------------------------------------------------------

const TKelSet::TRow* TKelSet::pendingRow(qint64 id) const
{
    // Live rows are searched first, then deleted ones; an id in neither gives null.
    const qsizetype position = positionOf(id);
    if (position >= 0)
        return &m_rows[position];
    const auto it = std::find_if(m_deleted.begin(), m_deleted.end(), [id](const TRow& row) { return row.id == id; });
    return it == m_deleted.end() ? nullptr : &*it;
}

std::optional<TKelStatement> TKelSet::statementFor(const TRow& row) const
{
    if (!row.change)
        return std::nullopt;
    // A generator is built for each statement and throws when no table name is set.
    const TKelUpdateGenerator generator(*this, connection().dialect().qualify(m_schema, m_table));
    switch (row.change->kind) {
    case ChangeKind::Inserted: {
        const QVariantList values = rowValues(row);
        // An insert checks every text it writes, having no original to compare with.
        refuseUnstorableTexts(values, {});
        return generator.insert(values);
    }
    case ChangeKind::Modified: {
        const QVariantList values = rowValues(row), original = originalValues(row);
        refuseUnstorableTexts(values, original);
        return generator.update(original, values);
    }
    case ChangeKind::Deleted:
        return generator.remove(originalValues(row));
    case ChangeKind::None:
        break;
    }
    return std::nullopt;
}

void TKelSet::refuseUnstorableTexts(const QVariantList& values, const QVariantList& original) const
{
    // Only texts this write changes: what is stored already stays readable.
    for (int i = 0; i < FieldCount(); ++i) {
        const QVariant& value = values.at(i);
        if (value.typeId() != QMetaType::QString || IsExcluded(m_fields[i].name)
            || (i < original.size() && value == original.at(i)))
            continue;
        if (!m_textLimits) // once per opening: asking per write would cost a round trip on a server
            m_textLimits = KelTextLimits::tableLimits(connection(), m_table);
        KelTextLimits::check(value.toString(), m_fields[i].name, m_textLimits->value(m_fields[i].name.toUpper()));
    }
}

bool TKelSet::applyChange(qint64 id)
{
    const TRow* row = pendingRow(id);
    if (!row)
        return true;
    const std::optional<TKelStatement> statement = statementFor(*row);
    if (!statement)
        return true;
    std::optional<TKelTransaction> ownTransaction;
    // With a row-write callback and no open transaction, the write and the callback share one
    // transaction, which is left uncommitted when either throws.
    if (AfterRowWrite && !connection().inTransaction())
        ownTransaction.emplace(connection());
    const int affected = connection().execWrite(statement->text, statement->values);
    // Only writes matched on every original value can notice a lost row: zero affected rows means
    // another user changed or deleted it, while key-shaped writes and inserts skip this check.
    const bool matchesEveryValue = !m_keyGenerator && row->change->kind != ChangeKind::Inserted;
    if (matchesEveryValue && affected == 0)
        throw EKelDBError(QStringLiteral("لم يعثر على السجل، ربما غيره أو حذفه مستخدم آخر"));
    // The callback gets the key field's value from the row's current values; requireField throws
    // when the key field is missing.
    if (AfterRowWrite)
        AfterRowWrite(*this, rowValues(*row).value(requireField(KeyField)));
    if (ownTransaction)
        ownTransaction->commit();
    return true;
}

QList<TKelStatement> TKelSet::PendingStatements() const
{
    QList<TKelStatement> statements;
    for (const qint64 id : m_pending) {
        const TRow* row = pendingRow(id);
        if (!row)
            continue;
        if (std::optional<TKelStatement> statement = statementFor(*row))
            statements.append(*statement);
    }
    return statements;
}

void TKelSet::acceptChange(qint64 id)
{
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), id), m_pending.end());
    const qsizetype position = positionOf(id);
    if (position >= 0) {
        m_rows[position].change.reset();
        return;
    }
    m_deleted.erase(std::remove_if(m_deleted.begin(), m_deleted.end(), [id](const TRow& row) { return row.id == id; }),
                    m_deleted.end());
}

void TKelSet::reportPending(const QString& message)
{
    pendingErrorSink()(message);
}

int TKelSet::ApplyUpdates(int maxErrors)
{
    int errors = 0;
    // A copy is walked because acceptChange removes ids from m_pending.
    const std::vector<qint64> pending = m_pending;
    for (const qint64 id : pending) {
        try {
            applyChange(id);
            // A change leaves the log only after its write succeeded, so a failed one stays
            // pending for a later call; errors other than EKelDBError are not caught and leave the
            // method.
            acceptChange(id);
        } catch (const EKelDBError& error) {
            reportPending(error.message());
            ++errors;
            // A negative maxErrors never stops the loop; 0 stops after the first error and n after
            // n + 1.
            if (maxErrors >= 0 && errors > maxErrors)
                break;
        }
    }
    return errors;
}

void TKelSet::MergeChangeLog()
{
    const std::vector<qint64> pending = m_pending;
    // Every change is accepted without writing: rows keep their current values and deleted rows
    // are dropped.
    for (const qint64 id : pending)
        acceptChange(id);
}

// --- sorting ------------------------------------------------------------

bool TKelSet::SortBy(const QString& field, bool ascending)
{
    const int index = FieldIndex(field);
    if (index < 0 || m_fields[index].kind == TKelFieldKind::Blob)
        return false;
    checkBrowse();
    // The index name is the field plus a direction suffix; a name met before is reused as first
    // spelled.
    const QString name = field + (ascending ? QStringLiteral("__IdxA") : QStringLiteral("__IdxD"));
    const auto existing = std::find_if(m_indexDefs.begin(), m_indexDefs.end(), [&](const QString& known) {
        return known.compare(name, Qt::CaseInsensitive) == 0;
    });
    m_indexName = existing == m_indexDefs.end() ? name : *existing;
    if (existing == m_indexDefs.end())
        m_indexDefs << name;
    // Keys come from the stored rows, which checkBrowse has just made hold any posted edit.
    std::vector<QVariant> keys(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        keys[i] = m_rows[i].values.value(index, m_kinds[index]);
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps rows with equal keys in their previous order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return ascending ? lessThan(keys[a], keys[b]) : lessThan(keys[b], keys[a]);
    });
    std::vector<TRow> sorted;
    sorted.reserve(m_rows.size());
    for (const size_t i : order)
        sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    Q_EMIT dataReset();
    m_current = m_rows.empty() ? 0 : -1; // so that First() moves and announces it
    First();
    return true;
}
