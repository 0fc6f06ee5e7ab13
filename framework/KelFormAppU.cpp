/*
 * Connects the application to its window. SetUpMainForm makes the main form, plus a log view that
 * shows messages as message boxes and popups. CreateMainFrame fills the form with the main frame
 * and hands its pages, menu bar and status panes to the application and the log, and ShowMainForm
 * shows the form maximised. The three run in that order, and the later two do nothing when no form
 * was made.
 */
#include "framework/KelFormAppU.h"

#include "framework/KelFormU.h"
#include "framework/VyMsgU.h"
#include "framework/VyPMstrU.h"
#include "framework/VyPopInform.h"

#include <QApplication>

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

TKelFormApp::TKelFormApp(QObject* owner) : TKelApp(owner) {}

TKelFormApp::~TKelFormApp()
{
    // The log's view is owned by this object and is destroyed after this body runs, so the log is
    // detached from it first.
    Log->SetView(nullptr);
}

void TKelFormApp::SetUpMainForm()
{
    // Administrator commands run without a display and need no window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    m_form = std::make_unique<TKelForm>();
    MainForm = m_form.get();
    MainForm->setWindowTitle(AppData.ProgName());
    MainForm->SetTrayTip(AppData.ProgName());
    m_logView = std::make_unique<TKelFormLogView>();
    Log->SetView(m_logView.get());
}

void TKelFormApp::CreateMainFrame()
{
    if (!MainForm)
        return;
    MainFrame = new TVyPMstrF(MainForm);
    MainForm->setCentralWidget(MainFrame);
    MainPages = MainFrame->VyMainPages;
    MenuBar = MainFrame->VyMenus;
    // From here on the log writes to the frame's message and time panes.
    Log->AttachPanes(MainFrame->VyMessage, MainFrame->VyTime);
}

void TKelFormApp::ShowMainForm()
{
    if (MainForm)
        MainForm->showMaximized();
}
