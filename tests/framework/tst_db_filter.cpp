// The filter panel's where and order texts, run against real rows.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "db/KelErrorsU.h"
#include "framework/filter/VyFltrBuilderU.h"

// Table P has four rows chosen so each operator selects a distinct set. Row 3 has a null QTY; row
// 4 has nulls in NAME, PRICE and DAT.
class TestFilter : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    std::unique_ptr<TKelSet> m_rows;
    // This one builder serves every test and is bound to the columns again in each init.
    TKelFilterBuilder m_builder;

    // Builds the where text from the rows, runs it on the real database with its bound values, and
    // returns the matching IDs in ID order.
    QList<int> matching(const QList<TKelFilterRow>& rows)
    {
        const TKelSqlFragment where = m_builder.BuildWhere(rows, m_connection->dialect());
        TKelSet set;
        set.setKelServerDB(m_connection.get());
        // The fragment is glued straight after WHERE, so it must carry its own leading blank, as "
        // 1=1 " does.
        set.setCommandText(QStringLiteral("SELECT ID FROM P WHERE") + where.text + QStringLiteral(" ORDER BY ID"));
        set.Params = where.values;
        set.Open();
        QList<int> ids;
        for (int row = 0; row < set.RecordCount(); ++row)
            ids << set.RowValue(row, 0).toInt();
        return ids;
    }

    // Filter rows carry the operator's caption, not its code, so tests look the caption up by
    // code. Returns an empty string when no code matches.
    static QString op(const QString& code)
    {
        for (const TSqlOperation& operation : TKelFilterBuilder::Operations())
            if (operation.Code == code)
                return operation.Caption;
        return QString();
    }

private Q_SLOTS:
    void init()
    {
        if (!OpenDatabase(QStringLiteral("filter"), false))
            return;
        // SQLite gets REAL and BLOB; other backends get DOUBLE PRECISION and BYTEA.
        const bool sqlite = m_connection->dialect().backend() == TKelBackend::SQLite;
        m_connection->exec(QStringLiteral("CREATE TABLE P (ID INTEGER, NAME VARCHAR(100), QTY INTEGER, PRICE %1, DAT DATE, "
                                          "DONE BOOLEAN, PIC %2)")
                               .arg(sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION"),
                                    sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA")));
        const QString insert = QStringLiteral("INSERT INTO P (ID, NAME, QTY, PRICE, DAT) VALUES (?, ?, ?, ?, ?)");
        m_connection->exec(insert, {1, QStringLiteral("Alpha report"), 5, 1.5, QDate(2016, 3, 1)});
        m_connection->exec(insert, {2, QStringLiteral("beta O'Neil"), 10, 2.5, QDate(2016, 12, 31)});
        m_connection->exec(insert, {3, QStringLiteral("gamma تقرير"), QVariant(), 3.0, QDate(2017, 1, 1)});
        // Row 4 has only QTY set, so IS NULL on DAT selects it alone.
        m_connection->exec(insert, {4, QVariant(), 20, QVariant(), QVariant()});
        m_rows = std::make_unique<TKelSet>();
        m_rows->setKelServerDB(m_connection.get());
        m_rows->setCommandText(QStringLiteral("SELECT * FROM P"));
        m_rows->Open();
        QList<TKelFilterColumn> columns;
        for (int i = 0; i < m_rows->FieldCount(); ++i)
            columns.append({m_rows->Field(i).name, m_rows->Field(i).name.toUpper(), m_rows->Field(i).kind, true});
        // Filterable flag false: this column must not be offered.
        columns.append({QStringLiteral("HIDDEN"), QStringLiteral("HIDDEN"), TKelFieldKind::Text, false});
        // Visible, but not names that may stand in SQL unquoted.
        columns.append({QStringLiteral("_NOTE"), QStringLiteral("_NOTE"), TKelFieldKind::Text, true});
        columns.append({QStringLiteral("ORDER"), QStringLiteral("ORDER"), TKelFieldKind::Text, true});
        m_builder.BindColumns(columns);
    }

    void cleanup()
    {
        m_rows.reset();
        CloseDatabase();
    }

    // Only ID, NAME, QTY, PRICE and DAT are offered. DONE (boolean) and PIC (binary) are left out,
    // as are HIDDEN, _NOTE and ORDER.
    void onlyFilterableVisibleColumnsAreOffered()
    {
        QStringList captions;
        for (const Tfilterfield& field : m_builder.Fields())
            captions << field.Caption;
        QCOMPARE(captions, (QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("QTY"),
                                        QStringLiteral("PRICE"), QStringLiteral("DAT")}));
        // Two sort entries per field, ascending then descending, so NAME, the second field, sits
        // at indexes 2 and 3.
        QCOMPARE(m_builder.Orders().size(), 2 * captions.size());
        QCOMPARE(m_builder.Orders().at(2).Caption, QStringLiteral("NAME ...تصاعدي"));
        QCOMPARE(m_builder.Orders().at(3).Caption, QStringLiteral("NAME ...ننازلي"));
    }

    void everyOperatorSelectsTheRightRows_data()
    {
        // Worked cases: "eta" is in "beta", so NOT LIKE keeps 1 and 3, and row 4's null NAME
        // matches neither way. QTY > 5 gives 10 and 20, and the null QTY of row 3 drops out. Dates
        // are typed day/month/year, and the upper bound 31/12/2016 includes row 2, dated that very
        // day.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("v1");
        QTest::addColumn<QString>("v2");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("=") << "NAME" << "=" << "gamma تقرير" << "" << QList<int>{3};
        QTest::newRow("= with a quote") << "NAME" << "=" << "beta O'Neil" << "" << QList<int>{2};
        QTest::newRow("include, any case") << "NAME" << "INCLUDE" << "ALPHA" << "" << QList<int>{1};
        QTest::newRow("include, blank inside") << "NAME" << "INCLUDE" << "a rep" << "" << QList<int>{1};
        QTest::newRow("include arabic") << "NAME" << "INCLUDE" << "تقرير" << "" << QList<int>{3};
        QTest::newRow("not like") << "NAME" << "NOT LIKE" << "eta" << "" << QList<int>{1, 3};
        QTest::newRow("start with") << "NAME" << "STARTWITH" << "BETA" << "" << QList<int>{2};
        QTest::newRow("end with") << "NAME" << "ENDWITH" << "'neil" << "" << QList<int>{2};
        QTest::newRow(">") << "QTY" << ">" << "5" << "" << QList<int>{2, 4};
        QTest::newRow(">=") << "QTY" << ">=" << "10" << "" << QList<int>{2, 4};
        QTest::newRow("<=") << "QTY" << "<=" << "10" << "" << QList<int>{1, 2};
        QTest::newRow("<") << "QTY" << "<" << "10" << "" << QList<int>{1};
        QTest::newRow("= float") << "PRICE" << "=" << "2.5" << "" << QList<int>{2};
        QTest::newRow("between dates") << "DAT" << "BETWEEN" << "01/01/2016" << "31/12/2016" << QList<int>{1, 2};
        QTest::newRow("> date") << "DAT" << ">" << "31/12/2016" << "" << QList<int>{3};
        // IS NULL takes no value, so even text that is not a date is ignored rather than refused.
        QTest::newRow("is null ignores values") << "DAT" << "IS NULL" << "not a date" << "x" << QList<int>{4};
        QTest::newRow("is not null") << "QTY" << "IS NOT NULL" << "" << "" << QList<int>{1, 2, 4};
        // A caption that names no field adds no condition, so all four rows come back.
        QTest::newRow("unknown caption adds nothing") << "NOPE" << "=" << "1" << "" << QList<int>{1, 2, 3, 4};
    }
    void everyOperatorSelectsTheRightRows()
    {
        QFETCH(QString, field);
        QFETCH(QString, code);
        QFETCH(QString, v1);
        QFETCH(QString, v2);
        QFETCH(QList<int>, ids);
        QCOMPARE(matching({{field, op(code), v1, v2}}), ids);
    }

    void typedTextMatchesLiterally_data()
    {
        // Backslashes, percent signs and underscores in typed text match only themselves. As
        // wildcards, "a_r" would also match "Alpha report" (a, blank, r), yet only "data_raw" is
        // expected.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("includes a path") << "INCLUDE" << "C:\\docs" << QList<int>{5};
        QTest::newRow("starts with a share") << "STARTWITH" << "\\\\server\\" << QList<int>{6};
        // Row 5 holds "docs\" and row 4's null NAME matches neither way, leaving the other six
        // rows.
        QTest::newRow("does not include a backslash") << "NOT LIKE" << "docs\\" << QList<int>{1, 2, 3, 6, 7, 8};
        QTest::newRow("percent is no wildcard") << "INCLUDE" << "a%r" << QList<int>{};
        QTest::newRow("percent itself") << "ENDWITH" << "0%" << QList<int>{7};
        QTest::newRow("underscore is no wildcard") << "INCLUDE" << "a_r" << QList<int>{8};
    }
    void typedTextMatchesLiterally()
    {
        QFETCH(QString, code);
        QFETCH(QString, value);
        QFETCH(QList<int>, ids);
        // Rows 5 to 8 are added for every data row; init rebuilds P each time, so the IDs never
        // repeat.
        const QString insert = QStringLiteral("INSERT INTO P (ID, NAME) VALUES (?, ?)");
        m_connection->exec(insert, {5, QStringLiteral("C:\\docs\\2016")});
        m_connection->exec(insert, {6, QStringLiteral("\\\\server\\share")});
        m_connection->exec(insert, {7, QStringLiteral("up 50%")});
        m_connection->exec(insert, {8, QStringLiteral("data_raw")});
        QCOMPARE(matching({{QStringLiteral("NAME"), op(code), value, QString()}}), ids);
    }

    void conditionsCombine()
    {
        // No conditions select every row.
        QCOMPARE(matching({}), (QList<int>{1, 2, 3, 4}));
        // QTY >= 5 gives 1, 2 and 4. NAME containing "a" then drops row 4, whose NAME is null,
        // leaving 1 and 2.
        QCOMPARE(matching({{QStringLiteral("QTY"), op(QStringLiteral(">=")), QStringLiteral("5"), QString()},
                           {QStringLiteral("NAME"), op(QStringLiteral("INCLUDE")), QStringLiteral("a"), QString()}}),
                 (QList<int>{1, 2}));
        const TKelSqlFragment where = m_builder.BuildWhere({}, m_connection->dialect());
        QCOMPARE(where.text, QStringLiteral(" 1=1 "));
        const TKelSqlFragment between = m_builder.BuildWhere(
            {{QStringLiteral("DAT"), op(QStringLiteral("BETWEEN")), QStringLiteral("01/01/2016"), QStringLiteral("31/12/2016")}},
            m_connection->dialect());
        // Each condition follows the " 1=1 " base joined by "and". BETWEEN binds two numbered
        // named parameters instead of inlining the dates.
        QVERIFY2(between.text.endsWith(QStringLiteral(" and DAT BETWEEN :kelf1 and :kelf2"), Qt::CaseInsensitive),
                 qPrintable(between.text));
        // The typed 31/12/2016 reaches the query as a real date value.
        QCOMPARE(between.values.value(QStringLiteral("kelf2")).toDate(), QDate(2016, 12, 31));
    }

    void badValuesAreRefusedBeforeAnyQuery_data()
    {
        // BuildWhere throws EKelError while building, so matching never runs a query. For numbers
        // the message repeats the typed text, even when it is empty. Dates must be real and in
        // day/month/year form: 31/02 and the year-first form are both refused.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("impossible date") << "DAT" << "31/02/2016" << "خطأ في تنسيق التاريخ المدخل";
        QTest::newRow("american date") << "DAT" << "2016-01-31" << "خطأ في تنسيق التاريخ المدخل";
        QTest::newRow("text in a number") << "QTY" << "ten" << "القيمة المدخلة ليست رقماً: ten";
        QTest::newRow("empty number") << "PRICE" << "" << "القيمة المدخلة ليست رقماً: ";
    }
    void badValuesAreRefusedBeforeAnyQuery()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        try {
            m_builder.BuildWhere({{field, op(QStringLiteral("=")), value, QString()}}, m_connection->dialect());
            QFAIL("the value was taken");
        } catch (const EKelError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    void sortChoices_data()
    {
        // The first box decides: if it is empty, the order is empty even when later boxes are set.
        // Unknown text in a box is skipped while the boxes after it still count. The comparison
        // ignores case, so only the words and their order matter.
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("order");
        QTest::newRow("none") << QStringList{"", "", ""} << "";
        QTest::newRow("second alone gives nothing") << QStringList{"", "NAME ...تصاعدي", "QTY ...ننازلي"} << "";
        QTest::newRow("two") << QStringList{"NAME ...تصاعدي", "QTY ...ننازلي", ""} << "NAME asc,QTY desc";
        QTest::newRow("unknown text skipped") << QStringList{"NAME ...ننازلي", "nothing", "ID ...تصاعدي"} << "NAME desc,ID asc";
    }
    void sortChoices()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, order);
        QVERIFY(m_builder.BuildOrder(boxes.at(0), boxes.at(1), boxes.at(2)).compare(order, Qt::CaseInsensitive) == 0);
    }
};

KEL_TEST_GUILESS_MAIN(TestFilter)
#include "tst_db_filter.moc"
