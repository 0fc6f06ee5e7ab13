#pragma once
// The main form: right to left, with the tray icon and its menu when the
// desktop has a tray, and the keyboard conventions of every screen: Enter
// and the arrows move the focus from control to control.
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QMenu;
class QSystemTrayIcon;

// GridEditor: the editor of a grid cell, which the grid itself steers.
enum class TKelFocusKind { Other, Button, Grid, GridEditor, DataCombo };
enum class TKelKeyOutcome { PassOn, Consume, FocusNext, FocusPrevious, GridNextColumn };

// What a key pressed on a control of the main form does.
TKelKeyOutcome KelFormKeyOutcome(int key, Qt::KeyboardModifiers modifiers, TKelFocusKind focus);
TKelFocusKind KelFocusKindOf(const QWidget* widget);

class TKelForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TKelForm(QWidget* parent = nullptr);
    ~TKelForm() override;

    // The icon of a message kind: 0 error, 1 information, 2 warning,
    // 3 question; a null icon for any other.
    static QIcon MessageIcon(int kind);
    static QIcon TrayIcon(const QColor& color);

    QMenu* TrayPopupMenu = nullptr;
    // Only when the desktop has a tray.
    QSystemTrayIcon* Tray = nullptr;

    void SetTrayTip(const QString& tip);
    // Asked before the form closes (and with it the program); false keeps it open.
    std::function<bool()> CloseQuery;
    // Ends the program unless CloseQuery keeps the form open.
    void CloseProgram();

Q_SIGNALS:
    void AboutRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTrayMenu();
    bool handleKey(QWidget* focus, QKeyEvent* key);
};
