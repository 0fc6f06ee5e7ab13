#pragma once
// The framework's application object: the core's start-up with the main
// form, the main frame and the log's message box and notice.
#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "framework/mainform/KelPagesU.h"

#include <memory>

class TFVyPopInform;
class TKelForm;
class TKelPages;
class TVyPMstrF;
class QLabel;
class QTabWidget;
class TVyFlowBar;

// The log's windows: TVyMsg through the dialog service, and the notice.
class TKelFormLogView : public TKelLogView {
public:
    TKelFormLogView();
    ~TKelFormLogView() override;
    void ShowMessageBox(const QString& caption, const QString& text, int icon) override;
    void ShowNotice(const QString& caption, const QString& text, int closeMode, int waitMs, int icon) override;
    TFVyPopInform* Popup() const { return m_popup.get(); }

private:
    std::unique_ptr<TFVyPopInform> m_popup;
};

// Screens of the framework's own menu that live in a library above the
// framework (user administration, backup); an entry whose class has no
// maker is left out of the menu.
struct TKelAdminScreens {
    TKelScreenClass DbExp;     // "نسخ احتياطي"
    TKelScreenClass ExpQ;      // "استعلام النسخ الاحتياطي"
    TKelScreenClass UserE;     // "مستخدم جديد", opened with "MGR"
    TKelScreenClass UserRole;  // "استعلام المستخدمين والأدوار"
    TKelScreenClass Users;     // "استعلام المستخدمين وأدوارهم"
    TKelScreenClass RolePrivs; // "الأدوار والصلاحيات"
};

class TKelFormApp : public TKelApp {
    Q_OBJECT
public:
    explicit TKelFormApp(QObject* owner = nullptr);
    ~TKelFormApp() override;

    // Null until Init, and without a display (administrator commands).
    TKelForm* MainForm = nullptr;
    TVyPMstrF* MainFrame = nullptr;
    QTabWidget* MainPages = nullptr;
    TVyFlowBar* MenuBar = nullptr;
    std::unique_ptr<TKelPages> Pages;
    // Set by the application before Run.
    TKelAdminScreens AdminScreens;

protected:
    void SetUpMainForm() override;
    void CreateMainFrame() override;
    void AttachPages() override;
    void FinishPages() override;
    // The framework's own groups: "إبدأ" and "مستخدم".
    void RegisterFrameworkMenu();
    void ShowMainForm() override;

private:
    std::unique_ptr<TKelForm> m_form;
    std::unique_ptr<TKelFormLogView> m_logView;
};
