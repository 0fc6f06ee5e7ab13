// The menus a user sees: the framework's groups and entries by their keys,
// command entries for the administrator only, archive groups whose entries
// need the group's key; the screenshot of the main window with a menu open.
#include "KelTestMainU.h"
#include "KelScreenshotU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "KelTestUsersU.h"

#include "app/VyAppMainU.h"
#include "app/VyMenusU.h"
#include "core/KelFontsU.h"
#include "core/VyLogU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "framework/mainform/KelFormU.h"
#include "framework/mainform/KelPagesU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/controls/KelUrlLblU.h"
#include "framework/mainform/VyAboutU.h"
#include "framework/mainform/VyPMstrU.h"
#include "framework/report/KelTailEditU.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

namespace {
// The administrator's login name. Rows for this user grant no keys, because the administrator's
// full menu is expected without any.
const QString admin = QStringLiteral("المدير");

// Each group of the menu bar as "label=entry|entry".
QStringList menuBar(const TKelPages& pages)
{
    // Builds one string per group label by pairing label i with GroupMenu(i). A group that is
    // shown but has no admitted entries still appears, as its label followed by "=" and nothing
    // else.
    QStringList groups;
    for (int group = 0; group < pages.GroupLabels().size(); ++group) {
        QStringList entries;
        for (const QAction* item : pages.GroupMenu(group)->actions())
            entries << item->text();
        // Label texts keep their padding spaces, and the expected rows carry the same two leading
        // and trailing spaces. Trimming here would make every row differ.
        groups << pages.GroupLabels().at(group)->text() + QLatin1Char('=') + entries.join(QLatin1Char('|'));
    }
    return groups;
}

// Every name gets the same factory, which makes a TVyPmaster frame. Only the name differs, so
// registration is checked by name without building real search screens.
TKelScreenClass namedScreen(const char* name)
{
    return {QLatin1String(name), [] { return new TVyPmaster; }};
}
} // namespace

// init starts a fresh app and cleanup stops it. Keys granted and windows built in one test
// therefore do not carry into the next.
class TestMenus : public QObject, public TKelAppFixture<TVyMyApp> {
    Q_OBJECT

    // The start menu's entry of a caption.
    QAction* entry(const QString& caption)
    {
        // Searches only group 0, the start menu, and returns nullptr when no caption matches.
        // Callers trigger the result directly, so they pass only captions the administrator's
        // start menu has.
        for (QAction* action : m_app->Pages->GroupMenu(0)->actions())
            if (action->text() == caption)
                return action;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Points user-scope native settings at the fixture's temporary directory, so settings
        // written during the tests land there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        // Fixes the application font so menu sizes and the saved screenshot do not follow the
        // system font.
        QApplication::setFont(KelFont(QStringLiteral("Tahoma"), 9));
    }

    void init()
    {
        // Init runs for every test, but nobody is logged in and no main window exists yet. Each
        // test logs in and builds the window itself.
        StartApp([](TVyMyApp& app) { app.Init(); });
    }

    void cleanup()
    {
        StopApp();
    }

    // Each row gives the login name, the keys granted to that user, and the menu bar expected from
    // menuBar, in group order.
    void eachUserSeesTheEntriesOfTheirKeys_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("administrator") << admin << QStringList()
                                       << QStringList {
                                              "  إبدأ  =إغلاق جميع الصفحات|عرض شجرة الأوامر|إعدادات تذييل التقارير|نسخ "
                                              "احتياطي|استعلام النسخ الاحتياطي|حول البرنامج|إغلاق البرنامج",
                                              "  مستخدم  =تغيير كلمة المرور|مستخدم جديد|استعلام المستخدمين "
                                              "والأدوار|استعلام المستخدمين وأدوارهم|الأدوار والصلاحيات",
                                              "  المشروع  =  المشروع|قوالب المستندات",
                                              "  البحث  =  البحث عن المستندات|  البحث عن الملفات|  البحث العــــــام",
                                              "  البريد الإلكتروني  =البريد الإلكتروني"};
        // The two group keys alone bring no command entries. Each of the keys TVyAbout and
        // TKelChPassF brings its one entry.
        QTest::newRow("no commands for a user") << "سالم" << QStringList{"إبدأ", "مستخدم", "TVyAbout", "TKelChPassF"}
                                                << QStringList{"  إبدأ  =حول البرنامج", "  مستخدم  =تغيير كلمة المرور"};
        // A framework entry is checked by its own key and joins the last group shown.
        QTest::newRow("entry without its group") << "سالم" << QStringList{"إبدأ", "TKelChPassF"}
                                                 << QStringList{"  إبدأ  =تغيير كلمة المرور"};
        QTest::newRow("the footer editor")
            << "سالم" << QStringList {"إبدأ", "TKelTailEditF"} << QStringList {"  إبدأ  =إعدادات تذييل التقارير"};
        QTest::newRow("user administration by its keys")
            << "سالم" << QStringList {"مستخدم", "TKel_UserEF", "TRolePrivsF", "إبدأ", "TKelExpQF"}
            << QStringList {"  إبدأ  =استعلام النسخ الاحتياطي", "  مستخدم  =مستخدم جديد|الأدوار والصلاحيات"};
        // A group key without any entry key still shows the group, empty.
        QTest::newRow("one archive group") << "سالم" << QStringList{"البحث"} << QStringList{"  البحث  ="};
        // A screen key without its group key shows nothing, neither the group nor the entry.
        QTest::newRow("a screen needs its group") << "سالم" << QStringList{"Tzprojectdocsf"} << QStringList();
        QTest::newRow("the workspace") << "سالم" << QStringList{"المشروع", "Tzprojectdocsf"}
                                       << QStringList{"  المشروع  =  المشروع"};
        QTest::newRow("the templates screen")
            << "سالم" << QStringList {"المشروع", "TDocTemplatesf"} << QStringList {"  المشروع  =قوالب المستندات"};
        QTest::newRow("the mailbox") << "سالم" << QStringList{"البريد الإلكتروني", "TmailBoxf"}
                                     << QStringList{"  البريد الإلكتروني  =البريد الإلكتروني"};
        // With no keys the bar has no groups.
        QTest::newRow("no keys") << "سالم" << QStringList() << QStringList();
    }

    void eachUserSeesTheEntriesOfTheirKeys()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, menus);
        // Only ordinary users are granted the row's keys; the administrator row relies on the
        // login alone.
        if (user != admin)
            KelGrantKeys(*m_app, user, keys);
        KelLogInAs(*m_app, user);
        // The bar is built for whoever is logged in, so the login comes first.
        m_app->BuildMainWindow();
        QCOMPARE(menuBar(*m_app->Pages), menus);
        // The side tree holds the same groups and entries.
        int entries = 0;
        for (const QString& group : menus)
            entries += 1 + int(group.section(QLatin1Char('='), 1).split(QLatin1Char('|'), Qt::SkipEmptyParts).size());
        int nodes = 0;
        QStandardItemModel& tree = m_app->Pages->MenuTree->treeModel();
        // Counts top-level rows as groups and their direct children as entries. Deeper levels are
        // not counted.
        for (int row = 0; row < tree.rowCount(); ++row)
            nodes += 1 + tree.item(row)->rowCount();
        QCOMPARE(nodes, entries);
    }

    void withoutTheGroupKeyNoSearchEntryIsRegistered_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("screens without the group") << QStringList{"TFSearchDocs", "TFSearchFull"} << QStringList();
        QTest::newRow("group and one screen")
            << QStringList{"البحث", "TFSearchDocs"} << QStringList{"  البحث  =  البحث عن المستندات"};
    }

    void withoutTheGroupKeyNoSearchEntryIsRegistered()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, menus);
        KelGrantKeys(*m_app, QStringLiteral("سالم"), keys);
        KelLogInAs(*m_app, QStringLiteral("سالم"));
        // A standalone frame and pages, not the app's main window, so the bar holds only the
        // search group registered below.
        TVyPMstrF frame;
        TKelPages pages;
        pages.Attach(&frame, frame.VyMenus, frame.VyMainPages);
        // Registers three entries under the search group. The user holds at most the group key and
        // TFSearchDocs, so at most one entry may appear.
        VyRegisterGroup(pages, QStringLiteral("البحث"),
                        {{QStringLiteral("  البحث عن المستندات"), namedScreen("TFSearchDocs")},
                         {QStringLiteral("  البحث عن الملفات"), namedScreen("TFSearchFolders")},
                         {QStringLiteral("  البحث العــــــام"), namedScreen("TFSearchFull")}});
        pages.Finish();
        QCOMPARE(menuBar(pages), menus);
        // An entry that was not admitted is not known by name either.
        QVERIFY_THROWS_EXCEPTION(EKelError, pages.OpenScreen(QStringLiteral("TFSearchFull"), QString(), 1, 0));
        // The tree has one top-level row per group shown: none without the group key, one with it.
        QCOMPARE(pages.MenuTree->treeModel().rowCount(), menus.size());
    }

    void theAboutEntryOpensTheAboutScreen()
    {
        KelLogInAs(*m_app, admin);
        m_app->BuildMainWindow();
        entry(QStringLiteral("حول البرنامج"))->trigger();
        auto* about = qobject_cast<TVyAbout*>(m_app->Pages->Current.Frame.data());
        QVERIFY(about);
        // The object name is the class name plus the running count of screens created. It
        // therefore depends on screens opened earlier in the same process, not on this test alone.
        QCOMPARE(about->objectName(), QStringLiteral("FrmTVyAbout%1").arg(TKelPages::CreatedScreens()));
        QCOMPARE(about->ProgName->text(), QStringLiteral("برنامج الأرشفة"));
        QCOMPARE(about->Version->text(), QStringLiteral("1.1.1"));
        // The about screen is the only page in this fresh app, so its tab is at index 0.
        QCOMPARE(m_app->MainFrame->VyMainPages->tabText(0), QStringLiteral("حول البرنامج"));
    }

    void theFooterEntryOpensTheFooterEditor()
    {
        KelLogInAs(*m_app, admin);
        m_app->BuildMainWindow();
        entry(QStringLiteral("إعدادات تذييل التقارير"))->trigger();
        auto* editor = qobject_cast<TKelTailEditF*>(m_app->Pages->Current.Frame.data());
        QVERIFY(editor);
        // Both datasets of the footer editor are already open when the screen first appears.
        QVERIFY(editor->VyQ->Active());
        QVERIFY(editor->VyQ2->Active());
        QCOMPARE(m_app->MainFrame->VyMainPages->tabText(0), QStringLiteral("قوائم التذييل"));
    }

    void mainWindowWithAMenuOpen()
    {
        KelLogInAs(*m_app, admin);
        m_app->BuildMainWindow();
        TKelPages& pages = *m_app->Pages;
        // Opens a second page before the about screen, so the screenshot shows more than one tab
        // behind the menu.
        pages.GroupMenu(1)->actions().at(0)->trigger(); // the change-password screen
        entry(QStringLiteral("حول البرنامج"))->trigger();
        // A fixed window size keeps the screenshot's dimensions the same on every run.
        m_app->MainForm->resize(1024, 640);
        QApplication::processEvents();
        TKelURLLabel* label = pages.GroupLabels().at(0);
        QMenu* menu = pages.GroupMenu(0);
        // Emitting clicked opens the group's menu as a click on the label would. QTRY_VERIFY then
        // waits until the popup is shown.
        Q_EMIT label->clicked();
        QTRY_VERIFY(menu->isVisible());
        // The form's grab does not contain the popup, which is its own top-level window. The
        // menu's grab is painted on at its global position mapped into form coordinates.
        QPixmap shot = m_app->MainForm->grab();
        QPainter painter(&shot);
        painter.drawPixmap(m_app->MainForm->mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        QVERIFY(KelSaveScreenshot(shot.toImage(), QStringLiteral("main-window-menu.png")));
        // Closes the popup so it does not stay open after the test.
        menu->close();
    }
};

KEL_TEST_MAIN(TestMenus)

#include "tst_db_menus.moc"
