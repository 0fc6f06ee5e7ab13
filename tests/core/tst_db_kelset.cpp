// The framework dataset against a real database: fetching, editing, the
// generated writes and their bound values, refused writes, sorting, dates.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "core/KelSetGeneratorU.h"
#include "core/KelSetModelU.h"
#include "core/KelSetU.h"
#include "db/KelErrorsU.h"

#include <QSqlQuery>
#include <QStandardItemModel>
#include <QItemSelectionModel>

// Tests TKelSet against a live connection from TKelConnectionFixture. They cover fetching,
// editing, the statements TKelUpdateGenerator builds and their bound values, writes the server or
// the set refuses, sorting, dates, and the TKelSetModel view. Each test opens its own set on table
// T, which init rebuilds. Reported write errors are caught through the pending-error sink, so most
// tests end by checking that m_pendingError is still empty.
class TestKelSet : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    QString m_pendingError;

    // A small table with a text, a date, a date-time, a number and a blob column.
    void createTable()
    {
        // Only the number and blob column types differ between backends: SQLite gets REAL and
        // BLOB, the others DOUBLE PRECISION and BYTEA.
        const bool sqlite = m_connection->dialect().backend() == TKelBackend::SQLite;
        m_connection->exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(200), DAT DATE, "
                                          "STAMP TIMESTAMP, AMOUNT %1, PIC %2)")
                               .arg(sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION"),
                                    sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA")));
        // The date is bound, not written as a literal, so each backend stores a real DATE. Row 1
        // later reads back as 05/03/2024.
        m_connection->exec(QStringLiteral("INSERT INTO T (ID, NAME, DAT, AMOUNT) VALUES (1, 'one', ?, 1.5)"),
                           {QDate(2024, 3, 5)});
        // Row 2 leaves DAT, STAMP and PIC null, and the sort and model tests rely on its NAME
        // being 'two'.
        m_connection->exec(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (2, 'two', 2.5)"));
    }

    // The default passes a one-element exclusion list, which is not the empty list that
    // standardResolverNoticesAnotherWriter passes. By that test's own comment, an empty list puts
    // every original value in the WHERE clause. The set is opened before it is returned, with rows
    // in ID order, so its first record is ID 1.
    std::unique_ptr<TKelSet> openT(const QStringList& excluded = {QString()})
    {
        auto set = std::make_unique<TKelSet>();
        set->setKelServerDB(m_connection.get());
        set->setKelExcludFlds(excluded);
        set->setKelTblName(QStringLiteral("T"));
        set->setCommandText(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        set->Open();
        return set;
    }

    // Reads a column straight from the database with the id bound. Results therefore show what was
    // actually written, not what the set holds in memory.
    QVariant stored(const QString& column, int id)
    {
        return KelScalar(*m_connection, QStringLiteral("SELECT %1 FROM T WHERE ID = ?").arg(column), {id});
    }

    int rowCount()
    {
        return KelScalar(*m_connection, QStringLiteral("SELECT count(*) FROM T")).toInt();
    }

private Q_SLOTS:
    void init()
    {
        // When OpenDatabase reports false, the slot returns before building the table or
        // installing the sink.
        if (!OpenDatabase(QStringLiteral("kelset"), false))
            return;
        createTable();
        // The error is cleared and the sink reinstalled for every test, so a message left by one
        // test cannot satisfy the next test's check.
        m_pendingError.clear();
        TKelSet::setPendingErrorSink([this](const QString& message) { m_pendingError = message; });
    }

    void cleanup()
    {
        CloseDatabase();
    }

    void insertShapeAndValues()
    {
        auto set = openT();
        // The generator is given the qualified name S.T while the set reads T. The statements are
        // only inspected here, never run.
        const TKelUpdateGenerator generator(*set, QStringLiteral("S.T"));
        QVariantList values(set->FieldCount());
        values[set->FieldIndex(QStringLiteral("ID"))] = 7;
        values[set->FieldIndex(QStringLiteral("NAME"))] = QStringLiteral("x");
        // An empty string counts as no value. AMOUNT therefore gets no column and no placeholder,
        // which leaves two placeholders bound to 7 and "x".
        values[set->FieldIndex(QStringLiteral("AMOUNT"))] = QString(); // empty: left out
        const auto statement = generator.insert(values);
        QVERIFY(statement);
        // Column names are the ones the server reported (PostgreSQL folds them).
        QVERIFY(!statement->text.compare(QStringLiteral("INSERT INTO S.T (ID, NAME) values (?, ?)"), Qt::CaseInsensitive));
        // The case-insensitive match above cannot tell the keyword's or the table's case apart, so
        // this prefix check pins them exactly.
        QVERIFY(statement->text.startsWith(QStringLiteral("INSERT INTO S.T (")));
        QCOMPARE(statement->values, (QVariantList{7, QStringLiteral("x")}));
    }

    void updateShapeAndValues()
    {
        auto set = openT();
        const TKelUpdateGenerator generator(*set, QStringLiteral("S.T"));
        QVariantList before(set->FieldCount()), after(set->FieldCount());
        const int id = set->FieldIndex(QStringLiteral("ID")), name = set->FieldIndex(QStringLiteral("NAME")),
                  amount = set->FieldIndex(QStringLiteral("AMOUNT"));
        // ID is equal on both sides, so it only appears as the key in the WHERE clause and never
        // in SET.
        before[id] = after[id] = 3;
        before[name] = QStringLiteral("a");
        after[name] = QStringLiteral("b");
        // after[amount] is left as an invalid QVariant. The change from 4.5 to nothing is written
        // as a literal null with no placeholder, so the values are just NAME's new value and then
        // the key: ["b", 3].
        before[amount] = 4.5; // cleared: written as null
        const auto statement = generator.update(before, after);
        QVERIFY(statement);
        QVERIFY2(!statement->text.compare(QStringLiteral("UPDATE S.T SET NAME = ?, AMOUNT = null where ID = ?"),
                                          Qt::CaseInsensitive),
                 qPrintable(statement->text));
        QCOMPARE(statement->values, (QVariantList{QStringLiteral("b"), 3}));
        // Identical before and after values produce no statement at all.
        QVERIFY(!generator.update(before, before));
    }

    void deleteWithQuotedKey()
    {
        auto set = openT();
        // With QuoteKey set, the key is bound as the string "12" rather than the integer 12, as
        // the two checks below show.
        set->QuoteKey = true;
        const TKelUpdateGenerator generator(*set, QStringLiteral("S.T"));
        QVariantList before(set->FieldCount());
        before[set->FieldIndex(QStringLiteral("ID"))] = 12;
        const TKelStatement statement = generator.remove(before);
        QCOMPARE(statement.text, QStringLiteral("delete from  S.T where ID = ?"));
        QCOMPARE(statement.values.at(0).typeId(), QMetaType::QString);
        QCOMPARE(statement.values.at(0).toString(), QStringLiteral("12"));
    }

    // Each row holds text that would break a statement if it were pasted into the SQL: quotes, a
    // statement terminator, comment markers, backslashes, semicolons and right-to-left text with
    // quotes.
    void hostileTextIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << QStringLiteral("O'Brien");
        QTest::newRow("statement end") << QStringLiteral("x'); DROP TABLE T; --");
        QTest::newRow("comment") << QStringLiteral("a /* b */ -- c");
        QTest::newRow("backslash") << QStringLiteral("C:\\temp\\'x'\\");
        QTest::newRow("semicolon") << QStringLiteral("a;b;");
        QTest::newRow("arabic") << QStringLiteral("مستند 'رقم' ١٢٣");
    }
    // Runs insert, update, locate and delete on one record. Each write must store exactly the
    // typed text, which shows the value is bound and not spliced.
    void hostileTextIsStoredAsTyped()
    {
        QFETCH(QString, text);
        auto set = openT();
        set->Append();
        set->SetValue(QStringLiteral("ID"), 10);
        set->SetValue(QStringLiteral("NAME"), text);
        set->Post();
        QCOMPARE(stored(QStringLiteral("NAME"), 10).toString(), text);
        set->Edit();
        set->SetValue(QStringLiteral("NAME"), text + text);
        set->Post();
        QCOMPARE(stored(QStringLiteral("NAME"), 10).toString(), text + text);
        // Locate lands on the doubled text, so the delete below removes row 10 and the row count
        // returns to the original 2.
        QVERIFY(set->Locate(QStringLiteral("NAME"), text + text));
        set->Delete();
        QCOMPARE(rowCount(), 2);
        QVERIFY(m_pendingError.isEmpty());
    }

    // DISPLAY is excluded by a lowercase name while the alias is spelled Display, so the exclusion
    // matching is case-insensitive. kelSEQordr is not in the list, yet the clean post with no
    // pending change shows it is not written either. Only NAME reaches the database, and the
    // excluded value stays visible in the set itself.
    void excludedColumnsAreNeverWritten()
    {
        auto set = std::make_unique<TKelSet>();
        set->setKelServerDB(m_connection.get());
        set->setKelExcludFlds({QStringLiteral("display")});
        set->setKelTblName(QStringLiteral("T"));
        set->setCommandText(QStringLiteral("SELECT T.*, NAME || '!' AS Display, 1 AS kelSEQordr FROM T ORDER BY ID"));
        set->Open();
        set->Edit();
        set->SetValue(QStringLiteral("DISPLAY"), QStringLiteral("shown only"));
        set->SetValue(QStringLiteral("KELSEQORDR"), 99);
        set->SetValue(QStringLiteral("NAME"), QStringLiteral("uno"));
        set->Post();
        QVERIFY2(m_pendingError.isEmpty(), qPrintable(m_pendingError));
        QCOMPARE(set->ChangeCount(), 0);
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("uno"));
        QCOMPARE(set->AsString(QStringLiteral("display")), QStringLiteral("shown only"));
    }

    // The database is changed behind the set's back. Typing the value the set already holds
    // ("one") must produce no write, so the other writer's value survives.
    void unchangedEditWritesNothing()
    {
        auto set = openT();
        m_connection->exec(QStringLiteral("UPDATE T SET NAME = 'changed elsewhere' WHERE ID = 1"));
        set->Edit();
        set->SetValue(QStringLiteral("NAME"), QStringLiteral("one"));
        set->Post();
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("changed elsewhere"));
        QCOMPARE(set->ChangeCount(), 0);
    }

    // Posting a duplicate ID is refused by the server. The insert stays as one pending change, and
    // nothing in the table changes.
    void refusedWriteStaysPendingAndRetries()
    {
        auto set = openT();
        set->Append();
        set->SetValue(QStringLiteral("ID"), 1); // duplicate key
        set->SetValue(QStringLiteral("NAME"), QStringLiteral("dup"));
        set->Post();
        QVERIFY(!m_pendingError.isEmpty());
        QCOMPARE(set->ChangeCount(), 1);
        QCOMPARE(rowCount(), 2);
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("one"));
        m_pendingError.clear();
        // The failed record is still in the set, so editing its ID and posting again re-applies
        // the pending insert with the new key 3.
        set->Edit();
        set->SetValue(QStringLiteral("ID"), 3);
        set->Post(); // the next apply retries the pending insert
        QVERIFY2(m_pendingError.isEmpty(), qPrintable(m_pendingError));
        QCOMPARE(set->ChangeCount(), 0);
        QCOMPARE(stored(QStringLiteral("NAME"), 3).toString(), QStringLiteral("dup"));
    }

    void aSetWithoutTableRefusesEveryWrite_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("edit") << QStringLiteral("edit");
        QTest::newRow("insert") << QStringLiteral("insert");
        QTest::newRow("delete") << QStringLiteral("delete");
    }
    // With no table name set, every kind of change is refused with NoTableMessage and stays
    // pending. Asking for the pending statements then throws EKelDBError.
    void aSetWithoutTableRefusesEveryWrite()
    {
        QFETCH(QString, change);
        auto set = std::make_unique<TKelSet>();
        set->setKelServerDB(m_connection.get());
        set->setKelExcludFlds({QString()});
        set->setCommandText(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        set->Open();
        if (change == QLatin1String("delete")) {
            set->Delete();
        } else {
            // In the edit row no Edit call comes before SetValue, yet the test expects one pending
            // change. Typing a value therefore has to start the edit of the current row.
            if (change == QLatin1String("insert"))
                set->Append();
            set->SetValue(QStringLiteral("ID"), 5);
            set->SetValue(QStringLiteral("NAME"), QStringLiteral("typed"));
            set->Post();
        }
        QCOMPARE(m_pendingError, TKelUpdateGenerator::NoTableMessage);
        QCOMPARE(set->ChangeCount(), 1);
        QCOMPARE(rowCount(), 2);
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("one"));
        QVERIFY_THROWS_EXCEPTION(EKelDBError, set->PendingStatements());
    }

    // With cached updates on, the edit of row 1 and the delete of row 2 are only counted, and the
    // database keeps 'one'. Both are written only by ApplyUpdates, which this test expects to
    // return 0.
    void cachedUpdatesWaitForApply()
    {
        auto set = openT();
        set->setKelCachedUpdates(true);
        set->Edit();
        set->SetValue(QStringLiteral("NAME"), QStringLiteral("later"));
        set->Post();
        set->Next();
        set->Delete();
        QCOMPARE(set->ChangeCount(), 2);
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("one"));
        QCOMPARE(set->ApplyUpdates(-1), 0);
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("later"));
        QCOMPARE(rowCount(), 1);
    }

    // Without an exclusion list, the original values go into the WHERE clause. After another
    // writer sets AMOUNT to 9, the second update's WHERE clause still carries AMOUNT 1.5 and
    // matches no row. That is reported as an error, and the stored name stays 'mine'.
    void standardResolverNoticesAnotherWriter()
    {
        auto set = openT({}); // no exclusion list: every original value in the WHERE clause
        QVERIFY(!set->usesKeyGenerator());
        set->Edit();
        set->SetValue(QStringLiteral("NAME"), QStringLiteral("mine"));
        set->Post();
        QVERIFY2(m_pendingError.isEmpty(), qPrintable(m_pendingError));
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("mine"));
        m_connection->exec(QStringLiteral("UPDATE T SET AMOUNT = 9 WHERE ID = 1"));
        set->Edit();
        set->SetValue(QStringLiteral("NAME"), QStringLiteral("lost?"));
        set->Post();
        QVERIFY(!m_pendingError.isEmpty());
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("mine"));
    }

    // Dates show and parse as dd/MM/yyyy, and timestamps as dd/MM/yyyy HH:mm:ss. Field names here
    // are matched in any case ("dat" and "DAT").
    void datesShowAndEditAsDayMonthYear()
    {
        auto set = openT();
        QCOMPARE(set->Field(set->FieldIndex(QStringLiteral("DAT"))).kind, TKelFieldKind::Date);
        QCOMPARE(set->AsString(QStringLiteral("dat")), QStringLiteral("05/03/2024"));
        set->SetAsString(QStringLiteral("DAT"), QStringLiteral("31/12/2023"));
        set->SetAsString(QStringLiteral("STAMP"), QStringLiteral("01/02/2024 13:14:15"));
        set->Post();
        QVERIFY2(m_pendingError.isEmpty(), qPrintable(m_pendingError));
        // Refresh re-reads the rows, so the values checked below come back from the database
        // rather than from the edit buffer.
        set->Refresh();
        QCOMPARE(set->AsString(QStringLiteral("DAT")), QStringLiteral("31/12/2023"));
        QCOMPARE(set->AsString(QStringLiteral("STAMP")), QStringLiteral("01/02/2024 13:14:15"));
        try {
            // 31 February is impossible, so SetAsString must throw EKelError with the program's
            // date-format message instead of rolling over into March.
            set->SetAsString(QStringLiteral("DAT"), QStringLiteral("31/02/2024"));
            QFAIL("an impossible date was taken");
        } catch (const EKelError& error) {
            QCOMPARE(error.message(), QStringLiteral("خطأ في تنسيق التاريخ المدخل"));
        }
    }

    void everyKindRoundTrips()
    {
        // The length 6 is given explicitly so the leading zero byte does not end the array. The
        // quote and the backslash test that the blob is bound byte for byte.
        const QByteArray bytes("\x00\x01\xff'\\x", 6);
        const QDateTime stamp(QDate(2025, 7, 9), QTime(23, 59, 58));
        auto set = openT();
        set->Append();
        set->SetValue(QStringLiteral("ID"), 20);
        set->SetValue(QStringLiteral("PIC"), bytes);
        set->SetValue(QStringLiteral("AMOUNT"), -0.125);
        set->SetValue(QStringLiteral("STAMP"), stamp);
        set->Post();
        QVERIFY2(m_pendingError.isEmpty(), qPrintable(m_pendingError));
        // The parameter is named ID while the command says :id, so names are matched regardless of
        // case. Reopening with the new command fetches only row 20.
        set->Params = {{QStringLiteral("ID"), 20}};
        set->setCommandText(QStringLiteral("SELECT * FROM T WHERE ID = :id"));
        set->Open();
        QCOMPARE(set->RecordCount(), 1);
        QCOMPARE(set->Value(QStringLiteral("PIC")).toByteArray(), bytes);
        QCOMPARE(set->Value(QStringLiteral("AMOUNT")).toDouble(), -0.125);
        QCOMPARE(set->Value(QStringLiteral("STAMP")).toDateTime(), stamp);
        // NAME and DAT were never set on the appended record, so they must read back as null, not
        // as empty text.
        QVERIFY(set->Value(QStringLiteral("NAME")).isNull());
        QVERIFY(set->Value(QStringLiteral("DAT")).isNull());
    }

    // ':kept' inside quotes is a literal and must not be taken as a parameter. :Name2 and :name2
    // both bind the one parameter NAME2. The second open passes a value full of quotes that must
    // match nothing, giving 0 records rather than every row.
    void namedParametersAreBoundNotSpliced()
    {
        TKelSet set;
        set.setKelServerDB(m_connection.get());
        set.setCommandText(QStringLiteral("SELECT ':kept' AS literal, NAME, :Name2 AS echoed FROM T WHERE NAME = :name2"));
        set.Params = {{QStringLiteral("NAME2"), QStringLiteral("one")}};
        set.Open();
        QCOMPARE(set.RecordCount(), 1);
        QCOMPARE(set.AsString(QStringLiteral("literal")), QStringLiteral(":kept"));
        QCOMPARE(set.AsString(QStringLiteral("echoed")), QStringLiteral("one"));
        set.Close();
        set.Params = {{QStringLiteral("name2"), QStringLiteral("one' OR '1'='1")}};
        set.Open();
        QCOMPARE(set.RecordCount(), 0);
    }

    // SortBy names its index after the field name as typed, plus __IdxD for descending or __IdxA
    // for ascending. Sorting by NAME descending again reuses "name__IdxD" instead of adding a
    // third entry, so the name lookup ignores case.
    void sortingReusesItsIndex()
    {
        auto set = openT();
        TKelSet* raw = set.get();
        QVERIFY(raw->SortBy(QStringLiteral("name"), false));
        QCOMPARE(raw->IndexName(), QStringLiteral("name__IdxD"));
        // After the descending sort the current record is 'two', which comes first in that order.
        QCOMPARE(raw->AsString(QStringLiteral("NAME")), QStringLiteral("two"));
        QVERIFY(raw->SortBy(QStringLiteral("NAME"), true));
        QVERIFY(raw->SortBy(QStringLiteral("NAME"), false));
        QCOMPARE(raw->IndexDefs(), (QStringList{QStringLiteral("name__IdxD"), QStringLiteral("NAME__IdxA")}));
        // A blob column and an unknown column both return false, and the cursor stays on 'two'.
        QVERIFY(!raw->SortBy(QStringLiteral("PIC"), true));
        QVERIFY(!raw->SortBy(QStringLiteral("MISSING"), true));
        QCOMPARE(raw->AsString(QStringLiteral("NAME")), QStringLiteral("two"));
        raw->Close();
        raw->Open();
        // Closing and reopening drops the active index.
        QVERIFY(raw->IndexName().isEmpty());
    }

    void cancelledInsertLeavesNothing()
    {
        auto set = openT();
        int inserted = 0;
        // The AfterInsert handler runs once the empty record exists and fills its key.
        set->AfterInsert = [&](TKelSet& s) {
            ++inserted;
            s.SetValue(QStringLiteral("ID"), 50);
        };
        // Insert adds a third record in the set only. Cancel removes it again, leaving no pending
        // change and no database row.
        set->Insert();
        QCOMPARE(set->RecordCount(), 3);
        set->Cancel();
        QCOMPARE(set->RecordCount(), 2);
        QCOMPARE(inserted, 1);
        QCOMPARE(set->ChangeCount(), 0);
        QCOMPARE(rowCount(), 2);
    }

    void beforePostCanRefuse()
    {
        auto set = openT();
        // BeforePost throwing EKelAbort stops the post. The exception reaches the caller, the set
        // stays in Edit state, and nothing is written.
        set->BeforePost = [](TKelSet&) { throw EKelAbort(); };
        set->Edit();
        set->SetValue(QStringLiteral("NAME"), QStringLiteral("refused"));
        QVERIFY_THROWS_EXCEPTION(EKelAbort, set->Post());
        QCOMPARE(set->State(), TKelSetState::Edit);
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("one"));
    }

    void modelShowsChosenColumns()
    {
        auto set = openT();
        TKelSetModel model(set.get());
        // The entries are field, header, then width and a read-only flag. The header with '|' is
        // shown unchanged. MISSING names no field, so its cells have no data and cannot be edited,
        // and ID is read-only by its flag.
        model.setColumns({{QStringLiteral("name"), QStringLiteral("البيانات|الاسم")},
                          {QStringLiteral("MISSING"), QStringLiteral("غير موجود")},
                          {QStringLiteral("ID"), QStringLiteral("الرمز"), 40, true}});
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("البيانات|الاسم"));
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("two"));
        QVERIFY(!model.data(model.index(1, 1)).isValid());
        QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsEditable));
        QVERIFY(!(model.flags(model.index(1, 2)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
        // columnOf finds fields in any case and returns the model column (2), not the field index.
        QCOMPARE(model.columnOf(QStringLiteral("id")), 2);
        set->Close();
        // The chosen columns survive a reopen, and row 0's ID cell now shows the refetched value
        // 1.
        set->Open(); // reopening keeps the chosen columns
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("1"));
    }

    // A cell can be edited only when neither the whole model nor its column is read-only.
    void aReadOnlyModelOrColumnTakesNoTypedValue_data()
    {
        QTest::addColumn<bool>("readOnlyModel");
        QTest::addColumn<bool>("readOnlyColumn");
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable list") << false << false << true;
        QTest::newRow("read-only column") << false << true << false;
        QTest::newRow("read-only list") << true << false << false;
    }
    void aReadOnlyModelOrColumnTakesNoTypedValue()
    {
        QFETCH(bool, readOnlyModel);
        QFETCH(bool, readOnlyColumn);
        QFETCH(bool, editable);
        auto set = openT();
        TKelSetModel model(set.get());
        model.setColumns({{QStringLiteral("NAME"), QStringLiteral("الاسم"), 75, readOnlyColumn}});
        model.setReadOnly(readOnlyModel);
        const QModelIndex cell = model.index(1, 0);
        QCOMPARE(bool(model.flags(cell) & Qt::ItemIsEditable), editable);
        // setData must agree with the flags. Only an accepted value puts the set into Edit, so the
        // Post below writes 'typed' only in the editable case.
        QCOMPARE(model.setData(cell, QStringLiteral("typed")), editable);
        QCOMPARE(set->State(), editable ? TKelSetState::Edit : TKelSetState::Browse);
        set->Post();
        QCOMPARE(stored(QStringLiteral("NAME"), 2).toString(), editable ? QStringLiteral("typed") : QStringLiteral("two"));
    }

    // followCursor links the selection and the set both ways. Model column numbers here equal
    // field indexes because no columns were chosen.
    void modelFollowsCursorBothWays()
    {
        auto set = openT();
        TKelSetModel model(set.get());
        QItemSelectionModel selection(&model);
        model.followCursor(&selection);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, set->FieldIndex(QStringLiteral("DAT")))).toString(), QStringLiteral("05/03/2024"));
        selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        // Selecting model row 1 moves the set to record 2, since RecNo counts from 1 while model
        // rows count from 0.
        QCOMPARE(set->RecNo(), 2);
        set->First();
        QCOMPARE(selection.currentIndex().row(), 0);
        // Editing a cell on row 1 while the set is on row 0 first moves the set to that row and
        // then starts the edit there, as the RecNo check below shows.
        QVERIFY(model.setData(model.index(1, set->FieldIndex(QStringLiteral("NAME"))), QStringLiteral("edited")));
        QCOMPARE(set->RecNo(), 2);
        set->Post();
        QCOMPARE(stored(QStringLiteral("NAME"), 2).toString(), QStringLiteral("edited"));
    }
};

// Builds the test program's main function for this class.
KEL_TEST_MAIN(TestKelSet)
#include "tst_db_kelset.moc"
