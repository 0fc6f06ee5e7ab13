// Document templates: which template a document gets, how its text is read,
// where its fields go, and the window saving the document and its data
// together.
#include "KelTestMainU.h"
#include "KelScreenshotU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"

#include "archive/GeneralTemplateU.h"
#include "archive/TemplateInstallerU.h"
#include "archive/TemplateUnit.h"
#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"
#include "framework/controls/KelDBEditU.h"
#include "framework/actions/KelactionsU.h"

#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>

namespace {
// Builds the contract template used throughout: a form control naming table TPL_DEAL, three input
// controls (text PARTY, date SIGNED_ON, number AMOUNT) and a grid bound to TPL_DEAL_PAY with
// columns DUE and PAID. The argument is put after AMOUNT through %1, so no argument gives AMOUNT
// and "_X" gives AMOUNT_X.
QString contract(const QString& extraColumn = QString())
{
    return QStringLiteral(R"({"ctrls": [
      {"CtrlType": "form", "Properties": {"Caption": "عقد", "TableName": "TPL_DEAL", "Label": "بيانات العقد"}},
      {"CtrlType": "singlelinetext", "Properties": {"BindTo": "PARTY", "Label": "الطرف"}},
      {"CtrlType": "date", "Properties": {"BindTo": "SIGNED_ON", "Label": "التاريخ"}},
      {"CtrlType": "number", "Properties": {"BindTo": "AMOUNT%1", "Label": "القيمة"}},
      {"CtrlType": "grid", "Properties": {"BindTo": "TPL_DEAL_PAY", "Label": "الدفعات",
        "DataColumns": [{"bindto": "DUE", "label": "الاستحقاق"}, {"bindto": "PAID", "label": "المدفوع"}]}}]})")
        .arg(extraColumn);
}
} // namespace

// Each test opens its database in init and closes it in cleanup. m_dir holds the template files
// written by installContract for as long as the test object lives.
class TestTemplateForm : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Dereferences the fixture's connection, so it is only usable after init has opened the
    // database.
    TKelConnection& db() { return *m_connection; }

    // Adds a VYPROJECTS row under the given parent, named "p" plus the id; for example, 10 gives
    // "p10".
    void addProject(int id, int parent)
    {
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (?, ?, ?)"),
                  {id, parent, QStringLiteral("p%1").arg(id)});
    }

    // Stores an empty JSON object as the template body. Only ID and PROJID matter to the
    // ResolveTemplate checks.
    void addTemplate(int id, int project)
    {
        db().exec(QStringLiteral("INSERT INTO {archive}.T_METADATA (ID, PROJID, OBJ) VALUES (?, ?, '{}')"), {id, project});
    }

    void run(const QString& statement, const QVariantList& values = {}) { db().exec(statement, values); }

    // The table name is spliced in through %1, so callers pass fixed names. Only the ID is bound
    // as a value.
    int count(const QString& table, int id)
    {
        return KelScalar(db(), QStringLiteral("SELECT count(*) FROM {archive}.%1 WHERE ID = ?").arg(table), {id}).toInt();
    }

    // Writes the plain contract, with AMOUNT and no extra suffix, to deal.json and installs it, so
    // TPL_DEAL and its columns exist before any form is built over them.
    void installContract()
    {
        const QString file = m_dir.filePath(QStringLiteral("deal.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(contract().toUtf8());
        out.close();
        KelInstallTemplate(db(), file, QString());
    }

private Q_SLOTS:
    void init()
    {
        if (!OpenDatabase(QStringLiteral("templates")))
            return;
    }

    void cleanup()
    {
        CloseDatabase();
    }

    // The contract array holds five elements, but only the three input controls become inputs; the
    // form and grid controls do not. With width 779, the rightmost label is 60 wide at x 714,
    // ending at 774. Its edit is 150 wide at 559, ending at 709, which leaves a gap of 5 before
    // the label. The next pair starts 220 further left: 559 - 220 = 339. A new row moves y from 20
    // to 46, which is a height of 21 plus 5.
    void fieldsGoInThreesRightToLeft()
    {
        const QJsonArray ctrls = QJsonDocument::fromJson(contract().toUtf8()).object().value(QStringLiteral("ctrls")).toArray();
        const QList<TTemplateInput> inputs = KelLayoutTemplateInputs(ctrls, 779);
        QCOMPARE(inputs.size(), 3);
        QCOMPARE(inputs.at(0).labelRect, QRect(714, 20, 60, 21));
        QCOMPARE(inputs.at(0).editRect, QRect(559, 20, 150, 21));
        QCOMPARE(inputs.at(1).editRect, QRect(339, 20, 150, 21));
        // The fourth element of the array starts a new row, though only the third field.
        QCOMPARE(inputs.at(2).labelRect, QRect(714, 46, 60, 21));
        QCOMPARE(inputs.at(2).bindTo, QStringLiteral("AMOUNT"));
    }

    // With a label width of 90, the label sits at 774 - 90 = 684. Its edit sits at 684 - 5 - 150 =
    // 529. Each pair then takes 90 + 5 + 150 + 5 = 250, so the second label starts at 684 - 250 =
    // 434.
    void longLabelsWidenThePairsAndShowWhole()
    {
        const QJsonArray ctrls = QJsonDocument::fromJson(contract().toUtf8()).object().value(QStringLiteral("ctrls")).toArray();
        const QList<TTemplateInput> wide = KelLayoutTemplateInputs(ctrls, 779, 90);
        QCOMPARE(wide.at(0).labelRect, QRect(684, 20, 90, 21));
        QCOMPARE(wide.at(0).editRect, QRect(529, 20, 150, 21));
        QCOMPARE(wide.at(1).labelRect, QRect(434, 20, 90, 21));

        QVERIFY(KelInstallGeneralTemplate(db()));
        TTemplateForm form(db(), KelGeneralTemplateText());
        // The larger font is set before the controls are built, so the labels are sized for text
        // 18 pixels high. Each visible, non-empty label is then checked to be at least as wide as
        // its text.
        QFont large = form.masterBox->font(); // captions as long as a large font makes them
        large.setPixelSize(18);
        form.masterBox->setFont(large);
        BuildTemplateControls(form, KelGeneralTemplateText(), QStringLiteral("مستند عام"));
        QVERIFY(KelSaveScreenshot(form.grab().toImage(), QStringLiteral("template-window.png")));
        const QList<QLabel*> labels = form.masterBox->findChildren<QLabel*>();
        QVERIFY(labels.size() >= 5);
        for (const QLabel* label : labels)
            if (label->isVisibleTo(&form) && !label->text().isEmpty())
                QVERIFY2(label->width() >= QFontMetrics(form.masterBox->font()).horizontalAdvance(label->text()),
                         qPrintable(label->text()));
    }

    void templateTextIsJoined()
    {
        // The input starts with a byte-order mark, breaks a line with CR LF and ends in a newline.
        // The expected result drops the mark and both line breaks but keeps the space that
        // followed the break.
        QCOMPARE(KelJoinTemplateLines(QStringLiteral("\uFEFF{\"a\":\r\n \"b\"}\n")), QStringLiteral("{\"a\": \"b\"}"));
    }

    // Projects 10 → 11 → 12 form a chain, and 13 names itself as parent. Project 12 finds no
    // template of its own, so it climbs to 10 and gets 202, the newer of 201 and 202. An explicit
    // 201 is returned as given. The self-parented 13 still resolves to its own 203. The unknown
    // project 99 gives an empty string.
    void nearestProjectsNewestTemplate()
    {
        addProject(10, 0);
        addProject(11, 10);
        addProject(12, 11);
        addProject(13, 13); // its own parent
        addTemplate(201, 10);
        addTemplate(202, 10);
        addTemplate(203, 13);
        QCOMPARE(ResolveTemplate(db(), QVariant(), 12), QStringLiteral("202"));
        QCOMPARE(ResolveTemplate(db(), QVariant(), 10), QStringLiteral("202"));
        QCOMPARE(ResolveTemplate(db(), 201, 12), QStringLiteral("201"));
        QCOMPARE(ResolveTemplate(db(), QVariant(), 13), QStringLiteral("203"));
        QCOMPARE(ResolveTemplate(db(), QVariant(), 99), QString());
    }

    // Lists three bad templates, each with the words its error must contain. The first is
    // truncated JSON. The second binds AMOUNT_X, which the installed table lacks. The third binds
    // a name made of SQL text, and the error must quote that text back.
    void badTemplatesNameTheProblem_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("words");
        QTest::newRow("not JSON") << QStringLiteral("{\"ctrls\": [") << QStringLiteral("JSON");
        QTest::newRow("missing column") << contract(QStringLiteral("_X")) << QStringLiteral("AMOUNT_X");
        QTest::newRow("hostile column") << contract(QStringLiteral("; drop table T_METADATA")) << QStringLiteral("drop table");
    }
    void badTemplatesNameTheProblem()
    {
        QFETCH(QString, json);
        QFETCH(QString, words);
        // Installs the plain contract first, so the table exists with AMOUNT and the "_X" case
        // fails on the missing column rather than on a missing table.
        installContract();
        TTemplateForm form(db(), json);
        try {
            BuildTemplateControls(form, json, QStringLiteral("عقد"));
            QFAIL("a bad template was built");
        } catch (const EKelError& error) {
            // The error must name the template by its caption in «» as well as the specific
            // problem.
            QVERIFY2(error.message().contains(QStringLiteral("«عقد»")) && error.message().contains(words),
                     qPrintable(error.message()));
        }
        // A failed build leaves no inputs behind.
        QVERIFY(form.InputEdits.isEmpty());
    }

    // Document 900 exists, but its TPL_DEAL row does not; Save has to create that row together
    // with the document's own change.
    void windowSavesDocumentAndDataTogether()
    {
        installContract();
        TKelScriptedDialogs dialogs;
        addProject(10, 0);
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (900, 10, 'd')"));
        TTemplateForm form(db(), contract());
        BuildTemplateControls(form, contract(), QStringLiteral("عقد"));
        QCOMPARE(form.windowTitle(), QStringLiteral("عقد"));
        QCOMPARE(form.InputEdits.size(), 3);
        QVERIFY(!form.Panel3->isHidden());
        form.OpenFor(900);
        // The note holds an apostrophe; reading it back unchanged shows the value was stored
        // exactly as set.
        form.vyqDOCS.SetValue(QStringLiteral("NOTES"), QStringLiteral("ملاحظة 'مهمة'"));
        form.InputEdits.at(0)->setText(QStringLiteral("شركة"));
        // setText alone does not emit textEdited, so the signal is sent by hand to mimic typing,
        // which is what carries the text into the bound field.
        Q_EMIT form.InputEdits.at(0)->textEdited(form.InputEdits.at(0)->text());
        form.MasterSet.SetAsString(QStringLiteral("SIGNED_ON"), QStringLiteral("01/02/2024"));
        form.Save();
        QCOMPARE(count(QStringLiteral("TPL_DEAL"), 900), 1);
        QSqlQuery notes = db().exec(QStringLiteral("SELECT NOTES FROM {archive}.VYPROJ_DOCS WHERE ID = 900"));
        QVERIFY(notes.next());
        QCOMPARE(notes.value(0).toString(), QStringLiteral("ملاحظة 'مهمة'"));
        // A detail row goes to the detail table at once, keyed to the document.
        form.DetailSet.Append();
        form.DetailSet.SetValue(QStringLiteral("PAID"), 5);
        form.DetailSet.Post();
        QSqlQuery detail = db().exec(QStringLiteral("SELECT MASTERID FROM {archive}.TPL_DEAL_PAY"));
        QVERIFY(detail.next());
        QCOMPARE(detail.value(0).toInt(), 900);
    }

    // Input 1 is the SIGNED_ON date edit and input 2 is the AMOUNT number edit. reason is the
    // message TKelSet gives for the value, and label is the field's caption as the log shows it.
    void aFieldThatDoesNotConvertKeepsTheWindowFromSaving_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("label");
        QTest::newRow("a date that does not exist") << 1 << QStringLiteral("31/02/2020")
                                                    << TKelSet::invalidValueMessage(QString(), TKelFieldKind::Date)
                                                    << QStringLiteral("التاريخ");
        QTest::newRow("a number that is not one") << 2 << QStringLiteral("abc")
                                                  << TKelSet::invalidValueMessage(QStringLiteral("abc"), TKelFieldKind::Float)
                                                  << QStringLiteral("القيمة");
    }
    // Row 902 starts with PARTY 'p', a date and AMOUNT 7. An unconvertible value is typed into one
    // field, and then "q" is typed into PARTY.
    void aFieldThatDoesNotConvertKeepsTheWindowFromSaving()
    {
        QFETCH(int, input);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QFETCH(QString, label);
        installContract();
        TKelScriptedDialogs dialogs;
        TKelApp app;
        app.Log->Switches = TKelLog::StatusBarOut;
        addProject(10, 0);
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (902, 10, 'd')"));
        run(QStringLiteral("INSERT INTO {archive}.TPL_DEAL (ID, PARTY, SIGNED_ON, AMOUNT) VALUES (902, 'p', ?, 7)"),
            {QDate(2020, 1, 15)});
        TTemplateForm form(db(), contract());
        BuildTemplateControls(form, contract(), QStringLiteral("عقد"));
        form.OpenFor(902);
        form.vyqDOCS.Edit();
        TKelDBEdit* edit = form.InputEdits.at(input);
        const QString earlier = form.MasterSet.AsString(edit->fieldName());
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        // Typing in a second field afterwards must not clear the first field's invalid mark.
        QTest::keyClicks(form.InputEdits.at(0), QStringLiteral("q")); // another field typed afterwards
        QCOMPARE(edit->text(), typed);
        QCOMPARE(edit->InvalidReason(), reason);
        QCOMPARE(edit->toolTip(), reason);
        // The refused text stays visible in the edit, with its reason as tooltip, but never
        // reaches the dataset, which keeps its earlier value.
        QCOMPARE(form.MasterSet.AsString(edit->fieldName()), earlier);

        TKelAction* save = form.KelActionList1->Actions().constFirst();
        form.KelActionList1->RunAction(save);
        // Saving is refused with a single log entry of type 0 that reads label: reason. Even the
        // valid "q" in PARTY is not written, so the column stays 'p'.
        QCOMPARE(app.Log->Entries.size(), 1);
        QCOMPARE(app.Log->Entries.constFirst().LogTyp, 0);
        QCOMPARE(app.Log->Entries.constFirst().Msg, label + QStringLiteral(": ") + reason);
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT PARTY FROM {archive}.TPL_DEAL WHERE ID = 902")).toString(), QStringLiteral("p"));

        // Mended, the same window saves what it shows.
        edit->selectAll();
        // Once the field holds a value that converts, the same window saves. The pending "q" is
        // written along with it, which gives "pq" and a type 1 entry.
        QTest::keyClicks(edit, input == 1 ? QStringLiteral("28/02/2020") : QStringLiteral("12.5"));
        QVERIFY(edit->InvalidReason().isEmpty());
        form.KelActionList1->RunAction(save);
        QCOMPARE(app.Log->Entries.constLast().LogTyp, 1);
        QCOMPARE(app.Log->Entries.constLast().Msg, QStringLiteral("تم الحفظ"));
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT PARTY FROM {archive}.TPL_DEAL WHERE ID = 902")).toString(),
                 QStringLiteral("pq"));
    }

    // Each row gives whether NAME gets typed into, the scripted answer to the unsaved-changes
    // question, whether that question must appear, whether the window must close, and the NAME
    // expected in the database afterwards.
    void closingWithUnsavedChangesAsksFirst_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing typed") << false << int(QMessageBox::Cancel) << false << true << QStringLiteral("d");
        QTest::newRow("save first") << true << int(QMessageBox::Yes) << true << true << QStringLiteral("dx");
        QTest::newRow("close without saving") << true << int(QMessageBox::No) << true << true << QStringLiteral("d");
        QTest::newRow("stay") << true << int(QMessageBox::Cancel) << true << false << QStringLiteral("d");
    }
    void closingWithUnsavedChangesAsksFirst()
    {
        QFETCH(bool, typing);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        installContract();
        TKelScriptedDialogs dialogs;
        addProject(10, 0);
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (903, 10, 'd')"));
        TTemplateForm form(db(), contract());
        BuildTemplateControls(form, contract(), QStringLiteral("عقد"));
        form.OpenFor(903);
        form.vyqDOCS.Edit();
        if (typing) {
            auto* name = form.findChildren<TKelDBEdit*>().constFirst();
            QCOMPARE(name->fieldName(), QStringLiteral("NAME"));
            // Moves the cursor to the end without selecting, so "x" is appended and NAME becomes
            // "dx" if saved.
            name->end(false);
            QTest::keyClicks(name, QStringLiteral("x"));
        }
        dialogs.answerMessage(QMessageBox::StandardButton(answer));
        // The result is set to -1 first, so that Rejected afterwards can only come from reject
        // actually closing the window.
        form.setResult(-1);
        form.reject();
        QCOMPARE(dialogs.messageTexts().contains(TTemplateForm::UnsavedQuestion), asked);
        QCOMPARE(form.result() == QDialog::Rejected, closes);
        QCOMPARE(KelScalar(db(), QStringLiteral("SELECT NAME FROM {archive}.VYPROJ_DOCS WHERE ID = 903")).toString(), stored);
    }

    void detailRowsOfANewDocumentWaitForItsSave_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << true;
        QTest::newRow("closed without saving") << false;
    }
    // Document 904 has no row yet. It is appended to vyqDOCS with its ID and project, and two
    // detail rows are posted under it.
    void detailRowsOfANewDocumentWaitForItsSave()
    {
        QFETCH(bool, saved);
        installContract();
        TKelScriptedDialogs dialogs;
        addProject(10, 0);
        TTemplateForm form(db(), contract());
        BuildTemplateControls(form, contract(), QStringLiteral("عقد"));
        form.OpenFor(904); // a document with no row yet, as "جديد" makes it
        form.vyqDOCS.Append();
        form.vyqDOCS.SetValue(QStringLiteral("ID"), 904);
        form.vyqDOCS.SetValue(QStringLiteral("PROJID"), 10);
        for (int paid : {5, 6}) {
            form.DetailSet.Append();
            form.DetailSet.SetValue(QStringLiteral("PAID"), paid);
            form.DetailSet.Post();
        }
        const QString details = QStringLiteral("SELECT count(*) FROM {archive}.TPL_DEAL_PAY WHERE MASTERID = 904");
        // The detail rows are held back while their document has no row, so none reach
        // TPL_DEAL_PAY yet.
        QCOMPARE(KelScalar(db(), details).toInt(), 0);
        QVERIFY(form.HasUnsavedChanges());
        if (saved) {
            form.Save();
        } else {
            dialogs.answerMessage(QMessageBox::No);
            form.reject();
        }
        // Saving writes the document and both held detail rows. Closing without saving discards
        // all of them.
        QCOMPARE(count(QStringLiteral("VYPROJ_DOCS"), 904), saved ? 1 : 0);
        QCOMPARE(KelScalar(db(), details).toInt(), saved ? 2 : 0);
        if (!saved)
            return;
        // The document exists now: a further detail row goes at once.
        form.DetailSet.Append();
        form.DetailSet.SetValue(QStringLiteral("PAID"), 7);
        form.DetailSet.Post();
        QCOMPARE(KelScalar(db(), details).toInt(), 3);
    }

    // TPL_DEAL is dropped after the form is built, so writing the data row fails during Save.
    void failedSaveWritesNeither()
    {
        installContract();
        TKelScriptedDialogs dialogs;
        addProject(10, 0);
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (901, 10, 'before')"));
        TTemplateForm form(db(), contract());
        BuildTemplateControls(form, contract(), QStringLiteral("عقد"));
        form.OpenFor(901);
        form.vyqDOCS.SetValue(QStringLiteral("NAME"), QStringLiteral("after"));
        form.MasterSet.SetValue(QStringLiteral("PARTY"), QStringLiteral("x"));
        db().exec(QStringLiteral("DROP TABLE {archive}.TPL_DEAL")); // the data row cannot be written
        // Save throws, and the document's NAME change is not written either: it stays "before".
        QVERIFY_THROWS_EXCEPTION(EKelError, form.Save());
        QSqlQuery name = db().exec(QStringLiteral("SELECT NAME FROM {archive}.VYPROJ_DOCS WHERE ID = 901"));
        QVERIFY(name.next());
        QCOMPARE(name.value(0).toString(), QStringLiteral("before"));
        // The failed save leaves the document's change pending, so another Save can still send it.
        QCOMPARE(form.vyqDOCS.ChangeCount(), 1); // still pending for another try
    }
};

KEL_TEST_MAIN(TestTemplateForm)
#include "tst_db_template_form.moc"
