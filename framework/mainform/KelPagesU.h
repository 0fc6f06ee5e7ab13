#pragma once
// The menus and the open screens of the main window.  Menu groups, screen
// entries and command entries are registered at start-up; each is built only
// when the current user holds its key (a group's caption, a screen's class
// name, the empty key of commands), as a popup menu under a link label of
// the menu bar and as a node of the side tree.  Opening an entry creates its
// screen in a new tab, or brings an open one forward.
#include "framework/tree/KelMenuTreeU.h"
#include "framework/screens/VyPmasterU.h"

#include <QAction>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

class QMenu;
class TKelURLLabel;
class TVyFlowBar;
class TVyPMstrF;
class TVyPages;

// A screen class known by name: what OpenScreen creates.
struct TKelScreenClass {
    QString Name;
    std::function<TVyPmaster*()> Create;
};

template <typename Screen>
TKelScreenClass KelScreenClass()
{
    return {QString::fromLatin1(Screen::staticMetaObject.className()), [] { return new Screen; }};
}

// What the privilege check said of a registered entry.
struct TKelRegResult {
    bool Allowed = false;
};

class TVyMenuItem : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;
    QString ScreenClass;
    QString ScreenParam;
    int MaxCount = 0;
    int OpenKind = 0;
};

// One open page.
struct VyPageRec {
    QPointer<TVyPmaster> Frame;
    quint8 Kind = 2; // a screen in a tab
    QPointer<QWidget> Container;
    QString ScreenClass;
};

using TKelCommand = std::function<void(QObject* target)>;

// Where a group's menu opens: just under the group, lined up with its
// reading start (global coordinates).
QPoint KelMenuCorner(const QWidget& group, const QSize& menu);

class TKelPages : public QObject {
    Q_OBJECT
public:
    explicit TKelPages(QObject* owner = nullptr);

    TVyPMstrF* MainFrame = nullptr;
    TVyFlowBar* MenuBar = nullptr;
    TVyPages* PageControl = nullptr;
    TKelTree* MenuTree = nullptr;
    QList<VyPageRec> OpenPages;
    VyPageRec Current;
    int OpenCount = 0;
    // Screens created in this process; the number in every frame's name.
    static int CreatedScreens();


    void Attach(TVyPMstrF* mainFrame, TVyFlowBar* menuBar, TVyPages* pageControl);
    void Finish();

    void AddMenuGroup(TKelRegResult& result, const QString& caption);
    void AddScreenItem(TKelRegResult& result, const QString& caption, const QString& param, int maxCount,
                       const TKelScreenClass& screen);
    void AddCommandItem(TKelRegResult& result, const QString& caption, TKelCommand handler, QObject* target);
    void RegisterScreen(const TKelScreenClass& screen);

    // What the person is told when a screen class was never registered; the
    // error file keeps "Class %s not found" with the class's name.
    static const QString MissingScreen;
    // Throws EKelError(MissingScreen) for a class never registered.
    TVyPmaster* OpenScreen(const QString& className, const QString& param, int maxCount, int openKind);
    TVyPmaster* OpenScreenInTab(const QString& className, const QString& param, int maxCount)
    {
        return OpenScreen(className, param, maxCount, 0);
    }

    // The page control's close question for its active tab.
    void ClosePage(QObject* sender, bool& allowClose);
    void PageChanged();
    // Stops at the first screen that refuses to close.
    void CloseAllPages();
    // Asked before the program ends: every open screen writes its pending
    // edits; false (that screen brought forward) when one refuses.
    bool CanCloseAll();
    void ToggleTree();

    // The menu bar's group labels and their menus, in creation order.
    const QList<TKelURLLabel*>& GroupLabels() const { return m_labels; }
    QMenu* GroupMenu(int index) const { return m_menus.value(index); }

private:
    bool allowed(const QString& key) const;
    void addTreeNode(const TVyRec& rec, bool isGroup);

    QHash<QString, TKelScreenClass> m_classes;
    QList<TKelURLLabel*> m_labels;
    QList<QMenu*> m_menus;
    QStandardItem* m_groupNode = nullptr;
};
