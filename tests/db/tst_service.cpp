// Service texts as they are remembered, shown and logged: never with the
// password a URI may carry, and still naming the same database.
#include "KelTestMainU.h"
#include "db/KelErrorsU.h"
#include "db/KelServiceU.h"

#include <QTest>

namespace {
using Parameters = QList<QPair<QString, QString>>;

Parameters withoutPasswordParameter(Parameters parameters)
{
    parameters.removeIf([](const auto& parameter) { return parameter.first == QLatin1String("password"); });
    return parameters;
}
} // namespace

class TestService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rememberedServiceHasNoPassword_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("keptAsTyped");
        QTest::newRow("password in the user part") << "postgresql://archivist:s3cr%40t@db.example:5433/archive" << false;
        QTest::newRow("password as a parameter") << "postgres:///archive?host=/tmp/pg%20dir&password=s3cr%40t&user=u" << false;
        QTest::newRow("password with every sign") << "postgresql://u:%27%22%3B%26%3D%20s3cr%40t@h/d?sslmode=disable" << false;
        QTest::newRow("no password") << "postgresql://archivist@db.example/archive" << true;
        QTest::newRow("service name") << "archive_service" << true;
        QTest::newRow("sqlite file") << "/srv/archive/archive.sqlite" << true;
        QTest::newRow("local") << "local" << true;
    }

    void rememberedServiceHasNoPassword()
    {
        QFETCH(QString, service);
        QFETCH(bool, keptAsTyped);
        const QString remembered = TKelServiceAddress::withoutPassword(service);
        QVERIFY2(!remembered.contains(QStringLiteral("s3cr")), qPrintable(remembered));
        QCOMPARE(remembered == service, keptAsTyped);
        const TKelServiceAddress typed = TKelServiceAddress::parse(service);
        const TKelServiceAddress again = TKelServiceAddress::parse(remembered);
        QCOMPARE(again.backend, typed.backend);
        QCOMPARE(again.sqliteFile, typed.sqliteFile);
        QCOMPARE(again.pgParameters, withoutPasswordParameter(typed.pgParameters));
    }

    void mistypedUriErrorHasNoPassword_data()
    {
        QTest::addColumn<QString>("service");
        QTest::newRow("unclosed address") << "postgresql://u:s3cret@[::1/archive";
        QTest::newRow("bad escape in the password") << "postgresql://u:s3cr%zzet@host/archive";
        QTest::newRow("bad escape as a parameter") << "postgresql://host/archive?password=s3cr%zzet";
        QTest::newRow("unknown parameter") << "postgresql://u:s3cret@host/archive?s3cret=1";
        QTest::newRow("stray character") << "postgresql://u:s3cret@[::1]x/archive";
    }

    void mistypedUriErrorHasNoPassword()
    {
        QFETCH(QString, service);
        try {
            TKelServiceAddress::parse(service);
            QFAIL("the mistyped URI was taken");
        } catch (const EKelError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("عنوان قاعدة البيانات غير صالح")), qPrintable(error.message()));
            QVERIFY2(!error.message().contains(QStringLiteral("s3cr")), qPrintable(error.message()));
        }
    }
};

KEL_TEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
