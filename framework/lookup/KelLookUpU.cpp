/*
 * Finds a code-table row by typed text or by ID. FindByText and FindByID build a condition and its
 * parameters, and run composes one select on m_query and opens it. choose takes a single hit
 * directly, passes several to Choose and clears the result otherwise; take copies the current row
 * into IDValue, NameValue, NoValue and LValues by column position. TKelLookEdit runs the lookup on
 * Enter or when focus leaves unsettled text, KelPickThroughLookup installs it as a grid field
 * editor, and TKelLookUpRes is the default chooser.
 */
#include "framework/lookup/KelLookUpU.h"

#include "core/KelSetModelU.h"
#include "db/KelDialectU.h"
#include "db/KelTextLimitsU.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QString textCondition(const QString& field)
{
    // Numbers are compared as their text, as users type them.
    return QStringLiteral("(Upper(CAST(%1 AS VARCHAR(4000))) Like Upper(:kel_text)%2)").arg(field, TKelDialect::likeEscape());
}

QString withCondition(const QString& condition, const QString& extra)
{
    // With no condition at all the result is 1=1, so the where clause stays valid.
    if (extra.isEmpty())
        return condition.isEmpty() ? QStringLiteral("1=1") : condition;
    if (condition.isEmpty())
        return QLatin1Char('(') + extra + QLatin1Char(')');
    // Each part is parenthesised, so an OR inside either one cannot reach across the AND.
    return QLatin1Char('(') + condition + QStringLiteral(") AND (") + extra + QLatin1Char(')');
}
} // namespace

TKelLookUp::TKelLookUp(const QString& tableName, QObject* owner) : QObject(owner), TableName(tableName)
{
    Choose = [](TKelSet& hits) { return TKelLookUpRes(hits).exec() == QDialog::Accepted; };
}

void TKelLookUp::run(const QString& condition, const QVariantMap& values)
{
    // The leading constant lets every entry of LFields follow a comma, and it keeps the list valid
    // when LFields is empty.
    QString fields = QStringLiteral("1");
    for (const QString& field : LFields)
        fields += QLatin1Char(',') + field;
    m_query.Close();
    // An empty number or name joins as empty text, not as an empty whole.
    m_query.setCommandText(QStringLiteral("Select COALESCE(CAST(%1 AS VARCHAR(4000)), '')||:kel_delim||"
                                          "COALESCE(CAST(%2 AS VARCHAR(4000)), '') As KelFullName, "
                                          "%3, %2 Kelfldname, %1, %4 from %5 A1 where %6 ")
                               .arg(NoField, NameField, IDField, fields, TableName, withCondition(condition, Condition)));
    // The caller's values replace any earlier parameters, and kel_delim is added after them.
    m_query.Params = values;
    m_query.Params.insert(QStringLiteral("kel_delim"), Delimater);
    m_query.Open();
}

void TKelLookUp::FindByText(const QString& typed)
{
    KelTextLimits::check(typed, QStringLiteral("نص البحث"), KelTextLimits::SearchText);
    QString prefix, suffix;
    switch (MatchType) {
    case TMatch::tmStartMatch:
        suffix = QStringLiteral("%");
        break;
    case TMatch::tmEndMatch:
        prefix = QStringLiteral("%");
        break;
    case TMatch::tmFullMatch:
        break;
    case TMatch::tmPartMatch:
        prefix = suffix = QStringLiteral("%");
        break;
    }
    QString text = typed;
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    // Anything from the dash on is dropped and the wildcards go, so "12-abc" also looks for "12"
    // exactly.
    if (dash >= 0) { // "12-" looks for 12 exactly
        text = text.left(dash);
        prefix.clear();
        suffix.clear();
    }
    // Typed characters match themselves; only a blank stands for any run.
    text = TKelDialect::escapeLikeText(text);
    // The blank is replaced after escaping, so the % it becomes stays a wildcard: "ab cd" with
    // part match binds "%ab%cd%".
    text.replace(QLatin1Char(' '), QLatin1Char('%'));
    QString condition;
    QVariantMap values;
    // Empty text or a lone dash adds no text condition, so every row allowed by Condition is
    // listed.
    if (!typed.isEmpty() && typed != QLatin1String("-")) {
        condition = QLatin1Char('(') + textCondition(NoField) + QStringLiteral(" or ") + textCondition(NameField) + QLatin1Char(')');
        values.insert(QStringLiteral("kel_text"), prefix + text + suffix);
    }
    run(condition, values);
}

void TKelLookUp::FindByID(const QString& id)
{
    // The ID is escaped but gets no wildcards, so it must match the whole ID text, ignoring case.
    run(textCondition(IDField), {{QStringLiteral("kel_text"), TKelDialect::escapeLikeText(id)}});
}

bool TKelLookUp::choose()
{
    // Exactly one hit is taken without asking, several go to Choose, and no hit or a refusal
    // clears the result.
    if (m_query.RecordCount() == 1)
        take();
    else if (m_query.RecordCount() > 1 && Choose && Choose(m_query))
        take();
    else
        clear();
    return !IDValue.isEmpty();
}

bool TKelLookUp::LookupText(const QString& text)
{
    LValues.clear();
    // Empty text keeps the earlier result, though LValues has already been cleared.
    if (text.isEmpty())
        return !IDValue.isEmpty();
    FindByText(text);
    return choose();
}

bool TKelLookUp::LookupID(const QString& id)
{
    LValues.clear();
    if (id.isEmpty())
        return !IDValue.isEmpty();
    FindByID(id);
    return choose();
}

bool TKelLookUp::LookupChanged(const QString& text, const QString& currentId)
{
    // This is true only when a row was taken and its ID differs from the current one.
    return LookupText(text) && IDValue != currentId;
}

void KelPickThroughLookup(TKelSet& set, const QString& displayField, const QString& keyField, TKelLookUp& lookup)
{
    // The editor keeps a reference to lookup, so lookup must outlive the field editor.
    set.SetFieldEditor(displayField, [&lookup, displayField, keyField](TKelSet& row, const QString& text) {
        if (!lookup.LookupChanged(text, row.AsString(keyField)))
            return;
        row.SetValue(keyField, lookup.IDValue);
        row.SetValue(displayField, lookup.NameValue);
    });
}

void TKelLookUp::take()
{
    IDValue = m_query.AsString(1);
    NameValue = m_query.AsString(2);
    NoValue = m_query.AsString(3);
    LValues.clear();
    for (int i = 0; i < LFields.size(); ++i)
        LValues << m_query.AsString(5 + i);
}

void TKelLookUp::clear()
{
    IDValue.clear();
    NameValue.clear();
    NoValue.clear();
    LValues.clear();
}

TKelLookUpRes::TKelLookUpRes(TKelSet& hits, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("البحث عن عناصر"));
    setLayoutDirection(Qt::RightToLeft);
    resize(374, 284);
    auto* grid = new QTableView(this);
    auto* model = new TKelSetModel(&hits, grid);
    grid->setModel(model);
    model->setColumns({{QStringLiteral("KelFullName"), QStringLiteral("نتيجة الفلترة"), 333, true}});
    model->followCursor(grid->selectionModel());
    grid->setColumnWidth(0, 333);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The dataset's current row is selected, or the first row when it has none.
    grid->selectRow(std::max(0, hits.CurrentRow()));
    connect(grid, &QTableView::activated, this, &QDialog::accept); // Enter in the grid
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&موافق"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("إل&غاء الأمر"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addWidget(buttons);
}

const QString TKelLookEdit::SearchHint = QStringLiteral(
    "للبحث أدخل حرف أو كلمة أو أكثر ثم اضغط ENTER .     للبحث عن رقم فقط اكتب الرقم متبوعاً بإشارة - .     عن كتابة المحرف فراغ space يتم البحث عن اي حرف ");

TKelLookEdit::TKelLookEdit(QWidget* parent) : QLineEdit(parent)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    setPalette(colours);
    setToolTip(SearchHint);
}

bool TKelLookEdit::Search()
{
    // A focus loss while the choice dialog is open calls Search again; that call returns false
    // without searching.
    if (m_searching)
        return false;
    m_searching = true;
    bool found = false;
    try {
        found = m_lookup.LookupText(text());
    } catch (...) {
        // The flag is reset before rethrowing, so a failed search does not block the next one.
        m_searching = false;
        throw;
    }
    m_searching = false;
    if (found) {
        // The chosen row's full name: number, delimiter, name.
        setText(m_lookup.NoValue + m_lookup.Delimater + m_lookup.NameValue);
        // The edit is marked settled, so the next focus loss does not search again.
        m_settled = true;
        Q_EMIT OnFind(this, m_lookup.IDValue);
    } else {
        Q_EMIT OnNotFind(this, QString());
    }
    return found;
}

void TKelLookEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Search();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape discards the typed text, shows the last result again and marks the edit settled.
        setText(m_lookup.IDValue + m_lookup.Delimater + m_lookup.NameValue);
        m_settled = true;
        event->accept();
        return;
    default:
        // Any other key leaves the text unsettled, so leaving the box will search.
        m_settled = false;
        QLineEdit::keyPressEvent(event);
    }
}

void TKelLookEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!m_settled)
        Search();
}
