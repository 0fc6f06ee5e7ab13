// Texts one backend would store and the other refuse, on the backend under
// test: both refuse them alike, before any statement, naming the field and
// its limit; texts up to the limit are stored whole.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "archive/TemplateInstallerU.h"
#include "core/KelSetU.h"
#include "db/KelErrorsU.h"
#include "db/KelTextLimitsU.h"

namespace {
// A template whose single text field PARTY lives in its own table TPL_LIMITS, so a template column
// can be tested next to the program's own tables.
QString contractTemplate()
{
    return QStringLiteral(R"({"ctrls": [
        {"CtrlType": "form", "Properties": {"Caption": "عقد", "TableName": "TPL_LIMITS"}},
        {"CtrlType": "singlelinetext", "Properties": {"BindTo": "PARTY", "Label": "الطرف الثاني"}}]})");
}
} // namespace

// m_pendingError receives messages through the pending-error sink that init installs on TKelSet.
// Each test starts with it empty.
class TestDbTextLimits : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    QString m_pendingError;

    // A dataset over one table of the program (or of a template).
    std::unique_ptr<TKelSet> openTable(const QString& schema, const QString& table, const QString& key)
    {
        // Builds a fresh dataset on the test connection over every row of one table. The {manager}
        // or {archive} placeholder is chosen by comparing the schema with the connection's manager
        // name.
        auto set = std::make_unique<TKelSet>();
        set->setKelServerDB(m_connection.get());
        set->setKelExcludFlds({QString()});
        set->KeyField = key;
        set->setKelUser(schema);
        set->setKelTblName(table);
        set->setCommandText(QStringLiteral("SELECT * FROM {%1}.%2").arg(schema == m_connection->names().manager
                                                                             ? QStringLiteral("manager")
                                                                             : QStringLiteral("archive"),
                                                                         table));
        set->Open();
        return set;
    }

private Q_SLOTS:
    void init()
    {
        if (!OpenDatabase(QStringLiteral("limits")))
            return;
        // Installs the template first, so TPL_LIMITS exists for the "template field" row.
        TKelTemplateInstaller(*m_connection).install(TKelTemplateDefinition::parse(contractTemplate()), QString());
        m_pendingError.clear();
        // The lambda captures this, so posting errors land in m_pendingError for the checks to
        // read.
        TKelSet::setPendingErrorSink([this](const QString& message) { m_pendingError = message; });
    }

    void cleanup()
    {
        CloseDatabase();
    }

    // Each row gives a table, its key field, a key value, the text column and its limit. The user
    // row has no key value because its key is the text column itself.
    void postedTextsAreLimitedAlike_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("keyValue");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("limit");
        QTest::newRow("project name") << false << "VYPROJECTS" << "ID" << QVariant(501) << "NAME" << 500;
        QTest::newRow("project name through the list's view") << false << "V_PROJECTS" << "ID" << QVariant(508) << "NAME" << 500;
        QTest::newRow("document name") << false << "VYPROJ_DOCS" << "ID" << QVariant(502) << "NAME" << 1000;
        QTest::newRow("folder name") << false << "VYPROJ_DOCS_FOLDERS" << "ID" << QVariant(503) << "NAME" << 1000;
        QTest::newRow("filter caption") << true << "KEL_FILTER_ITEMS" << "ID" << QVariant(504) << "FIELDCAPTION" << 200;
        QTest::newRow("filter value") << true << "KEL_FILTER_ITEMS" << "ID" << QVariant(505) << "V1" << 1000;
        QTest::newRow("role name") << true << "KEL_ROLE" << "ID" << QVariant(506) << "NAME" << 200;
        QTest::newRow("user name") << true << "KEL_USER" << "USRNAME" << QVariant() << "USRNAME" << 100;
        QTest::newRow("template field") << false << "TPL_LIMITS" << "ID" << QVariant(507) << "PARTY" << 4000;
    }

    void postedTextsAreLimitedAlike()
    {
        QFETCH(bool, manager);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QVariant, keyValue);
        QFETCH(QString, column);
        QFETCH(int, limit);
        const QString schema = manager ? m_connection->names().manager : m_connection->names().archive;
        const int before = openTable(schema, table, key)->RecordCount();
        // Each post opens a fresh dataset, sets the key only when one is given, sets the text and
        // posts it.
        const auto post = [&](const QString& text) {
            auto set = openTable(schema, table, key);
            set->Append();
            if (keyValue.isValid())
                set->SetValue(key, keyValue);
            set->SetValue(column, text);
            set->Post();
        };
        // Characters outside the basic plane count once, as the server counts them.
        const QString fits = QString(limit - 1, QChar(u'ن')) + QString::fromUtf8("\xF0\x9F\x93\x84");
        // The second text holds a NUL character. It is refused whatever its length, so its message
        // is not required to include the limit.
        for (const QString& text : {fits + QChar(u'x'), QStringLiteral("قبل") + QChar(u'\0') + QStringLiteral("بعد")}) {
            post(text);
            QVERIFY2(m_pendingError.contains(column, Qt::CaseInsensitive) && !m_pendingError.contains(QStringLiteral("ERROR")),
                     qPrintable(m_pendingError));
            if (!text.contains(QChar(u'\0')))
                QVERIFY2(m_pendingError.contains(QString::number(limit)), qPrintable(m_pendingError));
            m_pendingError.clear();
        }
        // An unchanged row count shows that neither refused text was stored.
        QCOMPARE(openTable(schema, table, key)->RecordCount(), before);
        post(fits);
        QVERIFY2(m_pendingError.isEmpty(), qPrintable(m_pendingError));
        auto stored = openTable(schema, table, key);
        QCOMPARE(stored->RecordCount(), before + 1);
        // A text of exactly the limit is stored and found again whole.
        QVERIFY(stored->Locate(column, fits));
    }

    void everyServerLimitIsKnown()
    {
        // Runs only on PostgreSQL, where information_schema gives the declared length of every
        // bounded character column.
        if (TKelTestDatabase::backendUnderTest() != TKelBackend::PostgreSQL)
            QSKIP("the limits are the server schema's; the server's catalogue checks them");
        // Schema names are lowercased to match the catalogue. Only base tables are read, so views
        // are not compared.
        QSqlQuery columns = m_connection->exec(
            QStringLiteral("SELECT c.table_name, c.column_name, c.character_maximum_length FROM information_schema.columns c "
                           "JOIN information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                           "WHERE c.table_schema IN (?, ?) AND t.table_type = 'BASE TABLE' "
                           "AND c.character_maximum_length IS NOT NULL"),
            {m_connection->names().manager.toLower(), m_connection->names().archive.toLower()});
        int checked = 0;
        while (columns.next()) {
            const QString table = columns.value(0).toString();
            const QString column = columns.value(1).toString();
            QCOMPARE(KelTextLimits::columnLimit(*m_connection, table, column), columns.value(2).toInt());
            ++checked;
        }
        // More than 50 compared columns shows that the query really reached both schemas.
        QVERIFY(checked > 50);
    }
};

KEL_TEST_GUILESS_MAIN(TestDbTextLimits)
#include "tst_db_textlimits.moc"
