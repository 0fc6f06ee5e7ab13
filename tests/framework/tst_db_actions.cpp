// The command path, the refresh, the title-click sort, the keys and the tool
// bar of an action list over a real table.
#include "KelTestMainU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "KelTestUsersU.h"

#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/VyLogU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "framework/actions/KelBtnU.h"
#include "framework/actions/KelactionsU.h"
#include "imaging/ImagingErrorU.h"

#include <QMouseEvent>

// Each test gets a fresh app with a table T of three rows whose NAME runs against ID (ID 1 is n3,
// ID 2 is n2, ID 3 is n1), a data set on T and an action list. Both the set and the list hang off
// one parent widget.
class TestActions : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<QWidget> m_screen;
    // Owned by m_screen as Qt children. Resetting m_screen in cleanup deletes them, so neither is
    // deleted on its own.
    TKelSet* m_set = nullptr;
    TKelActionList* m_list = nullptr;


    // The log's entries as "type:text" (and ":period" for timed ones).
    QStringList logged() const
    {
        // Lines keep the log's order, so tests can compare whole sequences. In the expectations
        // below, the leading type number is 1 for a success and 0 for a failure.
        QStringList lines;
        for (const TKelLogEntry& entry : m_app->Log->Entries)
            lines << QString::number(entry.LogTyp) + QLatin1Char(':') + entry.Msg;
        return lines;
    }

    // Counts rows in the database itself, not in m_set, so a test sees what a command really
    // wrote.
    int rows()
    {
        return KelScalar(db(), QStringLiteral("SELECT count(*) FROM T")).toInt();
    }

    // AddAction can hand a custom action a shortcut; the F1 test below depends on one. custom()
    // clears it, so these actions stay off the keyboard unless a test sets a key itself.
    TKelAction* custom(const QString& caption)
    {
        TKelAction* action = m_list->AddAction(TKelActionType::act_Custom, caption);
        action->setShortcut(QKeySequence());
        return action;
    }

private Q_SLOTS:
    void init()
    {
        // If the app fails to start, the test returns before any table or widget exists.
        if (!StartApp())
            return;
        db().exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(50))"));
        for (int id = 1; id <= 3; ++id)
            db().exec(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {id, QStringLiteral("n%1").arg(4 - id)});
        m_screen = std::make_unique<QWidget>();
        m_set = new TKelSet(m_screen.get());
        m_set->setKelServerDB(&db());
        // KelSeqOrdr is the row-number column that the wrapped refresh query adds, and T has no
        // such column.
        m_set->setKelExcludFlds({QStringLiteral("KelSeqOrdr")});
        m_set->setKelTblName(QStringLiteral("T"));
        m_list = new TKelActionList(m_screen.get());
        // Ordered by ID, so after a refresh the first row is always ID 1.
        m_list->sqlstr = QStringLiteral("SELECT * FROM T ORDER BY ID");
        m_list->setDataSource(m_set);
    }

    void cleanup()
    {
        // The widgets holding the set and list go first, before the app they use is stopped.
        m_screen.reset();
        StopApp();
    }

    // A delete asks for confirmation. Cancelling the first question leaves all three rows and
    // writes no log. A confirmed delete then asks twice more before it removes a row.
    void deleteKindAsksTwice()
    {
        TKelAction* remove = m_list->AddAction(TKelActionType::Aed_Delete);
        QVERIFY(remove->ConfirmNeed);
        QCOMPARE(remove->ConfirmMsg, QStringLiteral("هل تريد حذف السجل المحدد؟"));
        // Opens the set so there is a current row to delete.
        m_list->RefreshData();
        // Answers are queued before RunAction. The scripted dialogs hand them out in order as the
        // command asks its questions.
        m_dialogs->answerMessage(QMessageBox::Cancel);
        m_list->RunAction(remove);
        QCOMPARE(rows(), 3);
        QVERIFY(logged().isEmpty()); // a cancelled confirmation says nothing
        m_dialogs->answerMessage(QMessageBox::Ok);
        m_dialogs->answerMessage(QMessageBox::Ok);
        m_list->RunAction(remove);
        // Three questions in all: one from the cancelled run and two from the confirmed one.
        QCOMPARE(m_dialogs->messageTexts(), QStringList(3, TKelActionList::DeleteQuestion));
        QCOMPARE(rows(), 2);
        // Only the confirmed delete is logged, with a single success entry.
        QCOMPARE(logged(), QStringList{QStringLiteral("1:تم الحذف")});
    }

    void outcomesOfTheCommandPath()
    {
        // Five commands cover the outcomes: success, a failure reported by the handler, a veto
        // before the handler, a database error and an imaging error. Each run adds exactly one log
        // entry, in run order.
        TKelAction* ok = custom(QStringLiteral("أرشفة"));
        ok->OnHandle = [](QObject*, bool&, QString&) {};
        TKelAction* failing = custom(QStringLiteral("فشل"));
        failing->OnHandle = [](QObject*, bool& isFailed, QString& error) {
            isFailed = true;
            error = QStringLiteral("لم ينجح");
        };
        TKelAction* vetoed = custom(QStringLiteral("ممنوع"));
        // OnHanleBefore clearing canDo stops the command; its error text is logged and OnHandle is
        // skipped.
        vetoed->OnHanleBefore = [](QObject*, bool& canDo, QString& error) {
            canDo = false;
            error = QStringLiteral("غير مسموح");
        };
        // Reaching this handler records a test failure.
        vetoed->OnHandle = [](QObject*, bool&, QString&) { QFAIL("a vetoed command ran"); };
        TKelAction* badDate = custom(QStringLiteral("تاريخ"));
        // The expected log turns this database error into the date-format message, while the
        // imaging error below is logged with its own text.
        badDate->OnHandle = [](QObject*, bool&, QString&) { throw EKelDBError(QStringLiteral("ORA-01821: ddd format")); };
        TKelAction* damagedPage = custom(QStringLiteral("صورة"));
        damagedPage->OnHandle = [](QObject*, bool&, QString&) { throw EImagingError(QStringLiteral("الملف تالف")); };
        for (TKelAction* action : {ok, failing, vetoed, badDate, damagedPage})
            m_list->RunAction(action);
        QCOMPARE(logged(), (QStringList{QStringLiteral("1:تم أرشفة"), QStringLiteral("0:لم ينجح"),
                                        QStringLiteral("0:غير مسموح"), QStringLiteral("0:خطأ في تنسيق التاريخ المدخل"),
                                        QStringLiteral("0:الملف تالف")}));
        // With the real clock, a near-instant command logs a period of "0". The tests below show
        // the period counts whole seconds of command time.
        QCOMPARE(m_app->Log->Entries.first().Period, QStringLiteral("0"));
    }

    void successTimeLeavesOutTheDialogs()
    {
        // Worked trace: 1000 ms of work, then a 60000 ms dialog, a message answered with no time
        // passing, then 1000 ms more. That is 62000 ms in all, 60000 of them in dialogs, which
        // leaves a logged period of "2".
        qint64 now = 0;
        // Every duration in this test comes from `now`, advanced by hand, instead of the real
        // clock.
        KelSetCommandClock([&now] { return now; });
        TKelAction* work = custom(QStringLiteral("عمل"));
        work->OnHandle = [&now](QObject*, bool&, QString&) {
            now += 1000; // the command's own work
            QDialog question;
            KelDialogs().exec(question);
            KelDialogs().message(nullptr, TKelDialogs::Kind::Question, QString(), QStringLiteral("متأكد؟"));
            now += 1000;
        };
        // The person takes a minute over the dialog.
        m_dialogs->answerDialog([&now](QDialog&) {
            now += 60000;
            return int(QDialog::Accepted);
        });
        m_dialogs->answerMessage(QMessageBox::Ok);
        // KelTimeInDialogs accumulates over the whole run, so the test compares a before-and-after
        // difference.
        const qint64 answered = KelTimeInDialogs();
        m_list->RunAction(work);
        // The real clock is restored before any QCOMPARE, so a failed comparison cannot leave the
        // fake clock in place for later tests.
        KelSetCommandClock(nullptr);
        QCOMPARE(KelTimeInDialogs() - answered, qint64(60000));
        QCOMPARE(m_app->Log->Entries.last().Period, QStringLiteral("2"));
    }

    void aDialogOpenedFromADialogCountsOnce()
    {
        // The outer dialog lasts 60000 ms, and the inner one it opens accounts for 30000 ms of
        // that. Counted once, dialog time is 60000, not 90000. Of the 61000 ms elapsed, 1000 ms
        // remain as the command's time, so the period is "1".
        qint64 now = 0;
        KelSetCommandClock([&now] { return now; });
        TKelAction* work = custom(QStringLiteral("تصميم"));
        work->OnHandle = [&now](QObject*, bool&, QString&) {
            now += 1000;
            QDialog designer;
            KelDialogs().exec(designer);
        };
        // A minute in the window, half of it in a dialog the window opens.
        m_dialogs->answerDialog([&now](QDialog&) {
            now += 30000;
            QDialog inner;
            KelDialogs().exec(inner);
            return int(QDialog::Accepted);
        });
        m_dialogs->answerDialog([&now](QDialog&) {
            now += 30000;
            return int(QDialog::Accepted);
        });
        const qint64 answered = KelTimeInDialogs();
        m_list->RunAction(work);
        KelSetCommandClock(nullptr);
        QCOMPARE(KelTimeInDialogs() - answered, qint64(60000));
        QCOMPARE(m_app->Log->Entries.last().Period, QStringLiteral("1"));
    }

    void aClickQueuedBeforeACommandWaitsForIt()
    {
        QStringList ran;
        TKelAction* first = custom(QStringLiteral("الأول"));
        TKelAction* second = custom(QStringLiteral("الثاني"));
        first->OnHandle = [&ran](QObject*, bool&, QString&) { ran << QStringLiteral("first"); };
        second->OnHandle = [&ran](QObject*, bool&, QString&) { ran << QStringLiteral("second"); };
        // The bar makes a button for each action. Showing the screen gives the button a size, so a
        // click at its centre lands on it.
        m_list->BuildBar();
        m_screen->show();
        TKelActButton* button = nullptr;
        for (TKelActButton* candidate : m_list->Buttons())
            if (candidate->CmdAction == second)
                button = candidate;
        QVERIFY(button);
        // The second button was clicked while the first command was starting:
        // the click waits in the queue until the first command is over.
        const QPointF inside(button->width() / 2.0, button->height() / 2.0);
        // Both events are posted, not sent, so they wait in the queue. The release carries no held
        // button, as a real release does.
        for (const auto& [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton}, std::pair{QEvent::MouseButtonRelease, Qt::NoButton}})
            QCoreApplication::postEvent(button, new QMouseEvent(type, inside, button->mapToGlobal(inside), Qt::LeftButton,
                                                                held, Qt::NoModifier));
        m_list->RunAction(first);
        // The queued click has not run while the first command ran, so the command does not
        // process posted events meanwhile.
        QCOMPARE(ran, QStringList{QStringLiteral("first")});
        // Delivering the queue afterwards lets the click run the second command.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    // Setting ID to 2 on row 1 breaks T's primary key, so the post is refused. The failure must
    // produce exactly one error entry and leave nothing in PendingError to be reported a second
    // time.
    void refusedWriteIsReportedOnce()
    {
        m_list->RefreshData();
        TKelAction* post = m_list->AddAction(TKelActionType::Aed_Post);
        m_set->Edit();
        m_set->SetValue(QStringLiteral("ID"), 2); // the key of another row
        m_list->RunAction(post);
        QCOMPARE(logged().size(), 1);
        QVERIFY(logged().first().startsWith(QStringLiteral("0:")));
        QVERIFY(m_app->PendingError.isEmpty());
    }

    void refreshWrapsAndNumbersOnce()
    {
        // With a grid attached and the numbering left on, the refresh wraps sqlstr in a query that
        // adds a row_number column.
        TDoxDBGrid grid;
        grid.setDataSet(m_set);
        m_list->setDbGrid(&grid);
        m_list->RefreshData();
        QVERIFY(m_set->CommandText().startsWith(QStringLiteral("select kr.*, row_number() over () KelSeqOrdr from ( ")));
        QCOMPARE(m_set->AsString(QStringLiteral("KELSEQORDR")), QStringLiteral("1"));
        // Moves to ID 3 so the next refresh can be checked for keeping the current row.
        QVERIFY(m_set->Locate(QStringLiteral("ID"), 3));
        m_list->RefreshData();
        QCOMPARE(m_set->AsString(QStringLiteral("ID")), QStringLiteral("3")); // back to the same row
        QCOMPARE(grid.kelModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("م."));
        QCOMPARE(grid.kelModel()->headerData(1, Qt::Horizontal).toString().compare(QStringLiteral("ID"), Qt::CaseInsensitive), 0);
        // Three columns: the numbering column, ID and NAME. A second wrap would have added
        // another, so the second refresh wrapped only once.
        QCOMPARE(grid.kelModel()->columnCount(), 3);
    }

    void listWithoutGridOnlyFlipsTheFilter()
    {
        int made = 0;
        // The counter shows whether the panel maker was called at all.
        m_list->CreateFilterPanel = [&made](TKelActionList&) -> TKelFilterPanel* {
            ++made;
            return nullptr;
        };
        TKelAction* filter = m_list->AddAction(TKelActionType::AData_Filter);
        m_list->RunAction(filter);
        // Without a grid, the filter command only turns the visibility flag on and never calls
        // CreateFilterPanel.
        QVERIFY(m_list->FilterVisible());
        QCOMPARE(made, 0);
        m_list->HasSeqOrdr = false;
        // With HasSeqOrdr off, the refresh runs sqlstr unchanged.
        m_list->RefreshData();
        QCOMPARE(m_set->CommandText(), m_list->sqlstr);
    }

    void titleClicksSortUpDownUp()
    {
        TDoxDBGrid grid;
        grid.setDataSet(m_set);
        m_list->setDbGrid(&grid);
        // No numbering column, so the NAME column is found by name.
        m_list->HasSeqOrdr = false;
        m_list->RefreshData();
        const int name = grid.kelModel()->columnOf(QStringLiteral("NAME"));
        QStringList firsts;
        // Three clicks on NAME sort ascending (first row n1), then descending (n3), then ascending
        // again (n1). The marker ends in its ascending state.
        for (int click = 0; click < 3; ++click) {
            Q_EMIT grid.TitleClick(name);
            firsts << m_set->AsString(QStringLiteral("NAME"));
        }
        QCOMPARE(firsts, (QStringList{QStringLiteral("n1"), QStringLiteral("n3"), QStringLiteral("n1")}));
        QCOMPARE(grid.SortMarker(name), TSortMarker::smUpEh);
    }

    void keysReachTheFirstMatchOnly()
    {
        // Each handler adds a different power of ten, so the total shows exactly which handlers
        // ran.
        int runs = 0;
        TKelAction* hidden = custom(QStringLiteral("مخفي"));
        // The hidden action comes first among the F2 actions. The F2 press reaching nothing proves
        // that the first match is taken even when it is invisible, and the later visible one is
        // not tried.
        hidden->setShortcut(QKeySequence(Qt::Key_F2));
        hidden->setVisible(false);
        hidden->OnHandle = [&runs](QObject*, bool&, QString&) { runs += 100; };
        TKelAction* after = custom(QStringLiteral("بعده"));
        after->setShortcut(QKeySequence(Qt::Key_F2));
        after->OnHandle = [&runs](QObject*, bool&, QString&) { runs += 1; };
        // Added without custom(), so these two keep the shortcut AddAction gives them. The test
        // presses F1 for them.
        TKelAction* firstF1 = m_list->AddAction(TKelActionType::act_Custom, QStringLiteral("الأول"));
        // The first F1 action belongs to another category. It still wins the key (10) over the
        // second one (1000), though it gets no button.
        firstF1->Category = QStringLiteral("other");
        firstF1->OnHandle = [&runs](QObject*, bool&, QString&) { runs += 10; };
        TKelAction* secondF1 = m_list->AddAction(TKelActionType::act_Custom, QStringLiteral("الثاني"));
        secondF1->OnHandle = [&runs](QObject*, bool&, QString&) { runs += 1000; };
        m_list->BuildBar();
        QTest::keyClick(m_screen.get(), Qt::Key_F2); // the invisible first match runs nothing
        QCOMPARE(runs, 0);
        QTest::keyClick(m_screen.get(), Qt::Key_F1); // only the first of the F1 actions
        QCOMPARE(runs, 10);
        // No button or popup item for the invisible action nor for another category.
        QStringList captions;
        for (const TKelActButton* button : m_list->Buttons())
            captions << button->CmdAction->text();
        // The bar and the popup leave out the invisible action and the other-category one.
        QCOMPARE(captions, (QStringList{QStringLiteral("بعده"), QStringLiteral("الثاني")}));
        QCOMPARE(m_list->PopupMenu()->actions().size(), 2);
    }

    void recordBoxRules_data()
    {
        // Row 2 is current and its text is typed into the record box. Numbers from 1 to the count
        // (3) move the set. Zero, negative or too-large numbers keep row 2 and reset the box to
        // "2". Text that is not a number keeps row 2 and is left in the box as typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the count goes last") << "3" << 3 << "3";
        QTest::newRow("zero") << "0" << 2 << "2";
        QTest::newRow("negative") << "-1" << 2 << "2";
        QTest::newRow("above the count") << "4" << 2 << "2";
        QTest::newRow("not a number") << "abc" << 2 << "abc";
    }
    void recordBoxRules()
    {
        QFETCH(QString, typed);
        QFETCH(int, recNo);
        QFETCH(QString, shown);
        // Each data row starts from a fresh init, so the navigation bar is built anew.
        m_list->AddAction(TKelActionType::Anv_nav);
        m_list->BuildBar();
        m_list->RefreshData();
        // Starting on the middle row makes both a move (to 3) and staying put visible.
        m_set->SetRecNo(2);
        QCOMPARE(m_list->RecNoBox()->text(), QStringLiteral("2"));
        QCOMPARE(m_list->RecCountBox()->text(), QStringLiteral("3"));
        m_list->RecNoBox()->setText(typed);
        m_list->GotoRecNo();
        QCOMPARE(m_set->RecNo(), recNo);
        QCOMPARE(m_list->RecNoBox()->text(), shown);
    }

    void buttonsFollowTheEditState()
    {
        // The navigation and edit actions give buttons for several command kinds, checked here by
        // CmdType.
        m_list->AddAction(TKelActionType::Anv_nav);
        m_list->AddAction(TKelActionType::AEdit_EDit);
        m_list->BuildBar();
        m_list->RefreshData();
        // Searches from the end, so the last button of a kind decides. Returns false when no
        // button has that kind, so a missing button fails only the positive checks.
        auto enabled = [this](TKelActionType kind) {
            for (auto it = m_list->Buttons().crbegin(); it != m_list->Buttons().crend(); ++it)
                if ((*it)->CmdType == kind)
                    return (*it)->isEnabled();
            return false;
        };
        QVERIFY(enabled(TKelActionType::Aed_Add));
        QVERIFY(!enabled(TKelActionType::Aed_Post));
        // Browsing on row 1 disables First and Post but enables Add and Last.
        QVERIFY(!enabled(TKelActionType::Anv_First)); // on the first row
        QVERIFY(enabled(TKelActionType::Anv_Last));
        // In edit state, Add turns off and Post turns on.
        m_set->Edit();
        QVERIFY(!enabled(TKelActionType::Aed_Add));
        QVERIFY(enabled(TKelActionType::Aed_Post));
        m_set->Cancel();
        // On the last row, Next is off and Prior is on.
        m_set->Last();
        QVERIFY(!enabled(TKelActionType::Anv_Next));
        QVERIFY(enabled(TKelActionType::Anv_Prior));
    }
};

KEL_TEST_MAIN(TestActions)
#include "tst_db_actions.moc"
