// Reading rows straight from the driver: the kind of a computed column, and
// local date-times turned into instants the way the system clock does.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "db/KelRowReaderU.h"

#include <QDateTime>

#include <cstdlib>
#include <ctime>

namespace {
// What a reader hands over, as text that a test can compare.
QString shown(const TKelColumn& column, const TKelCell& cell)
{
    if (cell.null)
        return QStringLiteral("null");
    switch (column.kind) {
    case TKelFieldKind::Integer:
    case TKelFieldKind::Boolean:
        return QString::number(cell.number);
    case TKelFieldKind::Float:
        return QString::number(cell.real);
    case TKelFieldKind::Date:
        return QDate::fromJulianDay(cell.number).toString(Qt::ISODate);
    case TKelFieldKind::DateTime:
        return QDateTime::fromMSecsSinceEpoch(cell.number).toString(Qt::ISODate);
    case TKelFieldKind::Text:
    case TKelFieldKind::Blob:
        break;
    }
    return QString::fromUtf8(cell.bytes, qsizetype(cell.size));
}

struct TReadResult {
    std::vector<TKelColumn> columns;
    QList<QStringList> rows;
    QList<std::int64_t> numbers; // the first column's raw numbers
};

TReadResult readAll(TKelConnection& connection, const QString& text)
{
    TReadResult result;
    KelReadRows(
        connection, text, {}, [&](const std::vector<TKelColumn>& columns) { result.columns = columns; },
        [&](const TKelCell* cells) {
            QStringList row;
            for (std::size_t c = 0; c < result.columns.size(); ++c)
                row << shown(result.columns[c], cells[c]);
            result.rows << row;
            result.numbers << cells[0].number;
        });
    return result;
}
} // namespace

Q_DECLARE_METATYPE(TKelFieldKind)

class TestRowReader : public QObject, public TKelConnectionFixture {
    Q_OBJECT


private Q_SLOTS:
    void initTestCase()
    {
        // A zone that moves its clocks, so that both offsets are read.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void init()
    {
        if (!OpenDatabase(QStringLiteral("reader"), false))
            return;
        m_connection->exec(QStringLiteral("CREATE TABLE R (ID INTEGER, NAME VARCHAR(50), DAT DATE, STAMP TIMESTAMP)"));
        const QString insert = QStringLiteral("INSERT INTO R (ID, NAME, DAT, STAMP) VALUES (?, ?, ?, ?)");
        m_connection->exec(insert, {1, QVariant(), QVariant(), QVariant()});
        m_connection->exec(insert, {2, QStringLiteral("b"), QStringLiteral("2024-01-02"), QStringLiteral("2024-01-02 03:04:05")});
        m_connection->exec(insert, {3, QStringLiteral("c"), QStringLiteral("2023-12-31"), QStringLiteral("2024-07-08 09:10:11")});
    }

    void cleanup()
    {
        CloseDatabase();
    }

    void computedColumnsTakeTheKindOfTheirFirstValue_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<TKelFieldKind>("kind");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("number, empty first") << "CASE WHEN ID = 1 THEN NULL ELSE ID * 10 END" << TKelFieldKind::Integer
                                             << QStringList{"null", "20", "30"};
        QTest::newRow("fraction, empty first") << "CASE WHEN ID = 1 THEN NULL ELSE ID / 4.0 END" << TKelFieldKind::Float
                                               << QStringList{"null", "0.5", "0.75"};
        QTest::newRow("date, empty first") << "CASE WHEN ID = 1 THEN NULL ELSE DAT END" << TKelFieldKind::Date
                                           << QStringList{"null", "2024-01-02", "2023-12-31"};
        QTest::newRow("date-time") << "COALESCE(STAMP, STAMP)" << TKelFieldKind::DateTime
                                   << QStringList{"null", "2024-01-02T03:04:05", "2024-07-08T09:10:11"};
        QTest::newRow("text that is no date") << "COALESCE(NAME, '') || '-1'" << TKelFieldKind::Text
                                              << QStringList{"-1", "b-1", "c-1"};
        QTest::newRow("a declared column stays itself") << "DAT" << TKelFieldKind::Date
                                                        << QStringList{"null", "2024-01-02", "2023-12-31"};
    }
    void computedColumnsTakeTheKindOfTheirFirstValue()
    {
        QFETCH(QString, expression);
        QFETCH(TKelFieldKind, kind);
        QFETCH(QStringList, values);
        // As the lists read it: wrapped, with a running number beside it.
        const TReadResult read = readAll(
            *m_connection,
            QStringLiteral("select kr.*, row_number() over () KelSeqOrdr from (SELECT %1 AS X FROM R ORDER BY ID) kr")
                .arg(expression));
        QCOMPARE(read.columns.size(), std::size_t(2));
        QCOMPARE(read.columns[0].kind, kind);
        QCOMPARE(read.columns[1].kind, TKelFieldKind::Integer);
        QStringList got;
        for (const QStringList& row : read.rows)
            got << row.at(0);
        QCOMPARE(got, values);
        QCOMPARE(read.rows.last().at(1), QStringLiteral("3"));
    }

    void anExpressionEmptyInEveryRowIsText()
    {
        const TReadResult read = readAll(*m_connection, QStringLiteral("SELECT ID, CASE WHEN ID > 9 THEN ID END AS X FROM R ORDER BY ID"));
        QCOMPARE(read.rows.size(), 3);
        QCOMPARE(read.rows.at(2), (QStringList{QStringLiteral("3"), QStringLiteral("null")}));
    }

    void dateTimesAreTheInstantsOfTheLocalClock_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::newRow("winter") << "2024-01-02 03:04:05";
        QTest::newRow("summer") << "2024-07-08 09:10:11";
        QTest::newRow("before the spring change") << "2024-03-31 01:59:59";
        QTest::newRow("after the spring change") << "2024-03-31 03:00:00";
        QTest::newRow("before the autumn change") << "2024-10-27 01:59:59";
        QTest::newRow("after the autumn change") << "2024-10-27 03:00:00";
        QTest::newRow("the epoch") << "1970-01-01 00:00:00";
        QTest::newRow("long ago") << "1901-05-06 07:08:09";
        QTest::newRow("far ahead") << "2150-08-09 10:11:12";
        QTest::newRow("fractions of a second") << "2024-05-06 07:08:09.250";
    }
    void dateTimesAreTheInstantsOfTheLocalClock()
    {
        QFETCH(QString, stamp);
        m_connection->exec(QStringLiteral("INSERT INTO R (ID, STAMP) VALUES (9, ?)"), {stamp});
        const TReadResult read = readAll(*m_connection, QStringLiteral("SELECT STAMP FROM R WHERE ID = 9"));
        QCOMPARE(read.columns[0].kind, TKelFieldKind::DateTime);
        const QDateTime local = QDateTime::fromString(stamp, stamp.size() > 19 ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                                                                : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(local.isValid());
        QCOMPARE(read.numbers.at(0), local.toMSecsSinceEpoch());
    }
};

KEL_TEST_GUILESS_MAIN(TestRowReader)
#include "tst_db_rowreader.moc"
