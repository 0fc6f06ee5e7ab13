// Start-up with scripted dialogs: the first run, the login dialog with a
// refusal and an acceptance, cancelling, and the main window; the
// screenshots of docs/screenshots are grabbed here.
#include "KelTestMainU.h"
#include "KelScreenshotU.h"
#include "KelScriptedDialogsU.h"

#include "core/KelApplicationU.h"
#include "core/KelFontsU.h"
#include "core/KelFirstRunU.h"
#include "core/VyloginU.h"
#include "core/kelDbU.h"
#include "framework/mainform/KelFormAppU.h"
#include "framework/mainform/KelFormU.h"
#include "framework/mainform/KelPagesU.h"
#include "framework/mainform/VyAboutU.h"
#include "framework/controls/VyMsgU.h"
#include "framework/filter/VyFltrActnU.h"
#include "framework/mainform/VyPMstrU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// findChild matches by object name and returns nullptr if nothing matches. The callers dereference
// the result directly.
template <typename T>
T* child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QLatin1String(name));
}

// QVERIFY returns only from this helper on failure. The failure is still recorded, but the calling
// test keeps running.
void saveScreenshot(QWidget& widget, const QString& name)
{
    QVERIFY(KelSaveScreenshot(widget.grab().toImage(), name));
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TKelFormApp> m_app;
    std::unique_ptr<TKelScriptedDialogs> m_dialogs;
    QString m_service;
    // Each init gets a new database file name, so no test starts from a database made by an
    // earlier one.
    int m_databases = 0;

private Q_SLOTS:
    void initTestCase()
    {
        // This must run before any setting is written, so nothing reaches the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QApplication::setFont(KelFont(QStringLiteral("Tahoma"), 9));
    }

    void init()
    {
        // The scripted dialogs are created before the application, and cleanup destroys them after
        // it.
        m_dialogs = std::make_unique<TKelScriptedDialogs>();
        m_app = std::make_unique<TKelFormApp>();
        m_app->AppData.setProgID(QStringLiteral("vydms_startup_test"));
        m_app->AppData.setDbmgruser(QStringLiteral("vymanager_21"));
        m_app->AppData.setProgName(QStringLiteral("برنامج الأرشفة"));
        m_app->AppData.setDatYY(QStringLiteral("2016/11/1"));
        m_app->Dest.setDestId(TKelSite::NationalArchive);
        m_app->Init();
        m_app->Log->ErrorFile = m_dir.filePath(QStringLiteral("errors.log"));
        // The login starts on a fresh embedded database of this test.
        m_service = m_dir.filePath(QStringLiteral("archive-%1.sqlite").arg(++m_databases));
        // The login dialog picks up this remembered service, as the login test checks through
        // ETNS.
        m_app->WriteSetting(QStringLiteral("ORADB"), m_service);
    }

    void cleanup()
    {
        m_app.reset();
        m_dialogs.reset();
        // The organisation name together with the ProgID set in init addresses the settings this
        // test wrote.
        QSettings(QStringLiteral("KelSoft"), QStringLiteral("vydms_startup_test")).clear();
    }

    void firstRunRefusesThenSetsThePassword_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("كلمة المرور لا يمكن أن تكون فارغة");
        QTest::newRow("mismatched") << QStringLiteral("أ1") << QStringLiteral("أ2") << QStringLiteral("كلمتي المرور غير متطابقتين");
    }

    void firstRunRefusesThenSetsThePassword()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, problem);
        // The first press must be refused with this row's message while the dialog stays open,
        // which result() reports as -1. Any other outcome rejects the dialog, and the checks after
        // Login then fail.
        m_dialogs->answerDialog([&](QDialog& dialog) {
            auto& firstRun = dynamic_cast<TKelFirstRun&>(dialog);
            firstRun.Pass1->setText(first);
            firstRun.Pass2->setText(second);
            firstRun.BOk->click();
            if (firstRun.ProblemLabel->text() != problem || firstRun.result() != -1)
                return int(QDialog::Rejected);
            firstRun.Pass1->setText(QStringLiteral("سر المدير"));
            firstRun.Pass2->setText(QStringLiteral("سر المدير"));
            firstRun.BOk->click();
            return firstRun.result();
        });
        // The login dialog that follows is cancelled.
        QVERIFY(!m_app->Login());
        QCOMPARE(m_dialogs->shown.size(), 2);
        QCOMPARE(m_dialogs->shown.at(0).text, QStringLiteral("TKelFirstRun"));
        QCOMPARE(m_dialogs->shown.at(1).text, QStringLiteral("TVylogin"));
        // Setting the password completes the first run for this database.
        QVERIFY(!m_app->NeedsFirstRun(m_service));
        // The first run creates the administrator account "المدير" with the password just chosen.
        QVERIFY(m_app->ValidateLogin(QStringLiteral("المدير"), QStringLiteral("سر المدير"), m_service));
    }

    void cancellingTheFirstRunEndsTheLogin()
    {
        // With no answer queued, the first-run dialog is cancelled and the login dialog never
        // appears.
        QVERIFY(!m_app->Login());
        QCOMPARE(m_dialogs->shown.size(), 1);
        QVERIFY(m_app->NeedsFirstRun(m_service));
    }

    void loginRefusesThenAcceptsAndTheMainWindowOpens()
    {
        QVERIFY(m_app->NeedsFirstRun(m_service));
        // The first run is completed directly, without its dialog.
        m_app->CompleteFirstRun(QStringLiteral("سر المدير"), false);
        m_dialogs->answerDialog([&](QDialog& dialog) {
            auto& login = dynamic_cast<TVylogin&>(dialog);
            auto* user = child<QLineEdit>(login, "EUser");
            auto* password = child<QLineEdit>(login, "EPass");
            // The dialog must come prefilled with the administrator's name, the remembered service
            // and the site's destination text. Otherwise it is rejected and Login fails.
            if (user->text() != QStringLiteral("المدير") || child<QComboBox>(login, "ETNS")->currentText() != m_service ||
                child<QLabel>(login, "VyDest")->text() != m_app->Dest.Dest)
                return int(QDialog::Rejected);
            password->setText(QStringLiteral("خطأ"));
            saveScreenshot(login, QStringLiteral("login.png"));
            child<QPushButton>(login, "BOk")->click();
            if (login.result() != -1)
                return int(QDialog::Rejected); // a refusal keeps the dialog open
            password->setText(QStringLiteral("سر المدير"));
            login.show();
            password->setFocus();
            QTest::keyClick(password, Qt::Key_Return); // Enter in the password presses OK
            return login.result();
        });
        QVERIFY(m_app->Login());
        // The refusal: the framework's message box, titled "خطأ".
        QCOMPARE(m_dialogs->shown.size(), 2);
        QCOMPARE(m_dialogs->shown.at(1).text, QStringLiteral("TVyMsg"));
        QCOMPARE(m_dialogs->shown.at(1).caption, QStringLiteral("خطأ"));
        // The refused password is also written to the log as its first entry.
        QCOMPARE(m_app->Log->Entries.constFirst().Msg, QStringLiteral("كلمة المرور غير صحيحة"));
        QCOMPARE(m_app->UserName, QStringLiteral("المدير"));

        m_app->BuildMainWindow();
        QVERIFY(m_app->MainForm->isMaximized());
        QCOMPARE(m_app->MainForm->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(m_app->MainForm->windowTitle(), QStringLiteral("برنامج الأرشفة"));
        m_app->Log->LogMessage(1, QStringLiteral("مرحبا بك في برنامج الأرشفة"), QDateTime::currentDateTime(),
                               QStringLiteral("0"), QString());
        QCOMPARE(m_app->MainFrame->VyMessage->text(), QStringLiteral("مرحبا بك في برنامج الأرشفة"));
        // The elapsed-time field starts at zero seconds.
        QCOMPARE(m_app->MainFrame->VyTime->text(), QStringLiteral("0 ثانية"));
        QCOMPARE(m_app->MainFrame->VyConnection->text(), TVyPMstrF::ConnectionText(QStringLiteral("المدير"), m_service));
        // The window is resized before grabbing so the screenshots have a fixed size.
        m_app->MainForm->resize(1024, 640);
        saveScreenshot(*m_app->MainForm, QStringLiteral("main-window.png"));
        TVyAbout* about = qobject_cast<TVyAbout*>(
            m_app->Pages->OpenScreen(QStringLiteral("TVyAbout"), QString(), 1, 0));
        QVERIFY(about);
        m_app->MainForm->resize(1366, 768);
        saveScreenshot(*m_app->MainForm, QStringLiteral("about.png"));
    }

    void aMissingArchiveIsMadeOnlyWhenAsked()
    {
        // Its directory does not exist yet either.
        const QString missing = m_dir.filePath(QStringLiteral("typo/archive.sqlite"));
        m_dialogs->answerMessage(QMessageBox::No);
        // Refusing the question creates nothing and fails the login.
        QVERIFY(!m_app->ValidateLogin(QStringLiteral("المدير"), QStringLiteral("x"), missing));
        QCOMPARE(m_dialogs->messageTexts(), QStringList{TKelApp::NewArchiveQuestion.arg(missing)});
        QVERIFY(!QFileInfo::exists(QFileInfo(missing).absolutePath())); // nothing made
        // Confirmed: its first run, then its administrator is in with the password just chosen.
        m_dialogs->answerMessage(QMessageBox::Yes);
        m_dialogs->answerDialog([](QDialog& dialog) {
            auto& firstRun = dynamic_cast<TKelFirstRun&>(dialog);
            firstRun.Pass1->setText(QStringLiteral("سر جديد"));
            firstRun.Pass2->setText(QStringLiteral("سر جديد"));
            firstRun.BOk->click();
            return firstRun.result();
        });
        // The typed user and password are not the ones that count. The new archive's administrator
        // is logged in, as the UserName check shows.
        QVERIFY(m_app->ValidateLogin(QStringLiteral("سالم"), QStringLiteral("ما كتب قبل"), missing));
        QCOMPARE(m_app->UserName, QStringLiteral("المدير"));
        QVERIFY(QFileInfo::exists(missing));
    }

    void theEmbeddedDatabaseIsNamedInWords_data()
    {
        QTest::addColumn<QString>("remembered");
        // Both a remembered "local" and no remembered value show the embedded database in words,
        // with "local" as the service.
        QTest::newRow("remembered") << QStringLiteral("local");
        QTest::newRow("nothing remembered yet") << QString();
    }

    void theEmbeddedDatabaseIsNamedInWords()
    {
        QFETCH(QString, remembered);
        m_app->WriteSetting(QStringLiteral("ORADB"), remembered);
        TVylogin login(*m_app);
        QCOMPARE(child<QComboBox>(login, "ETNS")->currentText(), QStringLiteral("قاعدة البيانات المحلية"));
        QCOMPARE(login.Service(), QStringLiteral("local"));
        child<QComboBox>(login, "ETNS")->setCurrentText(m_service); // typed: taken as it is
        QCOMPARE(login.Service(), m_service);
        // The server address is typed only for this screenshot.
        child<QComboBox>(login, "ETNS")->setCurrentText(QStringLiteral("postgresql://archive-server/vydms"));
        saveScreenshot(login, QStringLiteral("login-server.png"));
    }

    void cancellingTheLoginReturnsFalse()
    {
        QVERIFY(m_app->NeedsFirstRun(m_service));
        m_app->CompleteFirstRun(QStringLiteral("x"), false);
        m_dialogs->answerDialog([](QDialog& dialog) {
            // Cancel finishes the dialog as rejected, so no user is logged in.
            child<QPushButton>(dialog, "BCancel")->click();
            return dialog.result();
        });
        QVERIFY(!m_app->Login());
        QVERIFY(m_app->UserName.isEmpty());
    }

    void theApplicationInstallsTheFilterPanel()
    {
        QWidget screen;
        TKelActionList list(&screen);
        // std::function::target gives a pointer only when the stored callable has exactly this
        // function-pointer type, and nullptr otherwise.
        auto* const* maker = list.CreateFilterPanel.target<TKelFilterPanel* (*)(TKelActionList&)>();
        QVERIFY(maker);
        QVERIFY(*maker == &KelMakeFilterPanel);
    }
};

KEL_TEST_MAIN_WITH(TestStartup, TKelApplication)

#include "tst_startup.moc"
