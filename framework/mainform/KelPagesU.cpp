/*
 * Holds the registered screen classes by name, the menus and tree nodes built when entries are
 * registered, and the list of open pages. Attach must run first: it takes the frame, bar and page
 * control, hooks the tab signals and starts the tree's update, which Finish ends. Entries go under
 * the most recent group's menu and tree node, so a group is registered before its items.
 * OpenScreen creates a screen in a new tab or brings an open one forward, while ClosePage and
 * PageChanged keep OpenPages and Current in step with the tabs.
 */
#include "framework/mainform/KelPagesU.h"

#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/controls/KelUrlLblU.h"
#include "framework/mainform/VyPMstrU.h"

#include <QMenu>
#include <QVBoxLayout>

const QString TKelPages::MissingScreen = QStringLiteral("الشاشة المطلوبة غير متوفرة");

namespace {
// A counter shared by every TKelPages in the process; it only grows and numbers each created
// frame's name.
int g_createdScreens = 0;
// OpenInTab is stored with screen entries, OpensNothing with group and command nodes.
const quint8 OpenInTab = 0;
const quint8 OpensNothing = 8;
}

QPoint KelMenuCorner(const QWidget& group, const QSize& menu)
{
    // Under the group, from its reading start: the right edge in a
    // right-to-left window, so the menu opens inside the window.
    const int left = group.isRightToLeft() ? group.width() - menu.width() : 0;
    return group.mapToGlobal(QPoint(left, group.height()));
}

TKelPages::TKelPages(QObject* owner) : QObject(owner) {}

int TKelPages::CreatedScreens()
{
    return g_createdScreens;
}

void TKelPages::Attach(TVyPMstrF* mainFrame, TVyFlowBar* menuBar, TVyPages* pageControl)
{
    MainFrame = mainFrame;
    MenuBar = menuBar;
    PageControl = pageControl;
    // Until the first group is added, items are placed at the tree's top level.
    m_groupNode = nullptr;
    PageControl->OnClose = [this](QObject* sender, bool& allowClose) { ClosePage(sender, allowClose); };
    connect(PageControl, &QTabWidget::currentChanged, this, &TKelPages::PageChanged);
    MenuTree = new TKelTree(MainFrame);
    MenuTree->setObjectName(QStringLiteral("MenuTree"));
    MenuTree->hide();
    MainFrame->DockRight(MenuTree);
    // A tree node opens its screen through the same OpenScreen call as a menu item, using the
    // record stored in the node.
    connect(MenuTree, &TKelTree::NodeOpened, this, [this](const TVyRec& rec) {
        OpenScreen(rec.ScreenClass, rec.ScreenParam, rec.MaxCount, rec.OpenKind);
    });
    // Clear drops any nodes from an earlier Attach; the update stays open until Finish.
    MenuTree->BeginUpdate();
    MenuTree->Clear();
}

void TKelPages::Finish()
{
    if (MenuTree)
        MenuTree->EndUpdate();
}

bool TKelPages::allowed(const QString& key) const
{
    const TKelUser* user = KelCurrentUser();
    // With no current user, nothing is allowed and no entry is built.
    return user && user->HasPrivilege(key);
}

void TKelPages::AddMenuGroup(TKelRegResult& result, const QString& caption)
{
    result.Allowed = allowed(caption);
    if (!result.Allowed)
        return;
    addTreeNode({caption, 0, QString(), QString(), OpensNothing}, true);
    if (!MenuBar)
        return;
    auto* label = new TKelURLLabel(QStringLiteral("  ") + caption + QStringLiteral("  "), MenuBar);
    // Labels are numbered from 1 in creation order.
    label->setObjectName(QStringLiteral("VyGroup%1").arg(m_labels.size() + 1));
    label->LinkFont.setPointSize(10);
    label->PassiveFont.setPointSize(10);
    label->setLabelType(TLabelType::Passive);
    label->setLabelType(TLabelType::Auto);
    auto* menu = new QMenu(label);
    menu->setLayoutDirection(Qt::RightToLeft);
    // A left click opens the menu under the label; a context click opens it at the pointer. The
    // menu is the label's child, so it goes with the label.
    connect(label, &TKelURLLabel::clicked, menu, [label, menu] { menu->popup(KelMenuCorner(*label, menu->sizeHint())); });
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(label, &QWidget::customContextMenuRequested, menu,
            [label, menu](const QPoint& at) { menu->popup(label->mapToGlobal(at)); });
    MenuBar->AddControl(label);
    m_labels.append(label);
    m_menus.append(menu);
}

void TKelPages::AddScreenItem(TKelRegResult& result, const QString& caption, const QString& param, int maxCount,
                              const TKelScreenClass& screen)
{
    // A screen is checked by its class name.
    result.Allowed = allowed(screen.Name);
    if (!result.Allowed)
        return;
    // The class is registered only when allowed, so opening a refused class later throws
    // MissingScreen.
    RegisterScreen(screen);
    addTreeNode({caption, maxCount, screen.Name, param, OpenInTab}, false);
    // Before any group menu exists the entry lives only in the tree.
    if (m_menus.isEmpty())
        return;
    auto* item = new TVyMenuItem(caption, m_menus.constLast());
    // The object name joins the class name and the parameter, so one class with two parameters
    // gives two names.
    item->setObjectName(QStringLiteral("PM_") + screen.Name + param);
    item->ScreenClass = screen.Name;
    item->ScreenParam = param;
    item->MaxCount = maxCount;
    item->OpenKind = OpenInTab;
    connect(item, &QAction::triggered, this,
            [this, item] { OpenScreen(item->ScreenClass, item->ScreenParam, item->MaxCount, item->OpenKind); });
    m_menus.constLast()->addAction(item);
}

void TKelPages::AddCommandItem(TKelRegResult& result, const QString& caption, TKelCommand handler, QObject* target)
{
    // Every command is checked against the same empty key.
    result.Allowed = allowed(QString());
    if (!result.Allowed)
        return;
    addTreeNode({caption, 0, QString(), QString(), OpensNothing}, false);
    if (m_menus.isEmpty())
        return;
    auto* item = new TVyMenuItem(caption, m_menus.constLast());
    // The QPointer makes the handler get null if the target has been destroyed since registration.
    QPointer<QObject> guarded(target);
    connect(item, &QAction::triggered, this, [handler, guarded] { handler(guarded.data()); });
    m_menus.constLast()->addAction(item);
}

void TKelPages::RegisterScreen(const TKelScreenClass& screen)
{
    // A second class with the same name replaces the first.
    m_classes.insert(screen.Name, screen);
}

void TKelPages::addTreeNode(const TVyRec& rec, bool isGroup)
{
    if (!MenuTree)
        return;
    // A group goes at the top level; other entries go under the latest group node.
    QStandardItem* node = MenuTree->AddNode(isGroup ? nullptr : m_groupNode, rec);
    if (isGroup)
        m_groupNode = node;
}

TVyPmaster* TKelPages::OpenScreen(const QString& className, const QString& param, int maxCount, int openKind)
{
    Q_UNUSED(openKind); // every screen opens in a tab
    int count = 0;
    const VyPageRec* last = nullptr;
    for (const VyPageRec& rec : std::as_const(OpenPages))
        if (rec.ScreenClass == className) {
            ++count;
            last = &rec;
        }
    // Example: maxCount 1 with one page open brings that page forward; maxCount 2 with one open
    // creates a second. With none open, a new screen is created whatever maxCount is.
    if (last && count >= maxCount) {
        PageControl->setCurrentWidget(last->Container);
        return last->Frame;
    }
    const auto screen = m_classes.constFind(className);
    if (screen == m_classes.cend()) {
        // An unknown class is logged and thrown before any counter changes.
        if (TKelApp* app = KelApp(); app && app->Log)
            app->Log->RecordError(QStringLiteral("Class %1 not found").arg(className));
        throw EKelError(MissingScreen);
    }

    // OpenCount counts this manager's screens; the shared counter gives the number in the frame's
    // name.
    ++OpenCount;
    const int number = ++g_createdScreens;
    TVyPmaster* frame = screen->Create();
    frame->setObjectName(QStringLiteral("Frm") + className + QString::number(number));
    frame->InitScreen();

    auto* tab = new TVyTab(PageControl);
    tab->setObjectName(QStringLiteral("VyPAG") + frame->objectName());
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(frame);
    // The screen is prepared before its tab is added, so a Title set in PrepareScreen is the tab's
    // caption.
    if (param.isEmpty())
        frame->PrepareScreen();
    else
        frame->PrepareScreenWith(param);
    PageControl->addTab(tab, frame->Title);
    PageControl->setCurrentIndex(PageControl->count() - 1);
    frame->Tab = tab;
    Current = {frame, 2, tab, className};
    // The page is recorded before OpenData runs, so a screen that opens its data already counts as
    // open.
    OpenPages.append(Current);
    frame->ShowTitle();
    if (param.isEmpty())
        frame->OpenData();
    else
        frame->OpenDataWith(param);
    return frame;
}

void TKelPages::ClosePage(QObject* sender, bool& allowClose)
{
    // Only the active tab is handled; if no record matches it, allowClose keeps the caller's
    // value.
    QWidget* active = PageControl->currentWidget();
    int found = -1;
    for (int index = 0; index < OpenPages.size(); ++index) {
        const VyPageRec& rec = OpenPages.at(index);
        if (rec.Container == active && rec.Frame) {
            rec.Frame->CanClosePage(sender, allowClose);
            found = index;
        }
    }
    if (allowClose && found >= 0)
        OpenPages.removeAt(found);
    if (active)
        active->setFocus();
}

void TKelPages::PageChanged()
{
    const QWidget* active = PageControl ? PageControl->currentWidget() : nullptr;
    if (!active)
        return;
    for (const VyPageRec& rec : std::as_const(OpenPages))
        if (rec.Frame && QStringLiteral("VyPAG") + rec.Frame->objectName() == active->objectName()) {
            rec.Frame->PageActivated(QString());
            Current = rec;
        }
}

void TKelPages::CloseAllPages()
{
    // Runs at most as many rounds as there are tabs and stops as soon as a close leaves the count
    // unchanged.
    for (int times = PageControl->count(); times > 0; --times) {
        const int before = PageControl->count();
        PageControl->CloseActivePage();
        if (PageControl->count() == before)
            return;
    }
}

bool TKelPages::CanCloseAll()
{
    for (const VyPageRec& rec : std::as_const(OpenPages)) {
        if (!rec.Frame)
            continue;
        bool allowClose = true;
        // Screens before the refusing one have already been asked and may have written their
        // edits; this manager is the sender.
        rec.Frame->CanClosePage(this, allowClose);
        if (!allowClose) {
            if (PageControl && rec.Container)
                PageControl->setCurrentWidget(rec.Container);
            return false;
        }
    }
    return true;
}

void TKelPages::ToggleTree()
{
    if (MenuTree)
        MenuTree->setVisible(!MenuTree->isVisible());
}
