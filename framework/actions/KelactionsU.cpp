/*
 * Runs every command of a screen through `RunAction`. It works out the action and its kind from an
 * action, a bar button or a popup item that carries a button. It skips disabled commands and asks
 * for confirmation when needed. It then calls the before-handler, and after that either the
 * action's own handler or `runBuiltIn`. Failures are caught and logged, and successes are logged
 * with the time taken. `RefreshData` builds the dataset's query from `sqlstr`, the filter panel
 * and the running number. Key presses on the parent widget reach `eventFilter`, which maps them to
 * action shortcuts.
 */
#include "framework/actions/KelactionsU.h"

#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/KelSetU.h"
#include "core/VyLogU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/actions/KelBtnU.h"
#include "framework/report/KelRepOptsU.h"
#include "framework/screens/VyPmasterU.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>
#include <QWidget>

#include <cmath>

const QString TKelActionList::DeleteQuestion = QStringLiteral("هل تريد حذف السجل المحدد؟");
// Caption of the running-number column that `RefreshData` inserts at grid position 0.
const QString TKelActionList::SeqOrderTitle = QStringLiteral("م.");

namespace {
// Type codes passed to the application log's `LogMessage`.
const int LogError = 0;
const int LogInformation = 1;

// True only when the person picks Ok, which is also the default button; closing the box counts as
// a refusal.
bool asksConfirmation(const QString& question)
{
    return KelDialogs().message(nullptr, TKelDialogs::Kind::Question, QString(), question,
                                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

// Whole seconds, halves to the even second.
QString elapsedSeconds(qint64 milliseconds)
{
    // Example: 2500 ms gives 2.5, which becomes "2"; 3500 ms gives "4".
    return QString::number(std::nearbyint(double(milliseconds) / 1000.0), 'f', 0);
}

QString failureText(const QString& message)
{
    // Any message containing "ddd" is replaced by one fixed message; every other message passes
    // through unchanged.
    return message.contains(QLatin1String("ddd")) ? QStringLiteral("خطأ في تنسيق التاريخ المدخل") : message;
}
} // namespace

// --- actions ------------------------------------------------------------

TKelAction::TKelAction(TKelActionType type, QObject* parent) : QAction(parent), m_type(type)
{
    applyKindDefaults();
}

void TKelAction::setActType(TKelActionType type)
{
    // Setting the same kind again returns early, so a caption or shortcut set after construction
    // is not overwritten.
    if (type == m_type)
        return;
    m_type = type;
    applyKindDefaults();
}

// Overwrites the image, shortcut, text and tooltip with the kind's defaults. Only the delete kind
// also turns on confirmation, with `DeleteQuestion`.
void TKelAction::applyKindDefaults()
{
    const TKelActionType type = m_type;
    if (type == TKelActionType::Aed_Delete) {
        ConfirmNeed = true;
        ConfirmMsg = TKelActionList::DeleteQuestion;
    }
    Imageid = KelActionTypes::DefaultImage(type);
    setShortcut(KelActionTypes::DefaultShortcut(type));
    setText(KelActionTypes::DefaultCaption(type));
    setToolTip(KelActionTypes::DefaultHint(type));
}

// --- the list -----------------------------------------------------------

namespace {
// A function-local static shared by every list, created on first use.
TKelFilterPanelMaker& filterPanelMaker()
{
    static TKelFilterPanelMaker maker;
    return maker;
}
} // namespace

void TKelActionList::setFilterPanelMaker(TKelFilterPanelMaker maker)
{
    // Only lists constructed after this call get the new maker, because the constructor copies it.
    filterPanelMaker() = std::move(maker);
}

TKelActionList::TKelActionList(QWidget* parentDraw)
    : QObject(parentDraw), CreateFilterPanel(filterPanelMaker()), m_parentDraw(parentDraw)
{
    m_popup = new QMenu(parentDraw);
    m_popup->setLayoutDirection(Qt::RightToLeft);
    // Lets shortcut keys pressed in `parentDraw` reach `eventFilter`.
    if (parentDraw)
        parentDraw->installEventFilter(this);
}

TKelActionList::~TKelActionList() = default;

// The action is parented to the list. Its privilege options are replaced by `soParent` alone. A
// non-empty caption overrides the kind's default text.
TKelAction* TKelActionList::AddAction(TKelActionType type, const QString& caption)
{
    auto* action = new TKelAction(type, this);
    action->Category = QString::fromLatin1(TKelAction::StandardCategory);
    action->PrivOption = {TPrivOptions::soParent};
    if (!caption.isEmpty())
        action->setText(caption);
    m_actions.append(action);
    return action;
}

void TKelActionList::setDbGrid(TDoxDBGrid* grid)
{
    m_grid = grid;
    // A null grid clears the pointer and connects nothing.
    if (!grid)
        return;
    connect(grid, &TDoxDBGrid::TitleClick, this, &TKelActionList::SortByColumn);
    grid->setPopupMenu(m_popup);
}

void TKelActionList::setDataSource(TKelSet* dataset)
{
    // A null dataset is ignored, so the previous one stays bound.
    if (!dataset)
        return;
    // Drops every connection from the old dataset to this list, so it no longer drives the
    // navigation state.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    connect(dataset, &TKelSet::dataReset, this, &TKelActionList::UpdateNavState);
    connect(dataset, &TKelSet::currentChanged, this, &TKelActionList::UpdateNavState);
    connect(dataset, &TKelSet::rowInserted, this, &TKelActionList::UpdateNavState);
    connect(dataset, &TKelSet::rowRemoved, this, &TKelActionList::UpdateNavState);
    connect(dataset, &TKelSet::stateChanged, this, &TKelActionList::UpdateEditState);
    // Brings the button states in line with the new dataset at once, without waiting for its first
    // signal.
    UpdateNavState();
    UpdateEditState();
}

void TKelActionList::setTree(QTreeView* tree)
{
    m_tree = tree;
}

bool TKelActionList::hasOpenDataSet() const
{
    return m_dataset && m_dataset->Active();
}

void TKelActionList::log(int type, const QString& text, const QString& period, const QString& caption)
{
    // Messages are dropped silently when there is no application or no log.
    if (TKelApp* app = KelApp(); app && app->Log)
        app->Log->LogMessage(type, text, QDateTime::currentDateTime(), period, caption);
}

void TKelActionList::RunAction(QObject* sender)
{
    bool canDo = true;
    bool isFailed = false;
    QString errorMsg = QStringLiteral("حدث خطأ أثناء التنفيذ");
    QString successText;
    if (TKelApp* app = KelApp(); app && app->Log)
        app->Log->ClearStatus();

    // A `TKelActButton` supplies both the action and the kind, and its kind overrides the action's
    // own. A plain `QAction` popup item is examined only when it is not already a `TKelAction`.
    TKelAction* action = qobject_cast<TKelAction*>(sender);
    TKelActionType kind = action ? action->ActType() : TKelActionType::act_Custom;
    if (auto* button = qobject_cast<TKelActButton*>(sender)) {
        action = button->CmdAction;
        kind = button->CmdType;
    } else if (auto* item = qobject_cast<QAction*>(sender); item && !action) {
        // A popup item carries its button.
        if (auto* button = item->data().value<TKelActButton*>()) {
            action = button->CmdAction;
            kind = button->CmdType;
        }
    }
    if (!action || !action->isEnabled())
        return; // a disabled command never runs, however it is asked for
    if (action->ConfirmNeed && !asksConfirmation(action->ConfirmMsg))
        return;

    // The command's own time: what the person spent in its dialogs is left out.
    const qint64 started = KelCommandClock();
    const qint64 answeringBefore = KelTimeInDialogs();
    // The before-handler can clear `canDo` and replace `errorMsg`. The command then does not run
    // and that message is logged.
    if (action->OnHanleBefore)
        action->OnHanleBefore(sender, canDo, errorMsg);
    const QString caption = action->text();
    if (canDo) {
        // Chosen before the handler runs: `DoneMsg` if set, otherwise the kind's default text
        // built from the caption.
        successText = action->DoneMsg.isEmpty() ? KelActionTypes::SuccessText(action->ActType(), caption) : action->DoneMsg;
        try {
            if (action->OnHandle)
                action->OnHandle(sender, isFailed, errorMsg);
            else
                runBuiltIn(kind, sender);
        } catch (const EKelAbort&) {
            return; // a refusal that has already spoken for itself
        } catch (const EKelError& error) {
            errorMsg = failureText(error.message());
            isFailed = true;
        }
        // An error the application left pending takes precedence over `isFailed`. It is logged and
        // then cleared, so the next command does not report it again.
        TKelApp* app = KelApp();
        if (app && !app->PendingError.isEmpty()) {
            log(LogError, app->PendingError, QString(), caption);
            app->PendingError.clear();
            successText.clear();
        } else if (isFailed) {
            log(LogError, errorMsg, QString(), caption);
            successText.clear();
        }
    } else {
        log(LogError, errorMsg, QString(), caption);
        successText.clear();
    }
    if (!successText.isEmpty())
        log(LogInformation, successText,
            elapsedSeconds(KelCommandClock() - started - (KelTimeInDialogs() - answeringBefore)), caption);
}

void TKelActionList::runBuiltIn(TKelActionType kind, QObject* sender)
{
    Q_UNUSED(sender);
    // This first switch handles the kinds that need no dataset. All the others do nothing unless a
    // dataset is bound and active.
    switch (kind) {
    case TKelActionType::AData_Filter:
        setFilterVisible(!m_filterVisible);
        return;
    case TKelActionType::AData_Refresh:
        RefreshData();
        return;
    case TKelActionType::ATree_ExpandAll:
        if (m_tree)
            m_tree->expandAll();
        return;
    case TKelActionType::ATree_ColapseAll:
        if (m_tree)
            m_tree->collapseAll();
        return;
    default:
        break;
    }
    if (!hasOpenDataSet())
        return;
    TKelSet& data = *m_dataset;
    switch (kind) {
    case TKelActionType::Anv_First:
        data.First();
        break;
    case TKelActionType::Anv_Prior:
        data.Prior();
        break;
    case TKelActionType::Anv_Next:
        data.Next();
        break;
    case TKelActionType::Anv_Last:
        data.Last();
        break;
    case TKelActionType::Aed_Add:
        data.Append();
        break;
    case TKelActionType::Aed_duplicate:
        Duplicate();
        break;
    case TKelActionType::Aed_Edit:
        data.Edit();
        break;
    case TKelActionType::Aed_Post:
        data.Post();
        break;
    case TKelActionType::Aed_Cancel:
        data.Cancel();
        break;
    case TKelActionType::Aed_Delete:
        if (asksConfirmation(DeleteQuestion))
            data.Delete();
        break;
    case TKelActionType::AData_PrintOpt:
        PrintMenu(buttonOf(kind), m_grid, QString(), QString(), screenClassName());
        break;
    case TKelActionType::AData_Excel:
        // Success is reported only for a file that was written.
        if (!ExcelExportGrid(m_grid, screen() ? screen()->Title : QString()))
            throw EKelAbort();
        break;
    default:
        break;
    }
}

TVyPmaster* TKelActionList::screen() const
{
    // Starts from `parentDraw` itself and walks up the parent chain to the first `TVyPmaster`.
    for (QWidget* widget = m_parentDraw; widget; widget = widget->parentWidget())
        if (auto* page = qobject_cast<TVyPmaster*>(widget))
            return page;
    return nullptr;
}

QString TKelActionList::screenClassName() const
{
    const QObject* page = screen() ? static_cast<const QObject*>(screen()) : m_parentDraw.data();
    return page ? QString::fromLatin1(page->metaObject()->className()) : QString();
}

QWidget* TKelActionList::buttonOf(TKelActionType kind) const
{
    for (TKelActButton* button : m_buttons)
        if (button->CmdType == kind)
            return button;
    // With no bar button of that kind, the parent widget is used as the anchor.
    return m_parentDraw;
}

// Copies the current row's values by field index, then inserts a row and writes them into it. The
// dataset is left in insert state and is not posted.
void TKelActionList::Duplicate()
{
    if (!hasOpenDataSet() || m_dataset->IsEmpty())
        return;
    QVariantList values;
    for (int field = 0; field < m_dataset->FieldCount(); ++field)
        values << m_dataset->Value(field);
    m_dataset->Insert();
    for (int field = 0; field < values.size(); ++field)
        m_dataset->SetValue(field, values.at(field));
}

void TKelActionList::RefreshData()
{
    if (!m_dataset)
        return;
    TKelSet& data = *m_dataset;
    // A pending edit or insert is posted before the close below.
    if (data.State() == TKelSetState::Edit || data.State() == TKelSetState::Insert)
        data.Post();
    // Remembers the current row's key value so the same row can be found again after re-opening.
    const QVariant bookmark = data.Active() && !data.IsEmpty() && data.HasField(data.KeyField) ? data.Value(data.KeyField)
                                                                                               : QVariant();
    // Example: with `sqlstr` "select * from t", where "a = :p" and order "b", the result is
    // "select kr.*, row_number() over () KelSeqOrdr from ( select * from ( select * from t) kelflt
    // where a = :p  order by b) kr".
    QString text = sqlstr;
    TKelSqlFragment where;
    if (m_filterPanel)
        where = m_filterPanel->BuildWhere();
    if (!where.text.isEmpty())
        text = QStringLiteral("select * from ( ") + text + QStringLiteral(") kelflt ") + QStringLiteral(" where ") + where.text;
    if (m_filterPanel) {
        const QString order = m_filterPanel->BuildOrder();
        if (!order.isEmpty())
            text += QStringLiteral("  order by ") + order;
    }
    if (HasSeqOrdr)
        text = QStringLiteral("select kr.*, row_number() over () KelSeqOrdr from ( ") + text + QStringLiteral(") kr");
    data.Close();
    // Removes the previous filter's bound values from the parameters, so a condition that was
    // cleared leaves no stale parameter behind.
    for (auto it = m_filterValues.begin(); it != m_filterValues.end(); ++it)
        data.Params.remove(it.key());
    m_filterValues = where.values;
    data.Params.insert(where.values);
    data.setSQL({text});
    data.Open();
    // The running number's column, first and once; the fields exist only now.
    const QString seqOrder = QString::fromLatin1(TKelSet::SeqOrderField);
    // The column is inserted unless the model already has it at position 0, so repeated refreshes
    // do not add it twice.
    if (HasSeqOrdr && m_grid && m_grid->kelModel() && m_grid->kelModel()->columnOf(seqOrder) != 0)
        m_grid->insertColumn(0, {seqOrder.toUpper(), SeqOrderTitle, 40, true});
    // With no key value, or when `Locate` fails to find it, the first row becomes current.
    if (!bookmark.isValid() || !data.Locate(data.KeyField, bookmark))
        data.First();
}

void TKelActionList::setFilterVisible(bool visible)
{
    if (visible == m_filterVisible)
        return;
    m_filterVisible = visible;
    // The panel is made on the first change, and only when a grid and a maker exist. Without them
    // the flag still flips.
    if (!m_filterPanel && m_grid && CreateFilterPanel)
        m_filterPanel = CreateFilterPanel(*this);
    if (m_filterPanel)
        m_filterPanel->ShowPanel(visible);
}

void TKelActionList::SortByColumn(int column)
{
    if (!m_grid || !m_grid->kelModel() || !m_dataset)
        return;
    const int field = m_grid->kelModel()->fieldOf(column);
    if (field < 0)
        return;
    // Example: a column marked `smUpEh` sorts descending and is marked `smDownEh`; any other
    // marker sorts ascending and is marked `smUpEh`.
    const bool descending = m_grid->SortMarker(column) == TSortMarker::smUpEh;
    const QString name = m_dataset->Field(field).name;
    const QString direction = descending ? QStringLiteral("DOWN") : QStringLiteral("UP");
    // The database sorts when the application has one; otherwise the dataset sorts itself, with
    // true meaning ascending.
    if (TKelApp* app = KelApp(); app && app->DB)
        app->DB->SortDataSet(m_dataset, name, direction);
    else
        m_dataset->SortBy(name, !descending);
    m_grid->SetSortMarker(column, descending ? TSortMarker::smDownEh : TSortMarker::smUpEh);
}

TKelAction* TKelActionList::actionForKey(const QKeySequence& key) const
{
    for (TKelAction* action : m_actions)
        if (!action->shortcut().isEmpty() && action->shortcut() == key)
            return action;
    return nullptr;
}

bool TKelActionList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_parentDraw) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        if (TKelAction* action = actionForKey(pressed)) {
            // Only the first match counts; an invisible one runs nothing.
            if (action->isVisible() && action->isEnabled())
                RunAction(action);
            // A matching key is consumed even when its action is hidden or disabled, so the widget
            // never sees it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
