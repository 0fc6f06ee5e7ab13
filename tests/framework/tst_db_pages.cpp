// The page manager over the main window: opening, bringing forward, naming,
// closing and activating screens; the base screens' hooks in the order the
// manager calls them; a list screen opening its query; the change-password
// screen.
#include "KelTestMainU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestDbU.h"
#include "KelTestUsersU.h"

#include "core/VyLogU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/mainform/KelChPassU.h"
#include "framework/mainform/KelFormAppU.h"
#include "framework/mainform/KelFormU.h"
#include "framework/mainform/KelPagesU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/screens/VyPG1U.h"
#include "framework/mainform/VyPMstrU.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {
// Holds the names of the hooks TTestScreen ran, in call order. init() clears it, and some tests
// clear it again between steps.
QStringList g_calls;
// Lets a test make TTestScreen refuse to close. init() resets it.
bool g_refuseClose = false;
// The user logged in for every test and whose password the change-password test sets.
const QString admin = QStringLiteral("المدير");
} // namespace

// Records the hooks the page manager calls.
class TTestScreen : public TVyPmaster {
    Q_OBJECT
public:
    using TVyPmaster::TVyPmaster;
    // The base check runs first. The flag can then only add a refusal and never allows a close the
    // base refused.
    void CanClosePage(QObject* sender, bool& allowClose) override
    {
        TVyPmaster::CanClosePage(sender, allowClose);
        if (g_refuseClose)
            allowClose = false;
    }
    void InitScreen() override { g_calls << QStringLiteral("InitScreen"); }
    void PrepareScreen() override
    {
        // The manager shows Title on the tab and in the title label, so it is set before ShowTitle
        // runs.
        Title = QStringLiteral("شاشة");
        g_calls << QStringLiteral("PrepareScreen");
    }
    void PrepareScreenWith(const QString& param) override { g_calls << QStringLiteral("PrepareScreenWith:") + param; }
    void ShowTitle() override
    {
        // The base draws the title before the call is recorded.
        TVyPmaster::ShowTitle();
        g_calls << QStringLiteral("ShowTitle");
    }
    void OpenData() override { g_calls << QStringLiteral("OpenData"); }
    void OpenDataWith(const QString& param) override { g_calls << QStringLiteral("OpenDataWith:") + param; }
    void PageActivated(const QString&) override { g_calls << QStringLiteral("PageActivated"); }
};

// Keeps every base hook. It is a second class, so tests can open two screens of different classes
// under separate max counts.
class TOtherScreen : public TVyPmaster {
    Q_OBJECT
public:
    using TVyPmaster::TVyPmaster;
};

// A list of the privilege catalogue; a double click handler that must never run.
class TTestList : public TVyPG1F {
    Q_OBJECT
public:
    TTestList()
    {
        // {manager} in the command text stands for the manager schema, as in the test's own
        // queries.
        VyQ->setCommandText(QStringLiteral("SELECT ID, NAME FROM {manager}.KEL_PRIVS"));
        // The counter must stay 0: the test double-clicks a cell and expects the list screen to
        // swallow it.
        connect(VyDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { ++doubleClicks; });
    }
    int doubleClicks = 0;
};

// An editable list over a table of its own, whose NAME must not be empty.
class TEditList : public TVyPG1F {
    Q_OBJECT
public:
    TEditList()
    {
        // The set is given a table and user so that it can write rows. Posting an empty NAME fails
        // against the NOT NULL column.
        VyQ->setKelExcludFlds({QString()});
        VyQ->setKelUser(KelApp()->DB->Connection.names().manager);
        VyQ->setKelTblName(QStringLiteral("T_GRID"));
        VyQ->setCommandText(QStringLiteral("SELECT ID, NAME FROM {manager}.T_GRID ORDER BY ID"));
    }
};

// Each test builds a whole application with its main window on a test database. cleanup() tears it
// down again.
class TestPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TKelTestDatabase> m_db;
    // Scripted dialogs stand in for message and file dialogs, so refusals can be read from `shown`
    // instead of blocking.
    std::unique_ptr<TKelScriptedDialogs> m_dialogs;
    std::unique_ptr<TKelFormApp> m_app;

    TKelPages& pages() { return *m_app->Pages; }
    TVyPages& tabs() { return *m_app->MainFrame->VyMainPages; }

    TKelConnection& db() { return m_app->DB->Connection; }

    // Reads the stored NAME straight from the table, bypassing the screen's set, so it shows only
    // what was actually written.
    QString storedName(int id)
    {
        return KelScalar(db(), QStringLiteral("SELECT NAME FROM {manager}.T_GRID WHERE ID = ?"), {id}).toString();
    }

    // The list on two rows, "one" and "two", in the shown main form.
    TEditList* openEditList()
    {
        // NAME is NOT NULL, so an empty value cannot be stored. The refusal cases rely on this.
        db().exec(QStringLiteral("CREATE TABLE {manager}.T_GRID (ID INTEGER PRIMARY KEY, NAME VARCHAR(30) NOT NULL)"));
        db().exec(QStringLiteral("INSERT INTO {manager}.T_GRID (ID, NAME) VALUES (1, 'one'), (2, 'two')"));
        pages().RegisterScreen(KelScreenClass<TEditList>());
        // Max count 1, so a second open would bring this screen forward rather than make another
        // one.
        auto* list = qobject_cast<TEditList*>(pages().OpenScreen(QStringLiteral("TEditList"), QString(), 1, 0));
        // The form is shown and activated so that focus, F2 and key clicks go to real widgets. A
        // window that never activates only warns.
        m_app->MainForm->resize(900, 600);
        m_app->MainForm->show();
        m_app->MainForm->activateWindow();
        if (!QTest::qWaitForWindowActive(m_app->MainForm))
            qWarning("the main form did not become active");
        return list;
    }

    // Types `text` into the NAME cell of the list's current row, as the grid's model takes it.
    static void typeName(TEditList& list, const QString& text)
    {
        TKelSetModel* model = list.VyDBGrid1->kelModel();
        // RecNo is 1-based, while model rows start at 0, hence RecNo() - 1. After setData the row
        // must still be in Edit, not yet posted.
        QVERIFY(model->setData(model->index(list.VyQ->RecNo() - 1, model->columnOf(QStringLiteral("NAME"))), text));
        QCOMPARE(list.VyQ->State(), TKelSetState::Edit);
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TKelTestDatabase>();
        KEL_REQUIRE_DATABASE(*m_db);
        m_dialogs = std::make_unique<TKelScriptedDialogs>();
        m_app = std::make_unique<TKelFormApp>();
        // ProgID and manager user are set before Init, which uses them.
        m_app->AppData.setProgID(QStringLiteral("vydms_pages_test"));
        m_app->AppData.setDbmgruser(QStringLiteral("vymanager_21"));
        m_app->Init();
        // Only the status bar gets log output, so no error file is written unless a test adds
        // ErrorFileOut.
        m_app->Log->Switches = TKelLog::StatusBarOut;
        KelConnectApp(*m_app, *m_db);
        // The user logs in before the main window is built.
        KelLogInAs(*m_app, admin);
        m_app->BuildMainWindow();
        // The classes are registered under their names, which OpenScreen looks up.
        pages().RegisterScreen(KelScreenClass<TTestScreen>());
        pages().RegisterScreen(KelScreenClass<TOtherScreen>());
        pages().RegisterScreen(KelScreenClass<TTestList>());
        // The globals outlive a test, so they are reset here.
        g_calls.clear();
        g_refuseClose = false;
    }

    void cleanup()
    {
        // Torn down in reverse order of creation: the app closes its screens while dialogs and
        // database still exist.
        m_app.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    void maxCountBringsTheOpenTabForwardAndAClosedOneReopensWithTheNextNumber()
    {
        // CreatedScreens is a counter for the whole process and is not reset per test, so names
        // are checked relative to `before`.
        const int before = TKelPages::CreatedScreens();
        TVyPmaster* first = pages().OpenScreen(QStringLiteral("TTestScreen"), QString(), 1, 0);
        // The screen's name is "Frm" plus its class and the running number. Its tab's name adds
        // "VyPAG" in front.
        QCOMPARE(first->objectName(), QStringLiteral("FrmTTestScreen%1").arg(before + 1));
        QCOMPARE(first->Tab->objectName(), QStringLiteral("VyPAGFrmTTestScreen%1").arg(before + 1));
        QCOMPARE(tabs().tabText(0), QStringLiteral("شاشة"));
        pages().OpenScreen(QStringLiteral("TOtherScreen"), QString(), 1, 0);
        QCOMPARE(tabs().currentIndex(), 1);

        // With max count 1, opening again returns the same screen, brings its tab forward and adds
        // no tab. InitScreen still ran only once.
        QCOMPARE(pages().OpenScreen(QStringLiteral("TTestScreen"), QString(), 1, 0), first);
        QCOMPARE(tabs().count(), 2);
        QCOMPARE(tabs().currentWidget(), first->Tab);
        QCOMPARE(pages().OpenPages.size(), 2);
        QCOMPARE(pages().Current.Frame.data(), first);
        QCOMPARE(g_calls.count(QStringLiteral("InitScreen")), 1);

        tabs().CloseActivePage();
        QCOMPARE(pages().OpenPages.size(), 1);
        QCOMPARE(pages().OpenPages.constFirst().ScreenClass, QStringLiteral("TOtherScreen"));
        // Numbers so far: before+1 for the first TTestScreen, before+2 for TOtherScreen, before+3
        // for this new one. OpenCount counts opens and is not lowered by closing.
        TVyPmaster* again = pages().OpenScreen(QStringLiteral("TTestScreen"), QString(), 1, 0);
        QVERIFY(again != first);
        QCOMPARE(again->objectName(), QStringLiteral("FrmTTestScreen%1").arg(before + 3));
        QCOMPARE(pages().OpenCount, 3);
    }

    void aSecondInstanceOpensWhileMaxCountAllowsIt()
    {
        // With max count 2 the second call makes a new screen. The third call returns the latest
        // one, second, not the first.
        TVyPmaster* first = pages().OpenScreen(QStringLiteral("TTestScreen"), QString(), 2, 0);
        TVyPmaster* second = pages().OpenScreen(QStringLiteral("TTestScreen"), QString(), 2, 0);
        QVERIFY(first != second);
        QCOMPARE(pages().OpenScreen(QStringLiteral("TTestScreen"), QString(), 2, 0), second);
        QCOMPARE(tabs().count(), 2);
    }

    void anUnknownClassFailsAndChangesNothing()
    {
        QTemporaryDir dir;
        // The error file goes to a temporary folder, and ErrorFileOut is added so the technical
        // text can be read back.
        m_app->Log->ErrorFile = dir.filePath(QStringLiteral("errors.log"));
        m_app->Log->Switches |= TKelLog::ErrorFileOut;
        const int before = TKelPages::CreatedScreens();
        try {
            pages().OpenScreen(QStringLiteral("TNoSuchScreen"), QString(), 1, 0);
            QFAIL("an unknown class opened");
        } catch (const EKelError& error) {
            // The user sees only MissingScreen, while the log file holds the class name.
            QCOMPARE(error.message(), TKelPages::MissingScreen);
        }
        QFile errors(m_app->Log->ErrorFile); // the technical text stays in the log
        QVERIFY(errors.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(errors.readAll()).contains(QStringLiteral("Class TNoSuchScreen not found")));
        // A failed open creates, counts and shows nothing.
        QCOMPARE(TKelPages::CreatedScreens(), before);
        QCOMPARE(pages().OpenCount, 0);
        QVERIFY(pages().OpenPages.isEmpty());
        QCOMPARE(tabs().count(), 0);
    }

    void aRefusingScreenKeepsItsTab()
    {
        TVyPmaster* screen = pages().OpenScreen(QStringLiteral("TTestScreen"), QString(), 1, 0);
        // While refusing, CloseActivePage keeps the tab and its entry. The flag is lowered before
        // CloseAllPages so that call can close it.
        g_refuseClose = true;
        tabs().CloseActivePage();
        QCOMPARE(tabs().count(), 1);
        QCOMPARE(pages().OpenPages.size(), 1);
        QCOMPARE(pages().OpenPages.constFirst().Frame.data(), screen);
        g_refuseClose = false;
        pages().CloseAllPages();
        QCOMPARE(tabs().count(), 0);
        QVERIFY(pages().OpenPages.isEmpty());
    }

    void closeAllPagesClosesEveryTab()
    {
        pages().OpenScreen(QStringLiteral("TTestScreen"), QString(), 1, 0);
        pages().OpenScreen(QStringLiteral("TOtherScreen"), QString(), 1, 0);
        // A second TOtherScreen with parameter "7" and max count 2, so three tabs are closed at
        // once.
        pages().OpenScreenInTab(QStringLiteral("TOtherScreen"), QStringLiteral("7"), 2);
        pages().CloseAllPages();
        QCOMPARE(tabs().count(), 0);
        QVERIFY(pages().OpenPages.isEmpty());
    }

    void theHooksRunInOrderWithOrWithoutAParameter_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QStringList>("calls");
        // Without a parameter the plain hooks run. With one, the "With" variants receive it.
        // InitScreen and ShowTitle run either way, between and before them.
        QTest::newRow("from the menu") << QString()
                                       << QStringList{"InitScreen", "PrepareScreen", "ShowTitle", "OpenData"};
        QTest::newRow("from another screen")
            << QStringLiteral("42") << QStringList{"InitScreen", "PrepareScreenWith:42", "ShowTitle", "OpenDataWith:42"};
    }

    void theHooksRunInOrderWithOrWithoutAParameter()
    {
        QFETCH(QString, param);
        QFETCH(QStringList, calls);
        TVyPmaster* screen = pages().OpenScreenInTab(QStringLiteral("TTestScreen"), param, 1);
        QCOMPARE(g_calls, calls);
        // The title label holds five leading blanks before Title.
        QCOMPARE(screen->VyTitleText->text(), QStringLiteral("     ") + screen->Title);
    }

    void activatingATabCallsPageActivatedAndMakesItCurrent()
    {
        TVyPmaster* first = pages().OpenScreen(QStringLiteral("TTestScreen"), QString(), 1, 0);
        pages().OpenScreen(QStringLiteral("TOtherScreen"), QString(), 1, 0);
        // Cleared so that only what the activation calls is left. Switching back to tab 0 runs
        // PageActivated once, and Current follows.
        g_calls.clear();
        tabs().setCurrentIndex(0);
        QCOMPARE(g_calls, QStringList{QStringLiteral("PageActivated")});
        QCOMPARE(pages().Current.Frame.data(), first);
    }

    void aListScreenComposesAndOpensItsQueryAndIgnoresDoubleClicks()
    {
        auto* list = qobject_cast<TTestList*>(pages().OpenScreen(QStringLiteral("TTestList"), QString(), 1, 0));
        QVERIFY(list && list->Initialized);
        QVERIFY(list->VyQ->Active());
        // Opening the list adds a row-number column to its command. The grid shows it first, under
        // SeqOrderTitle, and the record count matches the table's own count.
        QVERIFY(list->VyQ->CommandText().contains(QLatin1String("row_number() over ()")));
        QSqlQuery count = m_app->DB->Connection.exec(
            QStringLiteral("SELECT count(*) FROM {manager}.KEL_PRIVS"));
        QVERIFY(count.next());
        QCOMPARE(list->VyQ->RecordCount(), count.value(0).toInt());
        QCOMPARE(list->VyDBGrid1->model()->headerData(0, Qt::Horizontal).toString(), TKelActionList::SeqOrderTitle);

        m_app->MainForm->resize(900, 600);
        QApplication::processEvents();
        QWidget* viewport = list->VyDBGrid1->viewport();
        // The cell is in the third row and second column. A double click there must neither run
        // the handler, nor enter Edit, nor open a cell editor.
        const QRect cell = list->VyDBGrid1->visualRect(list->VyDBGrid1->model()->index(2, 1));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell.center());
        QCOMPARE(list->doubleClicks, 0);
        QCOMPARE(list->VyQ->State(), TKelSetState::Browse);
        // No cell editor was opened.
        QVERIFY(viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
    }

    void cellEditorKeysCommitAndStayInTheGrid_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<QString>("storedAfter");
        // Enter commits the cell and keeps the row in edit; Down also leaves the row, which writes it.
        QTest::newRow("enter") << int(Qt::Key_Return) << 1 << QStringLiteral("one");
        QTest::newRow("down") << int(Qt::Key_Down) << 2 << QStringLiteral("uno");
    }
    void cellEditorKeysCommitAndStayInTheGrid()
    {
        QFETCH(int, key);
        QFETCH(int, rowAfter);
        QFETCH(QString, storedAfter);
        TEditList* list = openEditList();
        TDoxDBGrid* grid = list->VyDBGrid1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, grid->kelModel()->columnOf(QStringLiteral("NAME"))));
        // F2 opens the cell editor, which must be a QLineEdit inside the grid holding the focus.
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor && grid->isAncestorOf(editor));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("uno"));
        QTest::keyClick(editor, Qt::Key(key));
        QApplication::processEvents(); // the grid commits the cell after the key
        // Either key must hand the focus back to the grid, and row 0 of the set holds "uno" either
        // way.
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(list->VyQ->RecNo(), rowAfter);
        QCOMPARE(list->VyQ->RowValue(0, list->VyQ->FieldIndex(QStringLiteral("NAME"))).toString(), QStringLiteral("uno"));
        QCOMPARE(storedName(1), storedAfter);
    }

    void closingWritesTheScreensEdit_data()
    {
        QTest::addColumn<bool>("wholeProgram");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");
        // Four rows: closing the tab or the whole program, each with a value or with empty text
        // that NOT NULL refuses.
        for (const bool wholeProgram : {false, true}) {
            const char* what = wholeProgram ? "program" : "tab";
            QTest::addRow("%s, a value", what) << wholeProgram << QStringLiteral("واحد") << true << QStringLiteral("واحد");
            QTest::addRow("%s, refused", what) << wholeProgram << QString() << false << QStringLiteral("one");
        }
    }
    void closingWritesTheScreensEdit()
    {
        QFETCH(bool, wholeProgram);
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        TEditList* list = openEditList();
        // A second screen lets the program close pass over another tab. The list is made current
        // again before typing.
        pages().OpenScreen(QStringLiteral("TOtherScreen"), QString(), 1, 0);
        tabs().setCurrentWidget(list->Tab);
        typeName(*list, typed);
        // Cleared so that only entries made while closing are counted.
        m_app->Log->Entries.clear();
        if (wholeProgram) {
            // TOtherScreen is current when the close is asked. On refusal the list's tab must come
            // forward.
            tabs().setCurrentIndex(1); // the screen that refuses comes forward
            QCOMPARE(m_app->MainForm->close(), closes);
            QCOMPARE(m_app->MainForm->isVisible(), !closes);
        } else {
            tabs().CloseActivePage();
            // After a close only TOtherScreen's tab is left. After a refusal both remain.
            QCOMPARE(tabs().count(), closes ? 1 : 2);
        }
        QCOMPARE(storedName(1), stored);
        // A refusal logs exactly one entry, of LogTyp 0, and shows the message box that the
        // scripted dialogs record.
        QCOMPARE(m_app->Log->Entries.size(), closes ? 0 : 1);
        if (closes)
            return;
        // The refusal is shown as an error, in a message box, over the screen that refused.
        QCOMPARE(m_app->Log->Entries.constFirst().LogTyp, 0);
        QVERIFY(!m_app->Log->Entries.constFirst().Msg.isEmpty());
        QCOMPARE(m_dialogs->shown.constLast().text, QStringLiteral("TVyMsg"));
        QCOMPARE(tabs().currentWidget(), list->Tab);
        QVERIFY(pages().OpenPages.size() == 2);
    }

    void changingThePasswordShowsItsMessages_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("pass1");
        QTest::addColumn<QString>("pass2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("passwordAfter");
        // The expected texts come from a TKelMSG instance, so the rows follow any change to its
        // wording.
        const TKelMSG messages;
        QTest::newRow("differing") << "قديم" << "جديد" << "جديد2" << messages.MsgPasswordsDiffer << "قديم";
        QTest::newRow("wrong old") << "خطأ" << "جديد" << "جديد" << messages.MsgOldPasswordWrong << "قديم";
        QTest::newRow("empty new") << "قديم" << "" << "" << messages.MsgPasswordEmpty << "قديم";
        QTest::newRow("changed") << "قديم" << "جديد" << "جديد" << messages.MsgPasswordChanged << "جديد";
    }

    void changingThePasswordShowsItsMessages()
    {
        QFETCH(QString, old);
        QFETCH(QString, pass1);
        QFETCH(QString, pass2);
        QFETCH(QString, message);
        QFETCH(QString, passwordAfter);
        // The password is set to the known old value before each row, so "wrong old" and "changed"
        // start alike.
        QVERIFY(m_app->DB->SetPassword(admin, QStringLiteral("قديم")));
        // TKelChPassF is not registered in init(), yet the manager must open it by name.
        auto* screen = qobject_cast<TKelChPassF*>(pages().OpenScreen(QStringLiteral("TKelChPassF"), QString(), 1, 0));
        QVERIFY(screen);
        QCOMPARE(screen->VyTitleText->text(), QStringLiteral("     تغيير كلمة المرور"));
        QCOMPARE(screen->UName->text(), admin);
        QVERIFY(screen->UName->isReadOnly());
        screen->OPass->setText(old);
        screen->Pass1->setText(pass1);
        screen->Pass2->setText(pass2);
        // Saving runs through the screen's action list. Its message must be the last log entry,
        // and the stored password is checked after reloading the user.
        screen->VyRActions->RunAction(screen->SaveAction);
        QCOMPARE(m_app->Log->Entries.constLast().Msg, message);
        QVERIFY(m_app->DB->LoadUser(admin));
        QVERIFY(m_app->DB->CheckPassword(admin, passwordAfter));
    }
};

KEL_TEST_MAIN(TestPages)

#include "tst_db_pages.moc"
