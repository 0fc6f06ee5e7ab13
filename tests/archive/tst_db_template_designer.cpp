// Templates designed in the program on the backend under test: saved as the definition the
// installer and the template window read, used by "جديد", changed while documents use them, refused
// at the value that is wrong with nothing written, and moved to another archive through a file.
#include "KelTestMainU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "archive/ArchiveStoreU.h"
#include "archive/TemplateInstallerU.h"
#include "archive/TemplateUnit.h"
#include "archive/templates/TemplateDesignStoreU.h"
#include "archive/zprojectdocsU.h"
#include "core/KelAppU.h"
#include "db/KelErrorsU.h"
#include "framework/controls/KelDBEditU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QLabel>
#include <QSqlRecord>

// Registers the design type with Qt's meta-type system so QTest can carry it as a data column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(TTemplateDesign)

namespace {
// An incoming letter: five fields of the three kinds and a grid of its attachments.
TTemplateDesign incomingLetter()
{
    // The bad-input rows change fields by index: 0 LETTER_NO, 1 LETTER_DATE, 2 SENDER, 3 SUBJECT,
    // 4 ATTACHMENTS. Each field is given as label, kind, column.
    TTemplateDesign design;
    design.caption = QStringLiteral("كتاب وارد");
    design.header = QStringLiteral("بيانات الكتاب الوارد");
    design.table = QStringLiteral("TPL_KTAB_WARD");
    design.fields = {{QStringLiteral("رقم الكتاب"), QStringLiteral("singlelinetext"), QStringLiteral("LETTER_NO")},
                     {QStringLiteral("تاريخ الكتاب"), QStringLiteral("date"), QStringLiteral("LETTER_DATE")},
                     {QStringLiteral("الجهة المرسلة"), QStringLiteral("singlelinetext"), QStringLiteral("SENDER")},
                     {QStringLiteral("الموضوع"), QStringLiteral("singlelinetext"), QStringLiteral("SUBJECT")},
                     {QStringLiteral("عدد المرفقات"), QStringLiteral("number"), QStringLiteral("ATTACHMENTS")}};
    // The grid is given as its table, its label and its columns, each column as label then column
    // name: 0 ATT_NAME, 1 PAGES.
    design.grid = TTemplateDesignGrid {QStringLiteral("TPL_KTAB_WARD_ATT"),
                                       QStringLiteral("المرفقات"),
                                       {{QStringLiteral("اسم المرفق"), QStringLiteral("ATT_NAME")},
                                        {QStringLiteral("عدد الصفحات"), QStringLiteral("PAGES")}}};
    return design;
}

// Takes the design by value, so the caller's design stays unchanged.
TTemplateDesign withField(TTemplateDesign design, const TTemplateDesignField& field)
{
    design.fields.append(field);
    return design;
}
} // namespace

// Fixture for the template designer. init seeds project 1000, project 1001 under it and project
// 1002 as a separate root. So a template saved on 1000 also reaches 1001, and 1002 starts without
// one.
class TestDbTemplateDesigner : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    QVariant scalar(const QString& statement, const QVariantList& values = {})
    {
        return KelScalar(db(), statement, values);
    }
    void run(const QString& statement, const QVariantList& values = {}) { db().exec(statement, values); }
    // Counts every T_METADATA row. One save of a design with a grid writes two rows, as
    // aKindIsNotChangedOverDataOfAnotherKind expects.
    int templateRows() { return scalar(QStringLiteral("SELECT count(*) FROM {archive}.T_METADATA")).toInt(); }
    // WHERE 1 = 0 returns no rows, but the record still carries the column list. Names are
    // upper-cased so the comparisons do not depend on how the backend reports case.
    QStringList columnsOf(const QString& table)
    {
        const QSqlRecord record =
            db().exec(QStringLiteral("SELECT * FROM {archive}.%1 WHERE 1 = 0").arg(table)).record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i).toUpper();
        return names;
    }
    // Runs the named statement and joins its second and third values as column=label, in the order
    // the statement returns them.
    QStringList fieldsOf(qlonglong templateKey)
    {
        QStringList fields;
        QSqlQuery rows =
            db().run(QStringLiteral("designer.template_fields"), {{QStringLiteral("template"), templateKey}});
        while (rows.next())
            fields << rows.value(1).toString() + QLatin1Char('=') + rows.value(2).toString();
        return fields;
    }
    // With no document key, ResolveTemplate gives the template a new document in the project would
    // get. It returns an empty string when there is none.
    QString templateOf(qlonglong project) { return ResolveTemplate(db(), QVariant(), project); }
    // A document of the project with its data row, as the template window writes them.
    void addDocument(qlonglong id, qlonglong project, const QString& letterNo, const QString& subject)
    {
        // Needs TPL_KTAB_WARD to exist already, so it is called only after a save. The document
        // row and the data row share the id, and the document is named after the letter number.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (?, ?, ?)"),
            {id, project, letterNo});
        run(QStringLiteral("INSERT INTO {archive}.TPL_KTAB_WARD (ID, LETTER_NO, SUBJECT) VALUES (?, ?, ?)"),
            {id, letterNo, subject});
    }

private Q_SLOTS:
    void init()
    {
        if (!StartApp())
            return;
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1000, 0, 'الديوان')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, 1000, 'الوارد')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1002, 0, 'الصادر')"));
    }
    void cleanup() { StopApp(); }

    void designedTemplateStoresANewDocument()
    {
        // Save takes the design and the project it serves, and returns the new template key.
        const qlonglong key = TTemplateDesignStore(db()).Save(incomingLetter(), 1000);
        QCOMPARE(templateOf(1001), QString::number(key)); // the project below finds it too
        // ID leads the main table and MASTERID follows ID in the grid table. The designed columns
        // come after, in field order.
        QCOMPARE(columnsOf(QStringLiteral("TPL_KTAB_WARD")),
                 QStringList({"ID", "LETTER_NO", "LETTER_DATE", "SENDER", "SUBJECT", "ATTACHMENTS"}));
        QCOMPARE(columnsOf(QStringLiteral("TPL_KTAB_WARD_ATT")), QStringList({"ID", "MASTERID", "ATT_NAME", "PAGES"}));
        QCOMPARE(fieldsOf(key),
                 QStringList({"LETTER_NO=رقم الكتاب", "LETTER_DATE=تاريخ الكتاب", "SENDER=الجهة المرسلة",
                              "SUBJECT=الموضوع", "ATTACHMENTS=عدد المرفقات"}));
        // The template row gets its creation date on save.
        QVERIFY(scalar(QStringLiteral("SELECT VYCRT_DAT FROM {archive}.T_METADATA WHERE ID = ?"), {key}).isValid());

        Tzprojectdocsf screen;
        screen.InitScreen();
        screen.PrepareScreen();
        QVERIFY(screen.VyQ->Locate(QStringLiteral("ID"), 1001));
        // Fills the template window as a user would and saves. SENDER and SUBJECT are left unset.
        // The date string is read day first: 03/02/2025 becomes 3 February 2025 below.
        m_dialogs->answerDialog([](QDialog& dialog) {
            auto& form = static_cast<TTemplateForm&>(dialog);
            form.vyqDOCS.SetValue(QStringLiteral("NAME"), QStringLiteral("كتاب الوزارة"));
            form.MasterSet.SetValue(QStringLiteral("LETTER_NO"), QStringLiteral("ك/12"));
            form.MasterSet.SetAsString(QStringLiteral("LETTER_DATE"), QStringLiteral("03/02/2025"));
            form.MasterSet.SetAsString(QStringLiteral("ATTACHMENTS"), QStringLiteral("3"));
            form.Save();
            return int(QDialog::Accepted);
        });
        // Project 1001 has no template of its own, so the new document uses the one saved on 1000.
        screen.NewDocument();
        // The window writes the document row, and its generated id is found through the name set
        // above.
        const QVariant document = scalar(QStringLiteral("SELECT ID FROM {archive}.VYPROJ_DOCS WHERE NAME = ?"),
                                         {QStringLiteral("كتاب الوزارة")});
        QVERIFY(document.isValid());
        QSqlQuery row = db().exec(
            QStringLiteral("SELECT LETTER_NO, LETTER_DATE, ATTACHMENTS FROM {archive}.TPL_KTAB_WARD WHERE ID = ?"),
            {document});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("ك/12"));
        QCOMPARE(row.value(1).toDate(), QDate(2025, 2, 3));
        QCOMPARE(row.value(2).toInt(), 3);
    }

    void savedDefinitionIsReadByTheInstallerAndTheWindow()
    {
        const TTemplateDesign design = incomingLetter();
        const qlonglong key = TTemplateDesignStore(db()).Save(design, 1000);
        const QString stored = ReadTemplateText(db(), QString::number(key));
        // The stored text must parse back into an equal design, so nothing of the design is lost
        // on save.
        QCOMPARE(TTemplateDesign::FromJson(stored), design);

        const TKelTemplateDefinition definition = TKelTemplateDefinition::parse(stored);
        QCOMPARE(definition.caption, design.caption);
        QCOMPARE(definition.table, design.table);
        QStringList types;
        for (const TKelTemplateField& field : definition.fields)
            types << field.column + QLatin1Char(' ') + field.sqlType;
        // The installer maps singlelinetext to VARCHAR(4000), date to DATE and number to NUMERIC.
        QCOMPARE(types,
                 QStringList({"LETTER_NO VARCHAR(4000)", "LETTER_DATE DATE", "SENDER VARCHAR(4000)",
                              "SUBJECT VARCHAR(4000)", "ATTACHMENTS NUMERIC"}));
        QVERIFY(definition.grid);
        QCOMPARE(definition.grid->table, QStringLiteral("TPL_KTAB_WARD_ATT"));
        QCOMPARE(definition.grid->columns.size(), 2);

        // The window is built from the same stored text. Its edits bind in field order, and the
        // grid shows because the design has one.
        TTemplateForm form(db(), stored);
        BuildTemplateControls(form, stored, QString::number(key));
        QCOMPARE(form.windowTitle(), design.caption);
        QCOMPARE(form.Label1->text(), design.header);
        QStringList bound;
        for (const TKelDBEdit* edit : form.InputEdits)
            bound << edit->fieldName();
        QCOMPARE(bound, QStringList({"LETTER_NO", "LETTER_DATE", "SENDER", "SUBJECT", "ATTACHMENTS"}));
        QVERIFY(!form.DetailGrid->isHidden());
    }

    void aFieldAddedLaterLeavesOldDocumentsWhole()
    {
        TTemplateDesignStore store(db());
        const qlonglong first = store.Save(incomingLetter(), 1000);
        addDocument(5000, 1001, QStringLiteral("ك/1"), QStringLiteral("تعميم"));

        const TTemplateDesign later = withField(
            incomingLetter(), {QStringLiteral("رقم القيد"), QStringLiteral("number"), QStringLiteral("ENTRY_NO")});
        // The third argument is the key being replaced. The result is a new, larger key rather
        // than an overwrite, and the first key still lists five fields.
        const qlonglong second = store.Save(later, 1000, QString::number(first));
        QVERIFY(second > first);
        QCOMPARE(templateOf(1001), QString::number(second)); // the newest wins
        // The added field becomes a new last column. Existing rows get NULL there and keep their
        // values.
        QCOMPARE(columnsOf(QStringLiteral("TPL_KTAB_WARD")).last(), QStringLiteral("ENTRY_NO"));
        QSqlQuery row = db().exec(
            QStringLiteral("SELECT LETTER_NO, SUBJECT, ENTRY_NO FROM {archive}.TPL_KTAB_WARD WHERE ID = 5000"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("ك/1"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("تعميم"));
        QVERIFY(row.value(2).isNull());
        QCOMPARE(fieldsOf(second).size(), 6);
        QCOMPARE(fieldsOf(first).size(), 5);
        // The old document opens with the new field, empty.
        const QString json = ReadTemplateText(db(), templateOf(1001));
        TTemplateForm form(db(), json);
        BuildTemplateControls(form, json, templateOf(1001));
        // Opening document 5000 under the newest template shows the old subject, and the new field
        // is empty.
        form.OpenFor(5000);
        QCOMPARE(form.MasterSet.AsString(QStringLiteral("SUBJECT")), QStringLiteral("تعميم"));
        QCOMPARE(form.MasterSet.AsString(QStringLiteral("ENTRY_NO")), QString());
    }

    void aRemovedFieldKeepsItsData()
    {
        TTemplateDesignStore store(db());
        const qlonglong first = store.Save(incomingLetter(), 1000);
        addDocument(5000, 1001, QStringLiteral("ك/1"), QStringLiteral("تعميم"));
        TTemplateDesign without = incomingLetter();
        // Both SUBJECT and the grid are dropped from the design, but the column and the grid table
        // stay in the database with their data.
        without.fields.removeAt(3); // SUBJECT
        without.grid.reset();
        const qlonglong second = store.Save(without, 1000, QString::number(first));

        QVERIFY(!TTemplateDesign::FromJson(ReadTemplateText(db(), QString::number(second))).grid);
        QVERIFY(!fieldsOf(second).join(u',').contains(QStringLiteral("SUBJECT")));
        QCOMPARE(scalar(QStringLiteral("SELECT SUBJECT FROM {archive}.TPL_KTAB_WARD WHERE ID = 5000")).toString(),
                 QStringLiteral("تعميم"));
        QVERIFY(columnsOf(QStringLiteral("TPL_KTAB_WARD_ATT")).contains(QStringLiteral("ATT_NAME")));
        // Given back later, the field finds its data again.
        const qlonglong third = store.Save(incomingLetter(), 1000, QString::number(second));
        QVERIFY(fieldsOf(third).contains(QStringLiteral("SUBJECT=الموضوع")));
    }

    void badInputIsRefusedAtItsValue_data()
    {
        // Every row gives the refused design, the part blamed, the index of the field or grid
        // column (-1 for values of the whole design), and a fragment the message must contain.
        QTest::addColumn<TTemplateDesign>("design");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("said");

        // Each row starts from a fresh incomingLetter, so exactly one value is wrong in each.
        const auto changed = [](const std::function<void(TTemplateDesign&)>& change) {
            TTemplateDesign design = incomingLetter();
            change(design);
            return design;
        };
        // Lower-case sender at index 3 clashes with SENDER at index 2. The comparison ignores
        // case, and the later field is the one blamed.
        QTest::newRow("same column twice")
            << changed([](TTemplateDesign& d) { d.fields[3].column = QStringLiteral("sender"); })
            << int(TDesignPart::FieldColumn) << 3 << "مكرر";
        QTest::newRow("empty column") << changed([](TTemplateDesign& d) { d.fields[1].column.clear(); })
                                      << int(TDesignPart::FieldColumn) << 1 << "فارغ";
        QTest::newRow("reserved word") << changed(
            [](TTemplateDesign& d) { d.fields[2].column = QStringLiteral("ORDER"); })
                                       << int(TDesignPart::FieldColumn) << 2 << "محجوزة";
        QTest::newRow("not a plain name")
            << changed([](TTemplateDesign& d) { d.fields[0].column = QStringLiteral("رقم"); })
            << int(TDesignPart::FieldColumn) << 0 << "غير مقبول";
        // Lower-case id is still taken as the key column.
        QTest::newRow("the key column") << changed(
            [](TTemplateDesign& d) { d.fields[4].column = QStringLiteral("id"); })
                                        << int(TDesignPart::FieldColumn) << 4 << "مفتاح";
        QTest::newRow("empty label") << changed([](TTemplateDesign& d) { d.fields[2].label = QStringLiteral("  "); })
                                     << int(TDesignPart::FieldLabel) << 2 << "فارغ";
        QTest::newRow("empty caption") << changed([](TTemplateDesign& d) { d.caption.clear(); })
                                       << int(TDesignPart::Caption) << -1 << "فارغ";
        QTest::newRow("table name with a space")
            << changed([](TTemplateDesign& d) { d.table = QStringLiteral("TPL KTAB"); }) << int(TDesignPart::Table)
            << -1 << "غير مقبول";
        // A table the archive already uses is refused even when given in lower case.
        QTest::newRow("table of the archive")
            << changed([](TTemplateDesign& d) { d.table = QStringLiteral("vyproj_docs"); }) << int(TDesignPart::Table)
            << -1 << "مستعمل";
        QTest::newRow("grid named as the table") << changed([](TTemplateDesign& d) { d.grid->table = d.table; })
                                                 << int(TDesignPart::GridTable) << -1 << "الجدول الرئيسي";
        // MASTERID is refused in the grid, since the grid table already has that column.
        QTest::newRow("grid column MASTERID")
            << changed([](TTemplateDesign& d) { d.grid->columns[1].column = QStringLiteral("MASTERID"); })
            << int(TDesignPart::GridColumnName) << 1 << "مفتاح";
        QTest::newRow("grid column without label")
            << changed([](TTemplateDesign& d) { d.grid->columns[0].label.clear(); })
            << int(TDesignPart::GridColumnLabel) << 0 << "فارغ";
    }
    void badInputIsRefusedAtItsValue()
    {
        QFETCH(TTemplateDesign, design);
        QFETCH(int, part);
        QFETCH(int, row);
        QFETCH(QString, said);
        try {
            // Project 1000 exists, so only the bad value can cause the refusal.
            TTemplateDesignStore(db()).Save(design, 1000);
            QFAIL("saved");
        } catch (const ETemplateDesignError& error) {
            // The error carries the part and the row, so the refusal points at the offending
            // value.
            QCOMPARE(int(error.Problem.part), part);
            QCOMPARE(error.Problem.row, row);
            QVERIFY2(error.message().contains(said), qPrintable(error.message()));
        }
        // No template row and no table may remain, so validation has to finish before anything is
        // written.
        QCOMPARE(templateRows(), 0);
        QVERIFY(KelArchiveStore::tableColumns(db(), QStringLiteral("TPL_KTAB_WARD")).isEmpty());
    }

    void aKindIsNotChangedOverDataOfAnotherKind()
    {
        TTemplateDesignStore store(db());
        const qlonglong first = store.Save(incomingLetter(), 1000);
        addDocument(5000, 1001, QStringLiteral("ك/1"), QStringLiteral("تعميم"));
        TTemplateDesign changed = withField(
            incomingLetter(), {QStringLiteral("ملاحظة"), QStringLiteral("singlelinetext"), QStringLiteral("NOTE")});
        // Row 5000 holds text in SUBJECT, so turning it into a date is refused at field 3. The new
        // NOTE field in the same save must not survive the refusal either.
        changed.fields[3].kind = QStringLiteral("date"); // SUBJECT holds text
        try {
            store.Save(changed, 1000, QString::number(first));
            QFAIL("saved");
        } catch (const ETemplateDesignError& error) {
            QCOMPARE(error.Problem.part, TDesignPart::FieldKind);
            QCOMPARE(error.Problem.row, 3);
            QVERIFY2(error.message().contains(QStringLiteral("نوع")), qPrintable(error.message()));
        }
        QCOMPARE(templateRows(), 2); // the first save's main and detail rows
        QVERIFY(
            !columnsOf(QStringLiteral("TPL_KTAB_WARD")).contains(QStringLiteral("NOTE"))); // the added column went back

        // An empty column takes its new kind.
        changed.fields[3].kind = QStringLiteral("singlelinetext");
        // addDocument never writes LETTER_DATE, so the column is empty in every row and may take a
        // new kind.
        changed.fields[1].kind = QStringLiteral("number"); // LETTER_DATE holds nothing
        const qlonglong second = store.Save(changed, 1000, QString::number(first));
        // After the save the column accepts a number: 42.5 is stored and read back.
        run(QStringLiteral("UPDATE {archive}.TPL_KTAB_WARD SET LETTER_DATE = ? WHERE ID = 5000"), {42.5});
        QCOMPARE(scalar(QStringLiteral("SELECT LETTER_DATE FROM {archive}.TPL_KTAB_WARD WHERE ID = 5000")).toDouble(),
                 42.5);
        QVERIFY(second > first);
    }

    void assignedAndRetiredTemplatesReachTheirProjects()
    {
        TTemplateDesignStore store(db());
        const qlonglong key = store.Save(incomingLetter(), 1000);
        QVERIFY(templateOf(1002).isEmpty());
        // Assign gives project 1002 its own key, with the same field list as the source.
        const qlonglong assigned = store.Assign(QString::number(key), 1002);
        QCOMPARE(templateOf(1002), QString::number(assigned));
        QCOMPARE(fieldsOf(assigned), fieldsOf(key));

        addDocument(5000, 1001, QStringLiteral("ك/1"), QStringLiteral("تعميم"));
        // After Retire, project 1001 no longer resolves to the template, while 1002 keeps its
        // assigned copy.
        store.Retire(QString::number(key));
        QVERIFY(templateOf(1001).isEmpty()); // new documents no longer get it
        // Passing the document's stored template key resolves to the retired template, so existing
        // documents keep the template they were made with.
        QCOMPARE(ResolveTemplate(
                     db(), scalar(QStringLiteral("SELECT ZTMPLTID FROM {archive}.VYPROJ_DOCS WHERE ID = 5000")), 1001),
                 QString::number(key)); // the document made with it keeps it
        QCOMPARE(templateOf(1002), QString::number(assigned));
    }

    void exportedTemplateImportsIntoAnotherArchive()
    {
        const TTemplateDesign design = incomingLetter();
        const qlonglong key = TTemplateDesignStore(db()).Save(design, 1000);
        const QString file = m_dir.filePath(QStringLiteral("letter.json"));
        // The export file is the only thing passed to the second archive.
        TTemplateDesignStore(db()).Export(QString::number(key), file);

        KEL_TEST_DATABASE(other);
        TKelConnection connection(QStringLiteral("other archive"));
        other.open(connection);
        connection.exec(
            QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1000, 0, 'الديوان')"));
        // Importing on the other connection for its project 1000 installs the template there. The
        // design reads back equal and the project resolves to it.
        const qlonglong imported = TTemplateDesignStore(connection).Import(file, 1000);
        QCOMPARE(TTemplateDesign::FromJson(ReadTemplateText(connection, QString::number(imported))), design);
        QCOMPARE(ResolveTemplate(connection, QVariant(), 1000), QString::number(imported));
        // Six columns: ID plus the five designed fields.
        QCOMPARE(KelArchiveStore::tableColumns(connection, QStringLiteral("TPL_KTAB_WARD")).size(), 6);
    }

    void tableNameIsProposedFromTheCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("arabic") << "كتاب وارد"
                                << "TPL_KTAB_WARD";
        // The test body creates TPL_WTHAYQ_ALMSHRWA, so a caption that spells it gets the suffix
        // _2.
        QTest::newRow("in use") << "وثائق المشروع"
                                << "TPL_WTHAYQ_ALMSHRWA_2";
        // Digits stay in the proposed name, and the spaced dash becomes a single underscore.
        QTest::newRow("digits and marks") << "عقد 2024 - مُعدّل"
                                          << "TPL_AQD_2024_MADL";
        // A caption with nothing to spell falls back to TPL_NEW.
        QTest::newRow("nothing to spell") << "؟؟"
                                          << "TPL_NEW";
    }
    void tableNameIsProposedFromTheCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, proposed);
        // Created in every row. It only matters for the in-use row, whose plain proposal would
        // collide with it.
        run(QStringLiteral("CREATE TABLE {archive}.TPL_WTHAYQ_ALMSHRWA (ID BIGINT)"));
        QCOMPARE(TTemplateDesignStore(db()).ProposeTable(caption), proposed);
    }
};

KEL_TEST_MAIN(TestDbTemplateDesigner)
#include "tst_db_template_designer.moc"
