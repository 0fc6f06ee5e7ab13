// The one rule for names from data that stand in SQL unquoted.
#include "KelTestMainU.h"
#include "db/KelErrorsU.h"
#include "db/KelIdentifierU.h"

#include <QTest>

class TestIdentifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainNamesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("letters, digits, underscore") << "Tpl_Deal2" << true;
        QTest::newRow("one letter") << "X" << true;
        QTest::newRow("30 characters") << QString(30, QLatin1Char('A')) << true;
        QTest::newRow("31 characters") << QString(31, QLatin1Char('A')) << false;
        QTest::newRow("leading underscore") << "_NOTE" << false;
        QTest::newRow("leading digit") << "1COL" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "A B" << false;
        QTest::newRow("quote") << "A\"B" << false;
        QTest::newRow("Arabic letters") << "اسم" << false;
        QTest::newRow("reserved word, any case") << "Order" << false;
        QTest::newRow("system column") << "ctid" << false;
        QTest::newRow("SQLite's own prefix") << "SQLITE_stat1" << false;
    }

    void plainNamesOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(KelIsPlainIdentifier(name), plain);
        bool refused = false;
        try {
            KelCheckIdentifier(name, QStringLiteral("test"));
        } catch (const EKelError& error) {
            refused = true;
            QVERIFY(error.message().contains(name));
        }
        QCOMPARE(refused, !plain);
    }
};

KEL_TEST_GUILESS_MAIN(TestIdentifier)
#include "tst_identifier.moc"
