// The action list's tool bar: buttons generated from the actions, a popup
// item mirroring each button, the record boxes, and button states that
// follow the dataset.
#include "framework/actions/KelactionsU.h"

#include "core/KelSetU.h"
#include "framework/actions/KelBtnU.h"
#include "framework/controls/KelStandardU.h"

#include <QBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>


namespace {
// What a button with a menu needs beside its caption for the menu's arrow.
constexpr int MenuArrowWidth = 16;

// Left and right edges give a bar that stands upright.
bool standing(Qt::Edge edge)
{
    return edge == Qt::LeftEdge || edge == Qt::RightEdge;
}
} // namespace

void TKelActionList::BuildBar()
{
    if (m_actions.isEmpty() || !m_parentDraw)
        return;
    // The bar widget is made once and kept; rebuilding replaces only its contents, so the
    // context-menu connection is made only once.
    if (!m_bar) {
        m_bar = new QWidget(m_parentDraw);
        m_bar->setContextMenuPolicy(Qt::CustomContextMenu);
        // A right click anywhere on the bar opens the popup that mirrors its buttons.
        connect(m_bar, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { m_popup->popup(m_bar->mapToGlobal(at)); });
    }
    // Clearing the old layout, every direct child widget (buttons, labels and record boxes), the
    // button list and the popup lets BuildBar run again without duplicating anything.
    delete m_bar->layout();
    qDeleteAll(m_bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    m_buttons.clear();
    m_popup->clear();
    m_bar->setLayoutDirection(Qt::RightToLeft);
    // A bar across the screen flows right to left and wraps onto further
    // rows when its screen is too narrow for one; a standing bar stacks.
    QLayout* layout = nullptr;
    if (standing(KelActionBar.ToolAlign)) {
        layout = new QBoxLayout(QBoxLayout::TopToBottom, m_bar);
        layout->setContentsMargins(2, 2, 2, 2);
        m_bar->setFixedWidth(KelActionBar.ToolWidth);
    } else {
        layout = new TKelFlowLayout(m_bar);
        m_bar->setMinimumHeight(KelActionBar.ToolHeight);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Height-for-width lets the parent give the bar more height when the flow layout wraps
        // onto further rows.
        policy.setHeightForWidth(true);
        m_bar->setSizePolicy(policy);
    }
    layout->setSpacing(2);

    for (TKelAction* action : std::as_const(m_actions)) {
        if (!action->isVisible())
            continue;
        // Only actions in the standard category get buttons; the others stay reachable through
        // their shortcuts.
        if (action->Category != QLatin1String(TKelAction::StandardCategory))
            continue; // runs by its shortcut only
        switch (action->ActType()) {
        // A combined kind expands into several buttons that share one action, each with its own
        // CmdType; navigation puts the record boxes between Prior and Next.
        case TKelActionType::Anv_nav:
            addButton(TKelActionType::Anv_First, action);
            addButton(TKelActionType::Anv_Prior, action);
            addRecordBoxes();
            addButton(TKelActionType::Anv_Next, action);
            addButton(TKelActionType::Anv_Last, action);
            break;
        case TKelActionType::AEdit_EDit:
            addSpacer(QStringLiteral(" "));
            for (TKelActionType kind : {TKelActionType::Aed_Add, TKelActionType::Aed_Edit, TKelActionType::Aed_Post,
                                        TKelActionType::Aed_Cancel, TKelActionType::Aed_Delete})
                addButton(kind, action);
            break;
        case TKelActionType::ATree_Trees:
            addSpacer(QStringLiteral(" "));
            addButton(TKelActionType::ATree_ExpandAll, action);
            addButton(TKelActionType::ATree_ColapseAll, action);
            break;
        case TKelActionType::act_seprator:
            addSpacer(QStringLiteral(" "));
            break;
        default:
            addButton(action->ActType(), action);
        }
    }
    // Only the standing box layout gets a stretch, which packs the buttons at its top.
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        box->addStretch(1);
    // New buttons take their enabled state from the dataset straight away; the edit rules run
    // second, so for Aed_duplicate they have the last word.
    UpdateNavState();
    UpdateEditState();
}

void TKelActionList::addButton(TKelActionType kind, TKelAction* action)
{
    auto* button = new TKelActButton(kind, action, m_bar);
    // Width: the bar's width when standing, else the action's BtnWidth, else 23×22.
    if (standing(KelActionBar.ToolAlign))
        button->setFixedWidth(KelActionBar.ToolWidth);
    else if (action->BtnWidth != 0)
        button->setFixedWidth(action->BtnWidth);
    else
        button->setFixedSize(23, 22);
    const QString caption = action->text().isEmpty() ? KelActionTypes::DefaultCaption(kind) : action->text();
    if (action->BtnShowCaption) {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(false); // a command in words looks like a button, not a label
    }
    // QAction's tooltip defaults to its text, so a tooltip equal to the text counts as unset and
    // the kind's default hint is used.
    QString hint = action->toolTip().isEmpty() || action->toolTip() == action->text() ? KelActionTypes::DefaultHint(kind)
                                                                                      : action->toolTip();
    if (KelActionBar.ShowShortCut)
        hint = QStringLiteral("%1 (%2)").arg(hint, action->shortcut().toString(QKeySequence::NativeText));
    button->setToolTip(hint);
    if (KelActionBar.BtnShowImage) {
        // An action without a picture of its own takes its kind's default, except custom commands,
        // which keep none.
        const TKelActionImage image = action->Imageid == TKelActionImage::btn_nores && kind != TKelActionType::act_Custom
            ? KelActionTypes::DefaultImage(kind)
            : action->Imageid;
        button->setIcon(KelActionImages::Picture(image)); // none found: a button without picture
        button->setIconSize(QSize(16, 16));
    }
    if (action->BtnMenu) {
        button->setMenu(action->BtnMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        // The menu arrow needs 16 pixels beyond BtnWidth; a standing bar keeps its fixed width.
        if (action->BtnWidth != 0 && !standing(KelActionBar.ToolAlign))
            button->setFixedWidth(action->BtnWidth + MenuArrowWidth);
    }
    // Only Prior and Next repeat while held.
    button->setRepeating(kind == TKelActionType::Anv_Prior || kind == TKelActionType::Anv_Next);
    connect(button, &QToolButton::clicked, this, [this, button] { RunAction(button); });
    // A disabled action greys its button; the state-driven buttons then take their state again.
    connect(action, &QAction::changed, button, [this, button] {
        button->setEnabled(button->CmdAction->isEnabled());
        UpdateNavState();
        UpdateEditState();
    });
    m_bar->layout()->addWidget(button);
    m_buttons.append(button);

    // Each button gets a popup item with the same picture, caption and hint, and the item's data
    // holds the button it mirrors.
    QAction* item = m_popup->addAction(button->icon(), caption);
    item->setToolTip(hint);
    item->setData(QVariant::fromValue(button));
    connect(item, &QAction::triggered, this, [this, item] { RunAction(item); });
}

void TKelActionList::addSpacer(const QString& text)
{
    m_bar->layout()->addWidget(new QLabel(text, m_bar));
}

void TKelActionList::addRecordBoxes()
{
    // The record-number box starts at 1 and shows the current record; the count box is disabled so
    // it only displays.
    m_recNo = new QLineEdit(QStringLiteral("1"), m_bar);
    m_recNo->setFixedWidth(50);
    m_recCount = new QLineEdit(QStringLiteral("1"), m_bar);
    m_recCount->setFixedWidth(50);
    m_recCount->setEnabled(false);
    m_recCount->setBackgroundRole(QPalette::Button);
    // Pressing Enter also ends editing, so one entry can reach GotoRecNo through both signals.
    connect(m_recNo, &QLineEdit::returnPressed, this, &TKelActionList::GotoRecNo);
    connect(m_recNo, &QLineEdit::editingFinished, this, &TKelActionList::GotoRecNo);
    m_bar->layout()->addWidget(m_recNo);
    m_bar->layout()->addWidget(new QLabel(QStringLiteral(" من  "), m_bar));
    m_bar->layout()->addWidget(m_recCount);
}

void TKelActionList::GotoRecNo()
{
    if (!m_recNo || !hasOpenDataSet())
        return;
    bool isNumber = false;
    // Text that is not a whole number is ignored and stays in the box until the next state update.
    const int recNo = m_recNo->text().trimmed().toInt(&isNumber);
    if (!isNumber)
        return;
    // A number outside 1 to RecordCount puts the current record number back: with 10 records,
    // typing 12 shows the current number again.
    if (recNo >= 1 && recNo <= m_dataset->RecordCount())
        m_dataset->SetRecNo(recNo);
    else
        m_recNo->setText(QString::number(m_dataset->RecNo()));
}

void TKelActionList::EnableButton(TKelActionType kind, bool on)
{
    // The search runs from the last button back and stops at the first match, so only the most
    // recently added button of the kind is changed.
    for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it) {
        if ((*it)->CmdType == kind) {
            (*it)->setEnabled(on && (*it)->CmdAction->isEnabled());
            return;
        }
    }
}

void TKelActionList::UpdateNavState()
{
    const bool on = Enabled && hasOpenDataSet();
    // With record 1 of 5, bof is true and eof false, so First and Prior are off and Next and Last
    // on; without an open dataset both are true.
    const bool bof = !on || m_dataset->RecNo() <= 1;
    const bool eof = !on || m_dataset->RecNo() >= m_dataset->RecordCount();
    const bool filled = on && !m_dataset->IsEmpty();
    EnableButton(TKelActionType::Anv_First, on && !bof);
    EnableButton(TKelActionType::Anv_Prior, on && !bof);
    EnableButton(TKelActionType::Anv_Next, on && !eof);
    EnableButton(TKelActionType::Anv_Last, on && !eof);
    EnableButton(TKelActionType::Aed_duplicate, filled);
    EnableButton(TKelActionType::Aed_Delete, filled);
    // The record box shows the current number, or an empty text when there is no dataset.
    if (m_recNo) {
        m_recNo->setEnabled(filled);
        m_recNo->setText(m_dataset ? QString::number(m_dataset->RecNo()) : QString());
    }
    if (m_recCount && m_dataset)
        m_recCount->setText(QString::number(m_dataset->RecordCount()));
}

void TKelActionList::UpdateEditState()
{
    const bool modifiable = Enabled && hasOpenDataSet();
    // Editing means the dataset is in Edit or Insert state.
    const bool editing = modifiable
        && (m_dataset->State() == TKelSetState::Edit || m_dataset->State() == TKelSetState::Insert);
    // Add, duplicate and Edit are enabled only outside editing; Post and Cancel only during it.
    for (TKelActionType kind : {TKelActionType::Aed_Add, TKelActionType::Aed_duplicate, TKelActionType::Aed_Edit})
        EnableButton(kind, modifiable && !editing);
    for (TKelActionType kind : {TKelActionType::Aed_Post, TKelActionType::Aed_Cancel})
        EnableButton(kind, modifiable && editing);
}
