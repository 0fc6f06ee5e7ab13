#pragma once
// Finding a row of a code table by part of its number or name: the search
// (`TKelLookUp`), the edit box that runs it (`TKelLookEdit`, `TDMZEditFind`)
// and the dialog that offers several hits (`TKelLookUpRes`).
#include "core/KelSetU.h"

#include <QDialog>
#include <QLineEdit>

#include <functional>

enum class TMatch { tmStartMatch, tmEndMatch, tmFullMatch, tmPartMatch };

class TKelLookUp : public QObject {
    Q_OBJECT
public:
    explicit TKelLookUp(const QString& tableName = QString(), QObject* owner = nullptr);

    // The table or view searched; "{manager}." / "{archive}." name its schema.
    QString TableName;
    QString IDField = QStringLiteral("ID");
    QString NameField = QStringLiteral("NAME");
    QString NoField = QStringLiteral("ID");
    QString ParentField;
    QString Delimater = QStringLiteral(" - ");
    // Extra SQL condition written by the screen, always applied.
    QString Condition;
    QStringList LFields;
    TMatch MatchType = TMatch::tmPartMatch;

    QString IDValue;
    QString NameValue;
    QString NoValue;
    QStringList LValues;

    TKelSet& IndexQuery() { return m_query; }

    void FindByText(const QString& text);
    void FindByID(const QString& id);
    bool LookupText(const QString& text);
    bool LookupID(const QString& id);
    bool LookupChanged(const QString& text, const QString& currentId);

    // Offers several hits; true takes the result set's current row.  By
    // default the choice dialog; tests put a scripted answer here.
    std::function<bool(TKelSet& hits)> Choose;

private:
    void run(const QString& condition, const QVariantMap& values);
    bool choose();
    void take();
    void clear();

    TKelSet m_query;
};

// Name picking in a grid: text typed into `displayField` is looked up; a
// picked row writes its ID into `keyField` and its name into `displayField`.
// Text without a hit leaves the row as it was.
void KelPickThroughLookup(TKelSet& set, const QString& displayField, const QString& keyField, TKelLookUp& lookup);

// The dialog that lists several hits of a search.
class TKelLookUpRes : public QDialog {
    Q_OBJECT
public:
    explicit TKelLookUpRes(TKelSet& hits, QWidget* parent = nullptr);
};

class TKelLookEdit : public QLineEdit {
    Q_OBJECT
public:
    static const QString SearchHint;

    explicit TKelLookEdit(QWidget* parent = nullptr);

    TKelLookUp& KelLookUp() { return m_lookup; }
    bool Settled() const { return m_settled; }
    bool IDMustBeNumber = false;
    bool ChildsOnly = false;

    // Searches for the edit's text; shows and announces the outcome.
    bool Search();

Q_SIGNALS:
    void OnFind(QObject* sender, const QString& id);
    void OnNotFind(QObject* sender, const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TKelLookUp m_lookup;
    bool m_settled = false;
    // A search is running: the focus its choice dialog takes is no leaving.
    bool m_searching = false;
};

// The same edit under the name the screens use.
class TDMZEditFind : public TKelLookEdit {
    Q_OBJECT
public:
    using TKelLookEdit::TKelLookEdit;
};
