/*
 * A main window that previews key presses. Installed as an application-wide event filter, it looks
 * at each key press sent to the focused control of its own window. KelFocusKindOf sorts that
 * control into a kind, KelFormKeyOutcome maps key and kind to an outcome, and handleKey carries it
 * out. The window also draws its tray icon at run time, builds the tray menu, and asks CloseQuery
 * before it closes.
 */
#include "framework/mainform/KelFormU.h"

#include "core/KelFontsU.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>

// A pure decision table. Up and Down move the focus, except in grids, cell editors and combos,
// which use the arrows themselves. Enter is swallowed on a button, moves to the next column in a
// grid and is passed on in a cell editor. Elsewhere Enter moves forward and Shift+Enter back; for
// example, Shift+Enter in a line edit gives FocusPrevious.
TKelKeyOutcome KelFormKeyOutcome(int key, Qt::KeyboardModifiers modifiers, TKelFocusKind focus)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (focus == TKelFocusKind::Grid || focus == TKelFocusKind::GridEditor || focus == TKelFocusKind::DataCombo)
            return TKelKeyOutcome::PassOn;
        return key == Qt::Key_Up ? TKelKeyOutcome::FocusPrevious : TKelKeyOutcome::FocusNext;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focus == TKelFocusKind::Button)
            return TKelKeyOutcome::Consume;
        if (focus == TKelFocusKind::Grid)
            return TKelKeyOutcome::GridNextColumn;
        if (focus == TKelFocusKind::GridEditor)
            return TKelKeyOutcome::PassOn; // the grid commits the cell and takes the focus back
        return modifiers.testFlag(Qt::ShiftModifier) ? TKelKeyOutcome::FocusPrevious : TKelKeyOutcome::FocusNext;
    default:
        return TKelKeyOutcome::PassOn;
    }
}

// Order matters: a combo used as a cell editor on a grid's viewport is found by the ancestor walk
// first, so it counts as GridEditor, not DataCombo. A null widget matches nothing and gives Other.
TKelFocusKind KelFocusKindOf(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget))
        return TKelFocusKind::Button;
    if (qobject_cast<const QAbstractItemView*>(widget))
        return TKelFocusKind::Grid;
    // A cell editor lives on its grid's viewport; moving the focus away
    // from it would leave the row in edit state, never written.
    for (const QWidget* parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(parent))
            return TKelFocusKind::GridEditor;
    if (qobject_cast<const QComboBox*>(widget))
        return TKelFocusKind::DataCombo;
    return TKelFocusKind::Other;
}

namespace {
// The grid's current column becomes the next one in the order shown, the
// first after the last.
void moveToNextColumn(QTableView* grid)
{
    const QModelIndex current = grid->currentIndex();
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    if (!current.isValid() || columns == 0)
        return;
    QHeaderView* header = grid->horizontalHeader();
    // Steps in visual order, wrapping at the end. Example with 4 columns: current logical column 2
    // shown at visual 3 gives (3+1)%4 = 0, and the logical column shown first becomes current.
    const int next = header->logicalIndex((header->visualIndex(current.column()) + 1) % columns);
    grid->setCurrentIndex(current.siblingAtColumn(next));
}
} // namespace

TKelForm::TKelForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TKelForm"));
    setLayoutDirection(Qt::RightToLeft);
    setFont(KelFont(QStringLiteral("Tahoma"), 8));
    // The menu is built even without a tray; it then simply has no icon to open it.
    buildTrayMenu();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // Tray stays null when the desktop has no tray, which is why SetTrayTip tests it.
        Tray = new QSystemTrayIcon(TrayIcon(Qt::darkGreen), this);
        Tray->setContextMenu(TrayPopupMenu);
        connect(Tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A plain click opens the menu at the cursor; setContextMenu above covers the context
            // click.
            if (reason == QSystemTrayIcon::Trigger)
                TrayPopupMenu->popup(QCursor::pos());
        });
        Tray->show();
    }
    // Key preview: the form sees the keys of its controls first.
    qApp->installEventFilter(this);
}

TKelForm::~TKelForm()
{
    qApp->removeEventFilter(this);
}

QIcon TKelForm::MessageIcon(int kind)
{
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation,
                                                   QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxQuestion};
    // The range check guards the four-entry table.
    if (kind < 0 || kind > 3)
        return QIcon();
    return QApplication::style()->standardIcon(icons[kind]);
}

QIcon TKelForm::TrayIcon(const QColor& color)
{
    // A 32 by 32 transparent pixmap holding a rounded rectangle filled with the given colour and
    // edged in white.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRoundedRect(QRectF(3, 5, 26, 22), 4, 4);
    return QIcon(pixmap);
}

void TKelForm::SetTrayTip(const QString& tip)
{
    if (Tray)
        Tray->setToolTip(tip);
}

void TKelForm::buildTrayMenu()
{
    TrayPopupMenu = new QMenu(this);
    TrayPopupMenu->setObjectName(QStringLiteral("TrayPopupMenu"));
    TrayPopupMenu->addAction(QStringLiteral("إظهار النافذة الرئيسية"), this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    TrayPopupMenu->addAction(QStringLiteral("تصغير النافذة الرئيسية"), this, &QWidget::showMinimized);
    TrayPopupMenu->addSeparator();
    TrayPopupMenu->addAction(QStringLiteral("إغلاق البرنامج"), this, &TKelForm::CloseProgram);
    TrayPopupMenu->addSeparator();
    TrayPopupMenu->addAction(QStringLiteral("حول البرنامج"), this, &TKelForm::AboutRequested);
}

void TKelForm::CloseProgram()
{
    // close() returns false when closeEvent ignored the event, so the program quits only when
    // CloseQuery let the form close.
    if (close())
        QCoreApplication::quit();
}

void TKelForm::closeEvent(QCloseEvent* event)
{
    // With no CloseQuery set, the form closes normally.
    if (CloseQuery && !CloseQuery()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TKelForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Only the focused control's own press: a key it ignores travels on
        // to its parents and must not move the focus a second time.
        if (widget == QApplication::focusWidget() && widget->window() == this && handleKey(widget, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TKelForm::handleKey(QWidget* focus, QKeyEvent* key)
{
    switch (KelFormKeyOutcome(key->key(), key->modifiers(), KelFocusKindOf(focus))) {
    case TKelKeyOutcome::PassOn:
        return false;
    case TKelKeyOutcome::Consume:
        return true;
    case TKelKeyOutcome::FocusNext:
        focusNextChild();
        return true;
    case TKelKeyOutcome::FocusPrevious:
        focusPreviousChild();
        return true;
    case TKelKeyOutcome::GridNextColumn:
        if (auto* grid = qobject_cast<QTableView*>(focus))
            moveToNextColumn(grid);
        // Returning false lets the same key press still reach the grid after the column moves. A
        // Grid that is not a QTableView gets no column move.
        return false;
    }
    return false;
}
