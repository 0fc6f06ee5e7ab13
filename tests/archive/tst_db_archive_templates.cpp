// The template installer on the backend under test: bad definitions are
// refused by name with nothing created; a good one gets its tables and
// catalogue rows and is found by the project template lookup.
#include "KelTestMainU.h"
#include "KelTestDbU.h"

#include "archive/TemplateInstallerU.h"
#include "db/KelErrorsU.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlRecord>
#include <QStringEncoder>

namespace {
// Builds one control in the shape the definition format uses: a CtrlType naming the kind and a
// Properties object.
QJsonObject ctrl(const QString& type, const QJsonObject& properties)
{
    return QJsonObject{{QStringLiteral("CtrlType"), type}, {QStringLiteral("Properties"), properties}};
}

// Builds an input control bound to a column; X and Y are fixed positions that no test varies.
QJsonObject input(const QString& type, const QString& bindTo, const QString& label)
{
    return ctrl(type, {{QStringLiteral("BindTo"), bindTo}, {QStringLiteral("Label"), label},
                       {QStringLiteral("X"), 10}, {QStringLiteral("Y"), 20}});
}

// Builds a grid bound to a detail table; each data column's label is its name followed by a fixed
// Arabic word, which goodDefinitionIsInstalledAndFound expects back in T_METADATA_FLDS.
QJsonObject grid(const QString& table, const QStringList& columns)
{
    QJsonArray dataColumns;
    for (const QString& column : columns)
        dataColumns.append(QJsonObject{{QStringLiteral("bindto"), column}, {QStringLiteral("label"), column + QStringLiteral(" عنوان")}});
    return ctrl(QStringLiteral("grid"), {{QStringLiteral("BindTo"), table}, {QStringLiteral("Label"), QStringLiteral("الدفعات")},
                                         {QStringLiteral("DataColumns"), dataColumns}});
}

// A contract template: three input fields and a grid of payments.
QJsonObject contract(const QString& table = QStringLiteral("TPL_CONTRACT"))
{
    // Element order matters to contractWith: 0 is the form, 1 to 3 are PARTY, SIGNED_ON and
    // AMOUNT, and 4 is the grid.
    QJsonArray ctrls{ctrl(QStringLiteral("form"), {{QStringLiteral("Caption"), QStringLiteral("عقد")},
                                                   {QStringLiteral("TableName"), table},
                                                   {QStringLiteral("Label"), QStringLiteral("بيانات العقد")}}),
                     input(QStringLiteral("singlelinetext"), QStringLiteral("PARTY"), QStringLiteral("الطرف الثاني")),
                     input(QStringLiteral("date"), QStringLiteral("SIGNED_ON"), QStringLiteral("تاريخ التوقيع")),
                     input(QStringLiteral("number"), QStringLiteral("AMOUNT"), QStringLiteral("القيمة")),
                     grid(QStringLiteral("TPL_CONTRACT_PAY"), {QStringLiteral("DUE"), QStringLiteral("SUM_PAID")})};
    return QJsonObject{{QStringLiteral("ctrls"), ctrls}};
}

QString text(const QJsonObject& object)
{
    // goodDefinitionIsInstalledAndFound compares the stored OBJ column against this serialized
    // text.
    return QString::fromUtf8(QJsonDocument(object).toJson());
}

// Replaces one property of one element of the contract template.
QString contractWith(int element, const QString& property, const QJsonValue& value)
{
    // Each call starts from a fresh contract, so every data row changes one property and leaves
    // the rest valid.
    QJsonObject definition = contract();
    QJsonArray ctrls = definition.value(QStringLiteral("ctrls")).toArray();
    QJsonObject item = ctrls.at(element).toObject();
    QJsonObject properties = item.value(QStringLiteral("Properties")).toObject();
    // insert overwrites an existing property or adds a missing one; a default QJsonValue stores
    // JSON null, which the missing table name row relies on.
    properties.insert(property, value);
    item.insert(QStringLiteral("Properties"), properties);
    // Qt JSON containers are values, so each changed level must be written back into its parent.
    ctrls.replace(element, item);
    definition.insert(QStringLiteral("ctrls"), ctrls);
    return text(definition);
}

// The contract template with `extra` more input fields.
QString contractWithFields(int extra)
{
    QJsonObject definition = contract();
    QJsonArray ctrls = definition.value(QStringLiteral("ctrls")).toArray();
    // The extra columns are named F0, F1 and so on; 1598 extra fields give F0 through F1597 beside
    // the three contract fields.
    for (int i = 0; i < extra; ++i)
        ctrls.append(input(QStringLiteral("singlelinetext"), QStringLiteral("F%1").arg(i), QStringLiteral("حقل")));
    definition.insert(QStringLiteral("ctrls"), ctrls);
    return text(definition);
}

int count(TKelConnection& connection, const QString& table)
{
    // The table name goes into the statement text; only fixed test names are passed here.
    return KelScalar(connection, QStringLiteral("SELECT count(*) FROM {archive}.%1").arg(table)).toInt();
}

bool tableExists(TKelConnection& connection, const QString& table)
{
    // True when the named object_exists query reports at least one matching object.
    QSqlQuery query = connection.run(QStringLiteral("archive.object_exists"), {{QStringLiteral("name"), table}});
    return query.next() && query.value(0).toInt() > 0;
}

qlonglong addProject(TKelConnection& connection, const QVariant& parent, const QString& name)
{
    // Takes the next key from the session sequence; a null parent makes a root project.
    QSqlQuery key = connection.run(QStringLiteral("session.next_id"));
    key.next();
    const qlonglong id = key.value(0).toLongLong();
    connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (?, ?, ?)"),
                    {id, parent, name});
    return id;
}

QStringList columnsOf(TKelConnection& connection, const QString& table)
{
    // A query that returns no rows still carries its column names, and these are upper-cased so
    // comparisons do not depend on how the backend folds case.
    QSqlRecord record = connection.exec(QStringLiteral("SELECT * FROM {archive}.%1 WHERE 1 = 0").arg(table)).record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toUpper();
    return names;
}
} // namespace

class TestDbArchiveTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badDefinitionIsRefusedByName_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("named");
        // Had this text reached the database as a statement, VYPROJECTS would be gone;
        // badDefinitionIsRefusedByName checks that it still exists.
        const QString injection = QStringLiteral("x; drop table VYPROJECTS");
        QTest::newRow("statement in BindTo") << contractWith(1, QStringLiteral("BindTo"), injection) << injection;
        // A reserved word, a name starting with a digit and an empty name are all refused as
        // identifiers; in the empty case the message must name the property instead.
        QTest::newRow("reserved word") << contractWith(2, QStringLiteral("BindTo"), QStringLiteral("select")) << "select";
        QTest::newRow("leading digit") << contractWith(3, QStringLiteral("BindTo"), QStringLiteral("1st")) << "1st";
        QTest::newRow("empty BindTo") << contractWith(1, QStringLiteral("BindTo"), QString()) << "BindTo";
        // ID is the key column the installer adds itself, so a field of that name would clash with
        // it.
        QTest::newRow("key column") << contractWith(1, QStringLiteral("BindTo"), QStringLiteral("id")) << "id";
        // Element 2 takes element 1's name in other case, so duplicate columns are matched
        // regardless of case.
        QTest::newRow("same column twice") << contractWith(2, QStringLiteral("BindTo"), QStringLiteral("party")) << "party";
        QTest::newRow("quoted table name") << contractWith(0, QStringLiteral("TableName"), QStringLiteral("t\"x")) << "t\"x";
        QTest::newRow("missing table name") << contractWith(0, QStringLiteral("TableName"), QJsonValue()) << "TableName";
        // Existing archive tables and views may not be taken as template tables, including when
        // written in lower case.
        QTest::newRow("archive table") << contractWith(0, QStringLiteral("TableName"), QStringLiteral("vyproj_docs"))
                                       << "vyproj_docs";
        QTest::newRow("project view") << text(contract(QStringLiteral("V_PROJECTS"))) << "V_PROJECTS";
        QTest::newRow("grid table") << contractWith(4, QStringLiteral("BindTo"), QStringLiteral("MAIL")) << "MAIL";
        QTest::newRow("grid column") << contractWith(4, QStringLiteral("DataColumns"),
                                                     QJsonArray{QJsonObject{{QStringLiteral("bindto"), QStringLiteral("a b")}}})
                                     << "a b";
        // MASTERID is the grid table's own link column, so no data column may use that name in any
        // case.
        QTest::newRow("grid column MASTERID")
            << contractWith(4, QStringLiteral("DataColumns"), QJsonArray{QJsonObject{{QStringLiteral("bindto"), QStringLiteral("MasterId")}}})
            << "MasterId";
        QTest::newRow("manager table") << contractWith(0, QStringLiteral("TableName"), QStringLiteral("KEL_USER"))
                                       << "KEL_USER";
        // Names matching index names are refused as well, both for the grid table and for the main
        // table.
        QTest::newRow("grid named like an index") << contractWith(4, QStringLiteral("BindTo"), QStringLiteral("VYPROJECTS_PRNT"))
                                                  << "VYPROJECTS_PRNT";
        QTest::newRow("table named like the grid's index")
            << contractWith(0, QStringLiteral("TableName"), QStringLiteral("TPL_CONTRACT_PAY_MASTERID")) << "TPL_CONTRACT_PAY_MASTERID";
        // A name with a prefix the engine keeps for itself is refused.
        QTest::newRow("name kept for the engine") << contractWith(0, QStringLiteral("TableName"), QStringLiteral("SQLITE_x"))
                                                  << "SQLITE_x";
        // 1598 more fields plus the contract's own three make 1601 fields, and the message must
        // carry the number 1600.
        QTest::newRow("too many fields") << contractWithFields(1598) << "1600";
        // 501 characters is over the limit; the expected text is the fragment the message must
        // contain for this property.
        QTest::newRow("caption too long") << contractWith(0, QStringLiteral("Caption"), QString(501, QChar(u'ع')))
                                          << "عنوان النموذج";
        QTest::newRow("label too long") << contractWith(1, QStringLiteral("Label"), QString(501, QChar(u'ع')))
                                        << "عنوان الحقل PARTY";
        // An embedded NUL character is refused in field labels and in the grid's label alike.
        QTest::newRow("NUL in a label") << contractWith(2, QStringLiteral("Label"), QStringLiteral("تاريخ") + QChar(u'\0'))
                                        << "عنوان الحقل SIGNED_ON";
        QTest::newRow("NUL in the grid's label") << contractWith(4, QStringLiteral("Label"), QChar(u'\0') + QStringLiteral("دفعات"))
                                                 << "عنوان الجدول التفصيلي";
        // Truncated JSON, and a document whose top-level key is something other than ctrls, must
        // also be refused.
        QTest::newRow("not JSON") << QStringLiteral("{\"ctrls\": [") << "JSON";
        QTest::newRow("no ctrls") << QStringLiteral("{\"controls\": []}") << "ctrls";
    }
    void badDefinitionIsRefusedByName()
    {
        QFETCH(QString, definition);
        QFETCH(QString, named);
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("templates"));
        db.open(connection);
        // Parsing and installing both run inside the try, so an error from either one counts;
        // reaching QFAIL means the definition was accepted.
        try {
            TKelTemplateInstaller(connection).install(TKelTemplateDefinition::parse(definition), QString());
            QFAIL("the definition was accepted");
        } catch (const EKelError& error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
        // A refusal may leave nothing behind: the archive tables stay, neither template table
        // exists and both catalogue tables are empty.
        QVERIFY(tableExists(connection, QStringLiteral("VYPROJECTS")));
        QVERIFY(!tableExists(connection, QStringLiteral("TPL_CONTRACT")));
        QVERIFY(!tableExists(connection, QStringLiteral("TPL_CONTRACT_PAY")));
        QCOMPARE(count(connection, QStringLiteral("T_METADATA")), 0);
        QCOMPARE(count(connection, QStringLiteral("T_METADATA_FLDS")), 0);
    }

    void goodDefinitionIsInstalledAndFound()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("templates"));
        db.open(connection);
        // A three-level chain of root, child and grandchild; the template goes on the middle
        // project so the lookup can be checked above and below it.
        const qlonglong root = addProject(connection, QVariant(), QStringLiteral("الأرشيف"));
        const qlonglong child = addProject(connection, root, QStringLiteral("العقود"));
        const qlonglong grandchild = addProject(connection, child, QStringLiteral("عقود 2024"));
        const QString definition = text(contract());
        // The project is given by its key as text, and install returns the key of the main
        // template's catalogue row.
        const qlonglong main = TKelTemplateInstaller(connection).install(TKelTemplateDefinition::parse(definition),
                                                                         QString::number(child));

        // The main table has the ID key first and then the fields in definition order; the detail
        // table has ID, MASTERID, then the grid columns.
        QCOMPARE(columnsOf(connection, QStringLiteral("TPL_CONTRACT")),
                 QStringList({"ID", "PARTY", "SIGNED_ON", "AMOUNT"}));
        QCOMPARE(columnsOf(connection, QStringLiteral("TPL_CONTRACT_PAY")),
                 QStringList({"ID", "MASTERID", "DUE", "SUM_PAID"}));

        // Ordered by ID, the main template's row comes first and the detail row second.
        QSqlQuery meta = connection.exec(QStringLiteral(
            "SELECT ID, PROJID, PARENTID, OBJ, TABLE_NAME, TABLE_NAME_AR FROM {archive}.T_METADATA ORDER BY ID"));
        QVERIFY(meta.next());
        QCOMPARE(meta.value(0).toLongLong(), main);
        QCOMPARE(meta.value(1).toLongLong(), child);
        // Only the detail row has a parent, so the main row's PARENTID is null.
        QVERIFY(meta.value(2).isNull());
        // OBJ keeps the definition text exactly as it was given.
        QCOMPARE(meta.value(3).toString(), definition);
        QCOMPARE(meta.value(4).toString(), QStringLiteral("TPL_CONTRACT"));
        QCOMPARE(meta.value(5).toString(), QStringLiteral("عقد"));
        QVERIFY(meta.next());
        const qlonglong detail = meta.value(0).toLongLong();
        // The detail row's PARENTID is the main row's key.
        QCOMPARE(meta.value(2).toLongLong(), main);
        QCOMPARE(meta.value(4).toString(), QStringLiteral("TPL_CONTRACT_PAY"));
        QCOMPARE(meta.value(5).toString(), QStringLiteral("الدفعات"));
        QVERIFY(!meta.next());

        // The field rows in ID order are the three main fields, then the grid columns with their
        // generated labels.
        const QList<std::tuple<qlonglong, QString, QString>> fields = {
            {main, "PARTY", "الطرف الثاني"}, {main, "SIGNED_ON", "تاريخ التوقيع"}, {main, "AMOUNT", "القيمة"},
            {detail, "DUE", "DUE عنوان"}, {detail, "SUM_PAID", "SUM_PAID عنوان"}};
        QSqlQuery rows = connection.exec(QStringLiteral(
            "SELECT METAID, NAME, NAME_AR FROM {archive}.T_METADATA_FLDS ORDER BY ID"));
        for (const auto& [metaId, name, label] : fields) {
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toLongLong(), metaId);
            QCOMPARE(rows.value(1).toString(), name);
            QCOMPARE(rows.value(2).toString(), label);
        }
        QVERIFY(!rows.next());

        // The project, its descendants but not its parent find the main template.
        for (const auto& [project, expected] : QList<std::pair<qlonglong, QVariant>>{{grandchild, main}, {child, main}, {root, QVariant()}}) {
            QSqlQuery found = connection.run(QStringLiteral("archive.template_of_project"), {{QStringLiteral("project"), project}});
            // A missing row compares as an invalid QVariant, which is what the root project
            // expects.
            QCOMPARE(found.next() ? found.value(QStringLiteral("metaid")) : QVariant(), expected);
        }

        // The tables take a document's data row and its detail rows.
        connection.exec(QStringLiteral(
                            "INSERT INTO {archive}.TPL_CONTRACT (ID, PARTY, SIGNED_ON, AMOUNT) VALUES (?, ?, ?, ?)"),
                        {900001, QStringLiteral("شركة"), QDate(2024, 3, 1), 1500.5});
        // The detail row's MASTERID is the main data row's ID, 900001.
        connection.exec(QStringLiteral(
                            "INSERT INTO {archive}.TPL_CONTRACT_PAY (ID, MASTERID, DUE, SUM_PAID) VALUES (?, ?, ?, ?)"),
                        {900002, 900001, QStringLiteral("2024-04"), QStringLiteral("500")});
        QCOMPARE(count(connection, QStringLiteral("TPL_CONTRACT_PAY")), 1);
    }

    void sameTableIsNotInstalledTwice()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("templates"));
        db.open(connection);
        const auto definition = TKelTemplateDefinition::parse(text(contract()));
        TKelTemplateInstaller(connection).install(definition, QString());
        QVERIFY_THROWS_EXCEPTION(EKelError, TKelTemplateInstaller(connection).install(definition, QString()));
        // The two catalogue rows, main and detail, come from the first install alone; the refused
        // second install added none.
        QCOMPARE(count(connection, QStringLiteral("T_METADATA")), 2);
    }

    void projectIsNamedByKeyOrName_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("found");
        // A name given to one project finds it, while an unknown name and a name given to two
        // projects are both refused.
        QTest::newRow("name") << "العقود" << true;
        QTest::newRow("unknown name") << "لا يوجد" << false;
        QTest::newRow("shared name") << "مكرر" << false;
    }
    void projectIsNamedByKeyOrName()
    {
        QFETCH(QString, project);
        QFETCH(bool, found);
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("templates"));
        db.open(connection);
        const qlonglong contracts = addProject(connection, QVariant(), QStringLiteral("العقود"));
        // The shared name is given to a root and to a child of the contracts project, so it is
        // ambiguous.
        addProject(connection, QVariant(), QStringLiteral("مكرر"));
        addProject(connection, contracts, QStringLiteral("مكرر"));
        TKelTemplateInstaller installer(connection);
        if (!found) {
            // The refusal comes before anything is created, so no template table exists
            // afterwards.
            QVERIFY_THROWS_EXCEPTION(EKelError, installer.install(TKelTemplateDefinition::parse(text(contract())), project));
            QVERIFY(!tableExists(connection, QStringLiteral("TPL_CONTRACT")));
            return;
        }
        QCOMPARE(installer.findProject(project).toLongLong(), contracts);
        // A key written as digits finds the same project as its name does.
        QCOMPARE(installer.findProject(QString::number(contracts)).toLongLong(), contracts);
    }

    void definitionFileWithByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString definition = text(contract());
        QTest::newRow("utf-8") << definition.toUtf8();
        // UTF-8 with its three-byte mark, and UTF-16 little-endian with a mark written by the
        // encoder.
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + definition.toUtf8();
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("utf-16 bom") << QByteArray(utf16.encode(definition));
    }
    void definitionFileWithByteOrderMark()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("template.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // readFile must drop the mark and decode the text, so all three rows parse to the same
        // definition.
        const auto definition = TKelTemplateDefinition::parse(TKelTemplateDefinition::readFile(file.fileName()));
        QCOMPARE(definition.caption, QStringLiteral("عقد"));
        QCOMPARE(definition.fields.size(), 3);
        // The contract defines one grid with two columns, so grid is set here.
        QCOMPARE(definition.grid->columns.size(), 2);
    }
};

KEL_TEST_GUILESS_MAIN(TestDbArchiveTemplates)
#include "tst_db_archive_templates.moc"
