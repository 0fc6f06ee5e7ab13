// The document templates screen and its designer window on the backend under test: a template
// designed on screen with its live preview, refused values marked where they are typed, and the
// screen's commands on the selected template.
#include "KelTestMainU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "archive/TemplateUnit.h"
#include "archive/templates/DocTemplatesU.h"
#include "archive/templates/TemplateDesignStoreU.h"
#include "archive/templates/TemplateDesignerU.h"
#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/controls/KelDBEditU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

// Each test starts the application with two root projects, 1000 and 1002, and stops it again in
// cleanup.
class TestDbTemplateScreen : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    QVariant scalar(const QString& statement, const QVariantList& values = {})
    {
        return KelScalar(db(), statement, values);
    }
    void run(const QString& statement, const QVariantList& values = {}) { db().exec(statement, values); }
    // Runs the screen action whose text equals the caption. It fails the test, naming the caption,
    // when no action matches.
    void runCommand(TDocTemplatesf& screen, const QString& caption)
    {
        for (TKelAction* action : screen.VyRActions->Actions())
            if (action->text() == caption)
                return screen.VyRActions->RunAction(action);
        QFAIL(qPrintable(caption));
    }
    // Formats the newest log entry as its type, a colon and its message, so a caller can check the
    // type alone from the first two characters.
    QString lastLogged() const
    {
        const TKelLogEntry& entry = m_app->Log->Entries.constLast();
        return QString::number(entry.LogTyp) + QLatin1Char(':') + entry.Msg;
    }
    // Types a memo template of two fields into the designer, for the project named `project`.
    static void typeMemo(TTemplateDesignerForm& designer, const QString& project)
    {
        designer.CaptionEdit->setText(QStringLiteral("مذكرة داخلية"));
        designer.HeaderEdit->setText(QStringLiteral("بيانات المذكرة"));
        designer.AddField();
        designer.FieldList->topLevelItem(0)->setText(0, QStringLiteral("الموضوع"));
        designer.AddField({QStringLiteral("تاريخ المذكرة"), QStringLiteral("date"), QStringLiteral("MEMO_DATE")});
        designer.ProjectBox->setCurrentIndex(designer.ProjectBox->findText(project));
    }

private Q_SLOTS:
    void init()
    {
        if (!StartApp())
            return;
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1000, 0, 'الديوان')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1002, 0, 'الصادر')"));
    }
    void cleanup() { StopApp(); }

    // The designer proposes the table name from the caption and the bind name from the field
    // caption. The preview follows the design: title, header and two inputs, with the detail grid
    // hidden until the grid box is checked and a column is added. The detail table name is the
    // main name with the _DTL suffix.
    void designerProposesNamesAndPreviewsAsTyped()
    {
        TTemplateDesignerForm designer(db());
        typeMemo(designer, QStringLiteral("الديوان"));
        QCOMPARE(designer.TableEdit->text(), QStringLiteral("TPL_MDHKRA_DAKHLYA"));
        QCOMPARE(designer.FieldList->topLevelItem(0)->text(2), QStringLiteral("ALMWDWA"));
        TTemplateForm* preview = designer.Preview();
        QCOMPARE(preview->windowTitle(), QStringLiteral("مذكرة داخلية"));
        QCOMPARE(preview->Label1->text(), QStringLiteral("بيانات المذكرة"));
        QCOMPARE(preview->InputEdits.size(), 2);
        QVERIFY(preview->DetailGrid->isHidden());

        designer.GridBox->setChecked(true);
        designer.AddGridColumn({QStringLiteral("البند"), QStringLiteral("ITEM")});
        QVERIFY(!designer.Preview()->DetailGrid->isHidden());
        QCOMPARE(designer.GridTableEdit->text(), QStringLiteral("TPL_MDHKRA_DAKHLYA_DTL"));
        // A field moved to the top, as a drag moves it, comes first in the preview too.
        designer.FieldList->insertTopLevelItem(0, designer.FieldList->takeTopLevelItem(1));
        QCOMPARE(designer.Preview()->InputEdits.first()->fieldName(), QStringLiteral("MEMO_DATE"));
    }

    // The second field is given the first field's bind name, so Save throws. The problem is shown
    // in ProblemLabel, the current cell moves to the offending bind column and that cell gets a
    // tooltip. Nothing is written to T_METADATA. Once the name is corrected, Save clears all three
    // marks, and project 1000 resolves to the saved key.
    void refusedValueIsMarkedWhereItIsTyped()
    {
        TTemplateDesignerForm designer(db());
        typeMemo(designer, QStringLiteral("الديوان"));
        designer.FieldList->topLevelItem(1)->setText(2, QStringLiteral("ALMWDWA"));
        QVERIFY_THROWS_EXCEPTION(ETemplateDesignError, designer.Save());
        QVERIFY(designer.ProblemLabel->text().contains(QStringLiteral("مكرر")));
        QCOMPARE(designer.FieldList->currentItem(), designer.FieldList->topLevelItem(1));
        QCOMPARE(designer.FieldList->currentColumn(), 2);
        QVERIFY(designer.FieldList->topLevelItem(1)->toolTip(2).contains(QStringLiteral("مكرر")));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.T_METADATA")).toInt(), 0);

        designer.FieldList->topLevelItem(1)->setText(2, QStringLiteral("MEMO_DATE"));
        designer.Save();
        QVERIFY(designer.ProblemLabel->text().isEmpty());
        QVERIFY(designer.FieldList->topLevelItem(1)->toolTip(2).isEmpty());
        QCOMPARE(ResolveTemplate(db(), QVariant(), 1000), QString::number(designer.SavedKey()));
    }

    // Starts from an empty template list. Each command's dialog is scripted in advance through
    // m_dialogs before the command runs.
    void screenCommandsWorkOnTheSelectedTemplate()
    {
        TDocTemplatesf screen;
        screen.InitScreen();
        screen.PrepareScreen();
        screen.OpenData();
        QCOMPARE(screen.VyQ->RecordCount(), 0);

        m_dialogs->answerDialog([](QDialog& dialog) {
            auto& designer = static_cast<TTemplateDesignerForm&>(dialog);
            typeMemo(designer, QStringLiteral("الديوان"));
            designer.Save();
            return int(QDialog::Accepted);
        });
        runCommand(screen, QStringLiteral("جديد"));
        QCOMPARE(lastLogged().left(2), QStringLiteral("1:"));
        QCOMPARE(screen.VyQ->RecordCount(), 1);
        QCOMPARE(screen.VyQ->AsString(QStringLiteral("TABLE_NAME_AR")), QStringLiteral("مذكرة داخلية"));
        QCOMPARE(screen.VyQ->AsString(QStringLiteral("PROJNAME")), QStringLiteral("الديوان"));
        QCOMPARE(screen.VyQ2->RecordCount(), 2);

        // Changing it: the designer opens on the stored design with its table fixed.
        m_dialogs->answerDialog([](QDialog& dialog) {
            auto& designer = static_cast<TTemplateDesignerForm&>(dialog);
            // Rejects unless the designer opened with the table name read-only and both stored
            // fields present.
            if (!designer.TableEdit->isReadOnly() || designer.FieldList->topLevelItemCount() != 2)
                return int(QDialog::Rejected);
            designer.AddField({QStringLiteral("المرسل"), QStringLiteral("singlelinetext"), QStringLiteral("SENDER")});
            designer.Save();
            return int(QDialog::Accepted);
        });
        runCommand(screen, QStringLiteral("تعديل"));
        // Changing a template stores a second template row with three fields instead of altering
        // the first. The row left selected is the one that project 1000 now resolves to.
        QCOMPARE(screen.VyQ->RecordCount(), 2);
        QCOMPARE(screen.VyQ2->RecordCount(), 3);
        QCOMPARE(ResolveTemplate(db(), QVariant(), 1000), screen.VyQ->AsString(QStringLiteral("ID")));

        m_dialogs->answerDialog([](QDialog& dialog) {
            auto* box = dialog.findChild<QComboBox*>(QStringLiteral("ProjectBox"));
            box->setCurrentIndex(box->findText(QStringLiteral("الصادر")));
            return int(QDialog::Accepted);
        });
        runCommand(screen, QStringLiteral("إسناد إلى مشروع"));
        QCOMPARE(ResolveTemplate(db(), QVariant(), 1002), screen.VyQ->AsString(QStringLiteral("ID")));
        QCOMPARE(screen.VyQ->AsString(QStringLiteral("PROJNAME")), QStringLiteral("الصادر"));

        // Stopping the template leaves project 1002 with no template, and the row with no project
        // name.
        runCommand(screen, QStringLiteral("إيقاف"));
        QVERIFY(ResolveTemplate(db(), QVariant(), 1002).isEmpty());
        QVERIFY(screen.VyQ->AsString(QStringLiteral("PROJNAME")).isEmpty());

        const QString file = m_dir.filePath(QStringLiteral("memo.json"));
        m_dialogs->answerFile(file);
        runCommand(screen, QStringLiteral("تصدير"));
        // Exporting writes the stored template text to the chosen file unchanged.
        QCOMPARE(TKelTemplateDefinition::readFile(file),
                 ReadTemplateText(db(), screen.VyQ->AsString(QStringLiteral("ID"))));

        // Copying it: a new template over tables of its own.
        m_dialogs->answerDialog([](QDialog& dialog) {
            auto& designer = static_cast<TTemplateDesignerForm&>(dialog);
            designer.CaptionEdit->setText(QStringLiteral("مذكرة خارجية"));
            designer.Save();
            return int(QDialog::Accepted);
        });
        runCommand(screen, QStringLiteral("نسخ"));
        // The copy takes its table name from the new caption, so it gets tables of its own while
        // keeping the three fields.
        QCOMPARE(screen.VyQ->AsString(QStringLiteral("TABLE_NAME")), QStringLiteral("TPL_MDHKRA_KHARJYA"));
        QCOMPARE(screen.VyQ2->RecordCount(), 3);
    }
};

KEL_TEST_MAIN(TestDbTemplateScreen)
#include "tst_db_template_screen.moc"
