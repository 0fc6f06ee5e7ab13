// Lookups against a small code table: typed texts, one and several hits, the
// choice dialog answered by script, and the edit box's keys.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "core/KelSetModelU.h"
#include "db/KelErrorsU.h"
#include "framework/lookup/KelLookUpU.h"

#include <QSignalSpy>

// Each test starts from a fresh CODES table that init() fills. m_offers counts how often a
// scripted choice dialog was shown, so a test can tell whether a single hit was taken without
// asking.
class TestLookup : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    int m_offers = 0;

    // A lookup whose choice dialog is scripted: it picks row `pick` (1-based) or cancels (0).
    std::unique_ptr<TKelLookUp> lookup(int pick = 0)
    {
        // The index query runs on the fixture's connection, so a lookup can only be built after
        // init() has opened the database.
        auto result = std::make_unique<TKelLookUp>(QStringLiteral("CODES"));
        result->IndexQuery().setKelServerDB(m_connection.get());
        // Choose receives the set of hits. Returning false means the dialog was cancelled.
        // SetRecNo(pick) makes row `pick` the chosen one, so lookup(2) picks the second hit.
        result->Choose = [this, pick](TKelSet& hits) {
            // The count goes up before the cancel check, so a cancelled offer is counted too.
            ++m_offers;
            if (pick == 0)
                return false;
            hits.SetRecNo(pick);
            return true;
        };
        return result;
    }

private Q_SLOTS:
    void init()
    {
        // Without an open database, the table and rows below are not created.
        if (!OpenDatabase(QStringLiteral("lookup"), false))
            return;
        // This stays set only while the test runs. cleanup() clears it before closing the
        // database, so it never points at a closed connection.
        TKelConnection::setProcessDefault(m_connection.get());
        m_connection->exec(QStringLiteral("CREATE TABLE CODES (ID INTEGER, NAME VARCHAR(100), NOTE VARCHAR(100))"));
        const QString insert = QStringLiteral("INSERT INTO CODES VALUES (?, ?, ?)");
        // The rows are picked for the typed-text cases. IDs 12 and 123 share the start "12". "ab
        // xx cd" and "AB_CD" differ in case and in what stands between "ab" and "cd". Row 7 holds
        // a quote and Arabic letters.
        m_connection->exec(insert, {12, QStringLiteral("Twelve"), QStringLiteral("n12")});
        m_connection->exec(insert, {123, QStringLiteral("One two three"), QStringLiteral("n123")});
        m_connection->exec(insert, {5, QStringLiteral("ab xx cd"), QStringLiteral("n5")});
        m_connection->exec(insert, {6, QStringLiteral("AB_CD"), QStringLiteral("n6")});
        m_connection->exec(insert, {7, QStringLiteral("O'Brien مشروع"), QStringLiteral("n7")});
        // Reset here because the counter is a member that lives across tests.
        m_offers = 0;
    }

    void cleanup()
    {
        TKelConnection::setProcessDefault(nullptr);
        CloseDatabase();
    }

    void typedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hits");
        // Worked cases against the five rows. "12-" asks for ID 12 exactly, giving 1 hit. "12" is
        // matched as a part, so 12 and 123 give 2. "ab cd" matches "ab xx cd" and "AB_CD", giving
        // 2. "-" alone lists all 5.
        QTest::newRow("number then dash is exact") << "12-" << 1;
        QTest::newRow("number alone is a part") << "12" << 2;
        QTest::newRow("blank matches any run, any case") << "ab cd" << 2;
        QTest::newRow("dash alone lists all") << "-" << 5;
        QTest::newRow("quote and arabic") << "o'brien مش" << 1;
        QTest::newRow("nothing") << "zzz" << 0;
    }
    void typedTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, hits);
        auto search = lookup();
        search->FindByText(text);
        // FindByText only fills the index query and never offers a choice, so the row count is the
        // raw number of hits.
        QCOMPARE(search->IndexQuery().RecordCount(), hits);
    }

    void typedCharactersMatchThemselves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        // The expected IDs come from rows the test body adds. "b%c" finds none because "%" is
        // literal. "0% o" finds only "50% off". "b_c" finds only AB_CD, although "abxc" in row 14
        // would match if "_" stood for any one character.
        QTest::newRow("backslash in a path") << "c:\\docs" << QStringList{"9"};
        QTest::newRow("leading backslashes") << "\\\\server\\" << QStringList{"11"};
        QTest::newRow("percent is no wildcard") << "b%c" << QStringList{};
        QTest::newRow("percent with a blank") << "0% o" << QStringList{"10"};
        QTest::newRow("underscore is no wildcard") << "b_c" << QStringList{"6"};
        QTest::newRow("exact number with a percent") << "1%-" << QStringList{};
    }
    void typedCharactersMatchThemselves()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        const QString insert = QStringLiteral("INSERT INTO CODES VALUES (?, ?, ?)");
        m_connection->exec(insert, {9, QStringLiteral("C:\\docs\\letters"), QString()});
        m_connection->exec(insert, {10, QStringLiteral("50% off"), QString()});
        m_connection->exec(insert, {11, QStringLiteral("\\\\server\\share"), QString()});
        // Row 14 holds "bxc", so a lookup that treated "_" as a wildcard would return 14 as well
        // as 6.
        m_connection->exec(insert, {14, QStringLiteral("abxc bxc"), QString()});
        auto search = lookup();
        search->FindByText(text);
        QStringList found;
        // Column 1 of the index query is read and compared with IDs. The list is sorted, so the
        // order in which the query returns rows does not matter.
        for (int row = 0; row < search->IndexQuery().RecordCount(); ++row)
            found << search->IndexQuery().RowValue(row, 1).toString();
        found.sort();
        QCOMPARE(found, ids);
    }

    void anEmptyNameJoinsAsEmptyText()
    {
        // Both NAME and NOTE are NULL, which tests how a missing name is joined into the full
        // name.
        m_connection->exec(QStringLiteral("INSERT INTO CODES VALUES (8, NULL, NULL)"));
        auto search = lookup();
        // With the delimiter " : ", the full name is the ID, the delimiter and the NULL name taken
        // as empty text, giving "8 : ". NameValue stays empty rather than holding a null marker.
        search->Delimater = QStringLiteral(" : ");
        QVERIFY(search->LookupText(QStringLiteral("8-")));
        QCOMPARE(search->IndexQuery().AsString(QStringLiteral("KelFullName")), QStringLiteral("8 : "));
        QVERIFY(search->NameValue.isEmpty());
    }

    void unsearchableTextIsRefusedAlike_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        // The first row is 60000 characters, and its error must name 1000, the longest search
        // allowed. The second row hides a NUL inside a name that would otherwise match.
        QTest::newRow("longer than a search") << QString(60000, QChar(u'x')) << "1000";
        QTest::newRow("NUL") << QStringLiteral("Tw") + QChar(u'\0') + QStringLiteral("elve") << "نص البحث";
    }
    void unsearchableTextIsRefusedAlike()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        auto search = lookup();
        // FindByText has to throw EKelError before it searches. Reaching QFAIL means the text was
        // run as a query.
        try {
            search->FindByText(text);
            QFAIL("the text was searched for");
        } catch (const EKelError& error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
        // After the refusal the same lookup still works. Exactly 1000 characters is accepted and
        // simply finds nothing.
        search->FindByText(QString(1000, QChar(u'x'))); // the longest search still runs
        QCOMPARE(search->IndexQuery().RecordCount(), 0);
    }

    void oneHitIsTakenAtOnce()
    {
        auto search = lookup();
        // LFields names extra columns whose values the lookup copies into LValues when a row is
        // taken.
        search->LFields = QStringList{QStringLiteral("NOTE")};
        // "12-" has one hit, so Choose is never called (m_offers stays 0). All values come from
        // that row, and the full name joins ID and name with the default " - ".
        QVERIFY(search->LookupText(QStringLiteral("12-")));
        QCOMPARE(m_offers, 0);
        QCOMPARE(search->IDValue, QStringLiteral("12"));
        QCOMPARE(search->NameValue, QStringLiteral("Twelve"));
        QCOMPARE(search->NoValue, QStringLiteral("12"));
        QCOMPARE(search->LValues, QStringList{QStringLiteral("n12")});
        QCOMPARE(search->IndexQuery().AsString(QStringLiteral("KelFullName")), QStringLiteral("12 - Twelve"));
        // An empty text keeps the earlier choice; a text without hits clears it.
        QVERIFY(search->LookupText(QString()));
        QCOMPARE(search->IDValue, QStringLiteral("12"));
        // A text without hits returns false and clears IDValue and LValues, unlike the empty text
        // before it.
        QVERIFY(!search->LookupText(QStringLiteral("zzz")));
        QVERIFY(search->IDValue.isEmpty());
        QVERIFY(search->LValues.isEmpty());
    }

    void severalHitsAreOffered()
    {
        // "ab cd" has two hits, so Choose runs once and picks row 2. IDValue must then equal
        // column 1 of the second row (index 1) of the index query.
        auto accepting = lookup(2);
        QVERIFY(accepting->LookupText(QStringLiteral("ab cd")));
        QCOMPARE(m_offers, 1);
        QCOMPARE(accepting->IDValue, accepting->IndexQuery().RowValue(1, 1).toString());
        // "-" has five hits, and this Choose cancels. LookupText returns false and leaves IDValue
        // empty. m_offers is shared by both lookups, hence 2.
        auto cancelling = lookup(0);
        QVERIFY(!cancelling->LookupText(QStringLiteral("-")));
        QCOMPARE(m_offers, 2);
        QVERIFY(cancelling->IDValue.isEmpty());
    }

    void conditionAndChangeCheck()
    {
        auto search = lookup(1);
        // Condition narrows every search. "ID > 10" leaves only 12 and 123, so "-" lists 2 rows.
        search->Condition = QStringLiteral("ID > 10");
        search->FindByText(QStringLiteral("-"));
        QCOMPARE(search->IndexQuery().RecordCount(), 2);
        QVERIFY(search->LookupID(QStringLiteral("123")));
        QCOMPARE(search->NameValue, QStringLiteral("One two three"));
        // LookupChanged compares the typed text with the current ID. "123-" names the current ID,
        // so nothing changed. "12-" names another code, so it changed.
        QVERIFY(!search->LookupChanged(QStringLiteral("123-"), QStringLiteral("123")));
        QVERIFY(search->LookupChanged(QStringLiteral("12-"), QStringLiteral("123")));
    }

    void gridCellTextGoesThroughTheLookup()
    {
        // A row naming a code by its ID, with the code's name shown beside it.
        m_connection->exec(QStringLiteral("CREATE TABLE GRANTS (ID INTEGER, CODEID INTEGER)"));
        m_connection->exec(QStringLiteral("INSERT INTO GRANTS VALUES (1, 5)"));
        // codename comes from the join and is named in KelExcludFlds, while GRANTS is the table
        // Post writes to.
        TKelSet grants;
        grants.setKelServerDB(m_connection.get());
        grants.setKelExcludFlds({QStringLiteral("codename")});
        grants.setKelTblName(QStringLiteral("GRANTS"));
        grants.setCommandText(QStringLiteral("SELECT GRANTS.*, CODES.NAME codename FROM GRANTS LEFT JOIN CODES ON CODES.ID = GRANTS.CODEID"));
        grants.Open();
        auto search = lookup(0);
        // The cell editor sends the typed text through the lookup. Only when it names a code other
        // than the row's CODEID are CODEID and codename overwritten.
        grants.SetFieldEditor(QStringLiteral("CODENAME"), [&search](TKelSet& row, const QString& text) {
            if (search->LookupChanged(text, row.AsString(QStringLiteral("CODEID")))) {
                row.SetValue(QStringLiteral("CODEID"), search->IDValue);
                row.SetValue(QStringLiteral("codename"), search->NameValue);
            }
        });
        TKelSetModel model(&grants);
        // "twelve" matches only "Twelve", with any case, so there is one hit and no dialog.
        // lookup(0) would have cancelled if asked.
        QVERIFY(model.setData(model.index(0, grants.FieldIndex(QStringLiteral("codename"))), QStringLiteral("twelve")));
        QCOMPARE(grants.AsString(QStringLiteral("codename")), QStringLiteral("Twelve"));
        // Post writes the row back. The fresh query reads CODEID from the table, not from the set.
        grants.Post();
        QSqlQuery stored = m_connection->exec(QStringLiteral("SELECT CODEID FROM GRANTS WHERE ID = 1"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toInt(), 12);
        // A text without a hit leaves the row as it was.
        QVERIFY(model.setData(model.index(0, grants.FieldIndex(QStringLiteral("codename"))), QStringLiteral("zzz")));
        // setData still succeeded, yet the editor wrote nothing, so CODEID stays 12.
        QCOMPARE(grants.AsString(QStringLiteral("CODEID")), QStringLiteral("12"));
    }

    void oneEnterSearchesOnceWhileTheChoiceTakesTheFocus()
    {
        // The edit box owns its lookup, which is set up through KelLookUp() like a standalone one.
        TKelLookEdit edit;
        edit.KelLookUp().TableName = QStringLiteral("CODES");
        edit.KelLookUp().IndexQuery().setKelServerDB(m_connection.get());
        int offers = 0;
        edit.KelLookUp().Choose = [&](TKelSet& hits) {
            ++offers;
            // The choice dialog takes the focus from the edit, as a window of its own does.
            QFocusEvent leaving(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(&edit, &leaving);
            hits.SetRecNo(1);
            return true;
        };
        QSignalSpy found(&edit, &TKelLookEdit::OnFind);
        // "1" gives more than one hit, so Return reaches the scripted Choose.
        edit.setText(QStringLiteral("1"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(offers, 1);
        QCOMPARE(found.count(), 1);
        QVERIFY(edit.Settled());
    }

    void editBoxKeys()
    {
        TKelLookEdit edit;
        edit.KelLookUp().TableName = QStringLiteral("CODES");
        edit.KelLookUp().IndexQuery().setKelServerDB(m_connection.get());
        edit.KelLookUp().Choose = [](TKelSet&) { return false; };
        QSignalSpy found(&edit, &TKelLookEdit::OnFind);
        QSignalSpy notFound(&edit, &TKelLookEdit::OnNotFind);
        // "12-" is a single hit. Return emits OnFind with the ID as its second argument and
        // replaces the text with the full name.
        edit.setText(QStringLiteral("12-"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(1).toString(), QStringLiteral("12"));
        QCOMPARE(edit.text(), QStringLiteral("12 - Twelve"));
        QVERIFY(edit.Settled());
        // Typing unsettles the edit. Escape restores the last found full name and settles it
        // again.
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QVERIFY(!edit.Settled());
        QTest::keyClick(&edit, Qt::Key_Escape);
        QCOMPARE(edit.text(), QStringLiteral("12 - Twelve"));
        QVERIFY(edit.Settled());
        edit.setText(QStringLiteral("zzz"));
        // Keypad Enter acts like Return. A text without hits emits OnNotFind, clears IDValue and
        // puts SearchHint in the tooltip.
        QTest::keyClick(&edit, Qt::Key_Enter);
        QCOMPARE(notFound.count(), 1);
        QVERIFY(edit.KelLookUp().IDValue.isEmpty());
        QCOMPARE(edit.toolTip(), TKelLookEdit::SearchHint);
    }
};

KEL_TEST_MAIN(TestLookup)
#include "tst_db_lookup.moc"
