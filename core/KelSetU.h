#pragma once
// The dataset behind every screen: the rows of a query held in memory, a
// cursor, an edit state, a change log, and every posted change written back
// at once (or kept, with KelCachedUpdates) by statements it generates itself.
#include "core/KelPackedRowU.h"
#include "db/KelConnectionU.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

// A column of the dataset: its name as the query returned it, and its kind.
using TKelField = TKelColumn;

enum class TKelSetState { Inactive, Browse, Edit, Insert };

class TKelSet;
using TKelSetEvent = std::function<void(TKelSet&)>;

// One generated write: SQL text with placeholders and its bound values.
struct TKelStatement {
    QString text;
    QVariantList values;
};

class TKelSet : public QObject {
    Q_OBJECT
public:
    static constexpr const char* SeqOrderField = "KelSeqOrdr";

    explicit TKelSet(QObject* owner = nullptr);
    ~TKelSet() override;

    // --- configuration --------------------------------------------------
    bool KelCachedUpdates() const { return m_cachedUpdates; }
    void setKelCachedUpdates(bool cached);
    const QStringList& SQL() const { return m_sql; }
    void setSQL(const QStringList& lines);
    const QStringList& KelExcludFlds() const { return m_excluded; }
    void setKelExcludFlds(const QStringList& names);
    const QString& CommandText() const { return m_commandText; }
    void setCommandText(const QString& text);
    // Opens with the catalogue's text of `key` (its tokens rendered at each
    // opening); the connection is set first.
    void setStatement(const QString& key);
    TKelConnection* KelServerDB() const { return m_connection; }
    void setKelServerDB(TKelConnection* connection) { m_connection = connection; }
    const QString& KelTblName() const { return m_table; }
    void setKelTblName(const QString& table);
    const QString& KelUser() const { return m_schema; }
    void setKelUser(const QString& schema) { m_schema = schema; }
    // Whether writes go through the key-based generator (an exclusion list
    // was given) or match every original value (the standard resolver).
    bool usesKeyGenerator() const { return m_keyGenerator; }

    QString KeyField = QStringLiteral("ID");
    bool QuoteKey = false;
    // Values of the query's named parameters (":name" → value).
    QVariantMap Params;

    // --- life -----------------------------------------------------------
    void Open();
    void Close();
    bool Active() const { return m_state != TKelSetState::Inactive; }
    // Fetches anew and returns to the row with the same key when it is still there.
    void Refresh();
    // Adds the rows of another statement with the same columns after the rows
    // held (a list read a page at a time); the current row stays.
    void FetchMore(const QString& text, const QVariantMap& params);
    TKelSetState State() const { return m_state; }

    // --- fields ---------------------------------------------------------
    int FieldCount() const { return int(m_fields.size()); }
    const TKelField& Field(int index) const { return m_fields.at(index); }
    // Index of a field by name, ignoring letter case; -1 when there is none.
    int FieldIndex(const QString& name) const;
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    bool IsExcluded(const QString& name) const;

    // --- cursor ---------------------------------------------------------
    int RecordCount() const { return int(m_rows.size()); }
    int RecNo() const { return m_rows.empty() ? 0 : m_current + 1; }
    void SetRecNo(int recNo);
    int CurrentRow() const { return m_rows.empty() ? -1 : m_current; }
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return m_rows.empty(); }
    void First();
    void Last();
    void Next();
    void Prior();
    bool Locate(const QString& field, const QVariant& value);

    // --- values of the current row (the edit buffer while editing) -----
    QVariant Value(int field) const;
    QVariant Value(const QString& field) const { return Value(requireField(field)); }
    void SetValue(int field, const QVariant& value);
    void SetValue(const QString& field, const QVariant& value) { SetValue(requireField(field), value); }
    // Text as shown and typed: dates as dd/mm/yyyy (date-times with hh:mm:ss).
    QString AsString(int field) const { return displayText(Value(field), m_fields.at(field).kind); }
    QString AsString(const QString& field) const { return AsString(requireField(field)); }
    void SetAsString(int field, const QString& text);
    void SetAsString(const QString& field, const QString& text) { SetAsString(requireField(field), text); }
    // Routes text typed into a field (through SetAsString, as views write it)
    // to `handler` instead of storing it: a grid cell that looks its value up.
    // The names match without regard to letter case; an empty handler removes the route.
    void SetFieldEditor(const QString& field, std::function<void(TKelSet&, const QString& text)> handler);
    // A value of any row, without moving the cursor.
    QVariant RowValue(int row, int field) const;

    static QString displayText(const QVariant& value, TKelFieldKind kind);
    // Parses typed text into a value of the kind; throws EKelError for text that is not one.
    static QVariant parseText(const QString& text, TKelFieldKind kind);
    static QString invalidValueMessage(const QString& text, TKelFieldKind kind);

    // --- editing --------------------------------------------------------
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // --- change log -----------------------------------------------------
    int ChangeCount() const { return int(m_pending.size()); }
    // Writes pending changes; stops after maxErrors failures (-1: never stops).
    // Returns the number of failures; the last message is in the pending error.
    int ApplyUpdates(int maxErrors);
    // Takes every pending change into the local rows without writing it.
    void MergeChangeLog();
    // The statements that would write the pending changes, in change order,
    // for a caller that runs them in a transaction of its own and then merges.
    QList<TKelStatement> PendingStatements() const;

    // --- sorting --------------------------------------------------------
    const QString& IndexName() const { return m_indexName; }
    const QStringList& IndexDefs() const { return m_indexDefs; }
    bool SortBy(const QString& field, bool ascending);

    // --- events (a before-event refuses by throwing EKelAbort) ----------
    TKelSetEvent BeforeOpen, AfterOpen, AfterClose, AfterInsert, AfterScroll, BeforePost, AfterPost,
        BeforeDelete, AfterDelete;
    // Runs right after a change's own statement, in one transaction with it
    // (the set's own when none is open), with the changed row's key: for
    // writes that must always follow the row's (a document's search text).
    std::function<void(TKelSet&, const QVariant& key)> AfterRowWrite;

    // Where a refused write's message goes; the application installs its
    // pending error at start-up (TKelApp's constructor).
    static void setPendingErrorSink(std::function<void(const QString&)> sink);

Q_SIGNALS:
    void dataReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged();

private:
    struct TRowChange;
    struct TRow {
        TKelPackedRow values;
        std::unique_ptr<TRowChange> change;
        qint64 id = 0;
    };
    enum class ChangeKind { None, Inserted, Modified, Deleted };

    int requireField(const QString& name) const;
    TKelConnection& connection() const;
    void fetch();
    QVariantList rowValues(const TRow& row) const;
    // Throws EKelDBError for a text the table's column cannot store on
    // every backend (see KelTextLimits).
    void refuseUnstorableTexts(const QVariantList& values, const QVariantList& original) const;
    QVariantList originalValues(const TRow& row) const;
    TKelPackedRow pack(const QVariantList& values) const;
    void moveTo(int row);
    void checkBrowse() const;
    void startInsert(int at);
    bool applyChange(qint64 id);
    // The statement that writes a pending change (none when nothing changed).
    std::optional<TKelStatement> statementFor(const TRow& row) const;
    void acceptChange(qint64 id);
    void reportPending(const QString& message);
    qsizetype positionOf(qint64 id) const;
    const TRow* pendingRow(qint64 id) const;

    // configuration
    bool m_cachedUpdates = false;
    bool m_keyGenerator = true;
    QStringList m_sql;
    QStringList m_excluded;
    QString m_commandText;
    TKelConnection* m_connection = nullptr;
    QString m_table;
    QString m_schema;
    // The table's text limits, read at the first write after an opening.
    mutable std::optional<QHash<QString, int>> m_textLimits;

    // data
    std::vector<TKelField> m_fields;
    std::vector<TKelFieldKind> m_kinds;
    std::vector<TRow> m_rows;
    std::vector<TRow> m_deleted;           // rows deleted but not yet written
    std::vector<qint64> m_pending;          // ids of changed rows, in change order
    qint64 m_nextId = 1;

    // cursor and editing
    TKelSetState m_state = TKelSetState::Inactive;
    int m_current = 0;
    bool m_bof = true;
    bool m_eof = true;
    QVariantList m_buffer;                  // the row being edited or inserted

    QString m_indexName;
    QStringList m_indexDefs;
    QHash<QString, std::function<void(TKelSet&, const QString&)>> m_fieldEditors; // by upper-case field name
};
