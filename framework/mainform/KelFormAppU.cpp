/*
 * Windowed start-up steps for the application object. SetUpMainForm creates the main form, unless
 * the process has no QApplication. CreateMainFrame and ShowMainForm then return early without a
 * form, and AttachPages returns early without a frame. AttachPages hands the frame, menu bar and
 * page control to the page manager and registers the framework's own menu. FinishPages closes the
 * menu tree's update. The log is given a view that sends message boxes to TVyMsg and notices to a
 * popup the view owns.
 */
#include "framework/mainform/KelFormAppU.h"

#include "core/kelDbU.h"
#include "db/KelServiceU.h"
#include "framework/mainform/KelChPassU.h"
#include "framework/mainform/KelFormU.h"
#include "framework/mainform/KelPagesU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/mainform/VyAboutU.h"
#include "framework/report/KelTailEditU.h"
#include "framework/controls/VyMsgU.h"
#include "framework/mainform/VyPMstrU.h"
#include "framework/controls/VyPopInform.h"
#include "framework/filter/VyFltrActnU.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

// The popup is created with the view and owned by it for the view's lifetime.
TKelFormLogView::TKelFormLogView() : m_popup(std::make_unique<TFVyPopInform>()) {}

TKelFormLogView::~TKelFormLogView() = default;

void TKelFormLogView::ShowMessageBox(const QString& caption, const QString& text, int icon)
{
    TVyMsg::ShowMessageBox(caption, text, icon);
}

void TKelFormLogView::ShowNotice(const QString& caption, const QString& text, int closeMode, int waitMs, int icon)
{
    m_popup->ShowNotice(caption, text, closeMode, waitMs, icon);
}

TKelFormApp::TKelFormApp(QObject* owner) : TKelApp(owner), Pages(std::make_unique<TKelPages>())
{
    // The filter panel maker is set through a static call, so it serves every action list in the
    // process.
    TKelActionList::setFilterPanelMaker(KelMakeFilterPanel);
}

TKelFormApp::~TKelFormApp()
{
    // The pages follow the page control's signals: they go before the form.
    Pages.reset();
    // The log forgets the view here because m_logView is destroyed with the members, after this
    // body runs.
    Log->SetView(nullptr);
}

void TKelFormApp::SetUpMainForm()
{
    // Administrator commands run without a display and need no window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // m_form owns the form; MainForm is only a copy of the pointer for the rest of the program.
    m_form = std::make_unique<TKelForm>();
    MainForm = m_form.get();
    MainForm->setWindowTitle(AppData.ProgName());
    MainForm->SetTrayTip(AppData.ProgName());
    // Closing the program writes what the open screens still hold.
    MainForm->CloseQuery = [this] { return !Pages || Pages->CanCloseAll(); };
    m_logView = std::make_unique<TKelFormLogView>();
    // The log gets this view only when a window exists.
    Log->SetView(m_logView.get());
}

void TKelFormApp::CreateMainFrame()
{
    if (!MainForm)
        return;
    // setCentralWidget gives the form ownership of the frame, which is also parented to it.
    MainFrame = new TVyPMstrF(MainForm);
    MainForm->setCentralWidget(MainFrame);
    MainPages = MainFrame->VyMainPages;
    MenuBar = MainFrame->VyMenus;
    Log->AttachPanes(MainFrame->VyMessage, MainFrame->VyTime);
    MainFrame->VyCompany->setText(Dest.DestAdress);
    MainFrame->VyConnection->setText(
        TVyPMstrF::ConnectionText(UserName, TKelServiceAddress::displayName(DB->ConnService)));
}

void TKelFormApp::AttachPages()
{
    if (!MainFrame)
        return;
    // Attach must come before registration: it creates and clears the menu tree and starts its
    // update, which FinishPages ends.
    Pages->Attach(MainFrame, MenuBar, MainFrame->VyMainPages);
    RegisterFrameworkMenu();
}

void TKelFormApp::FinishPages()
{
    Pages->Finish();
}

void TKelFormApp::RegisterFrameworkMenu()
{
    // Each entry is checked by its own key, whether or not its group was shown.
    TKelRegResult result;
    // An administrator screen whose class has no maker is left out of the menu.
    auto screen = [&](const QString& caption, const QString& param, const TKelScreenClass& screenClass) {
        if (screenClass.Create)
            Pages->AddScreenItem(result, caption, param, 1, screenClass);
    };
    // UserAdmin stays true only while the framework's entries are registered and is reset at the
    // end.
    AppData.UserAdmin = true;
    Pages->AddMenuGroup(result, QStringLiteral("إبدأ"));
    Pages->AddCommandItem(result, QStringLiteral("إغلاق جميع الصفحات"), [this](QObject*) { Pages->CloseAllPages(); },
                          Pages.get());
    // The tree, report-tail, backup and about entries each depend on their own AppData flag.
    if (AppData.StartTree)
        Pages->AddCommandItem(result, QStringLiteral("عرض شجرة الأوامر"), [this](QObject*) { Pages->ToggleTree(); },
                              Pages.get());
    if (AppData.Tail)
        Pages->AddScreenItem(result, QStringLiteral("إعدادات تذييل التقارير"), QString(), 1,
                             KelScreenClass<TKelTailEditF>());
    if (AppData.OraBackup) {
        screen(QStringLiteral("نسخ احتياطي"), QString(), AdminScreens.DbExp);
        screen(QStringLiteral("استعلام النسخ الاحتياطي"), QString(), AdminScreens.ExpQ);
    }
    if (AppData.StartAbout)
        Pages->AddScreenItem(result, QStringLiteral("حول البرنامج"), QString(), 1, KelScreenClass<TVyAbout>());
    // The handler uses MainForm directly, so its target is null.
    Pages->AddCommandItem(result, QStringLiteral("إغلاق البرنامج"), [this](QObject*) { MainForm->CloseProgram(); }, nullptr);
    // The whole user group depends on StartChPass, including the administrator screens below it.
    if (AppData.StartChPass) {
        Pages->AddMenuGroup(result, QStringLiteral("مستخدم"));
        Pages->AddScreenItem(result, QStringLiteral("تغيير كلمة المرور"), QString(), 1, KelScreenClass<TKelChPassF>());
        // The new-user screen is opened with the parameter "MGR".
        screen(QStringLiteral("مستخدم جديد"), QStringLiteral("MGR"), AdminScreens.UserE);
        screen(QStringLiteral("استعلام المستخدمين والأدوار"), QString(), AdminScreens.UserRole);
        screen(QStringLiteral("استعلام المستخدمين وأدوارهم"), QString(), AdminScreens.Users);
        screen(QStringLiteral("الأدوار والصلاحيات"), QString(), AdminScreens.RolePrivs);
    }
    AppData.UserAdmin = false;
}

void TKelFormApp::ShowMainForm()
{
    if (!MainForm)
        return;
    // Without a window manager a maximised window keeps its small size: it is given the screen first.
    if (const QScreen* screen = MainForm->screen())
        MainForm->setGeometry(screen->availableGeometry());
    // The geometry set just above comes first, so a maximised window is not left at its small
    // default size.
    MainForm->showMaximized();
}
