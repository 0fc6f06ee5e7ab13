// The template dialog "إعدادات التقرير" on a screen's grid (filling, the
// width arithmetic, refused numbers, fonts, saving, choosing, deleting,
// previewing and printing) and the footer editor "قوائم التذييل".
#include "KelTestMainU.h"
#include "KelReportGridU.h"
#include "KelScreenshotU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"

#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "core/kelDbU.h"
#include "framework/actions/KelBtnU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/report/KelRepOptsFormU.h"
#include "framework/report/KelRepPreviewU.h"
#include "framework/report/KelRepRenderU.h"
#include "framework/report/KelTailEditU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

// Empty widget whose class name matches the report's FormName; saved templates record that name in
// FormNAME, and the fresh report in the template test uses the same name so the saved template is
// offered again.
class TReportDialogScreen : public QWidget {
    Q_OBJECT
};

// Each test starts a fresh application in init and stops it in cleanup, so database rows written
// by one test never reach the next; only the footer with ID 55 is seeded before the dialog or
// editor opens.
class TestReportDialog : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<TReportDialogScreen> m_screen;
    // The grid's data set, shared by m_rep and by the fresh report built in
    // savedSettingsComeBackWhenChosen.
    TKelSet* m_set = nullptr;
    TDoxDBGrid* m_grid = nullptr;
    // The report every dialog edits in place; the tests read its Columns and fields directly to
    // see what a click changed.
    std::unique_ptr<TVyRep> m_rep;

    // Returns the captions in the order the list shows them, which after a reorder differs from
    // the report's grid order.
    QStringList lines(const TVyRepOptsF& dialog) const
    {
        QStringList texts;
        for (int line = 0; line < dialog.clbFields->count(); ++line)
            texts << dialog.clbFields->item(line)->text();
        return texts;
    }

    int count(const QString& table)
    {
        // COUNT(*) always yields exactly one row, so next() lands on it even for an empty table
        // and the result is 0.
        QSqlQuery query = db().exec(QStringLiteral("SELECT COUNT(*) FROM {manager}.") + table);
        query.next();
        return query.value(0).toInt();
    }

    // Types Arabic text as a person would (key clicks know Latin keys only),
    // replacing what the edit held.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // Selecting everything first makes the committed string replace the old text instead of
        // being inserted at the cursor.
        edit->selectAll();
        QInputMethodEvent typing;
        typing.setCommitString(text);
        QCoreApplication::sendEvent(edit, &typing);
    }

    static void shoot(QWidget& widget, const QString& name)
    {
        // Showing and processing events lets layout finish before grab(); a failing QVERIFY here
        // returns only from this helper, but the failure is still recorded against the running
        // test.
        widget.show();
        QCoreApplication::processEvents();
        QVERIFY(KelSaveScreenshot(widget.grab().toImage(), name));
    }

private Q_SLOTS:
    void init()
    {
        // The program ID "vydms" is what saved templates and footers are stored under, and what
        // the footer lists filter on; if the start fails, the test body does not run.
        if (!StartApp([](TKelApp& app) { app.AppData.setProgID(QStringLiteral("vydms")); }))
            return;
        db().exec(
            QStringLiteral("INSERT INTO {manager}.KEL_REPTAIL (ID, PROGID, TAILNAME, ALLPAGES) VALUES (?, ?, ?, ?)"),
            {55, QStringLiteral("vydms"), QStringLiteral("توقيع المدير"), QStringLiteral("لا")});
        m_screen = std::make_unique<TReportDialogScreen>();
        // Five columns, each 100 wide; the distribute test's arithmetic starts from these widths.
        m_grid = KelMakeReportGrid(db(), *m_screen, {100, 100, 100, 100, 100}, QStringLiteral("الكمية"));
        m_set = m_grid->dataSet();
        m_rep = std::make_unique<TVyRep>();
        m_rep->FormName = QStringLiteral("TReportDialogScreen");
        m_rep->Title = QStringLiteral("كشف الموظفين");
        m_rep->DataSet = m_set;
        // Copies the grid's five columns into the report in grid order; the dialog lists them in
        // this order.
        m_rep->LoadColumnsFromGrid(*m_grid);
    }

    void cleanup()
    {
        // Clears the printer and desktop hooks some tests install, so a later test neither writes
        // that PDF nor records opened paths.
        KelSetReportPrinterMaker({});
        KelSetDesktopOpener({});
        // The report goes first because its DataSet points into the grid, which lives on m_screen;
        // the application stops only after both are gone.
        m_rep.reset();
        m_screen.reset();
        StopApp();
    }

    void opensOnANewUnsavedTemplate()
    {
        TVyRepOptsF dialog(*m_rep);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("إعدادات التقرير"));
        QCOMPARE(dialog.EdRepName->text(), QStringLiteral("قالب جديد"));
        QCOMPARE(dialog.RTitle->text(), QStringLiteral("كشف الموظفين"));
        QCOMPARE(lines(dialog),
                 (QStringList {QStringLiteral("الاسم"), QStringLiteral("القسم"), QStringLiteral("الكمية"),
                               QStringLiteral("السعر"), QStringLiteral("التاريخ")}));
        QCOMPARE(dialog.clbFields->item(3)->checkState(), Qt::Checked);
        // Six entries: an empty "no grouping" entry at index 0 plus one per column.
        QCOMPARE(dialog.GroupCol->count(), 6);
        QCOMPARE(dialog.GroupCol->itemText(0), QString());
        QCOMPARE(dialog.EHigh->text(), QStringLiteral("30"));
        QCOMPARE(dialog.ESumLineCo->text(), QStringLiteral("0"));
        // Index 0 is the empty choice and index 1 the seeded footer.
        QCOMPARE(dialog.CbTail->count(), 2);
        QCOMPARE(dialog.CbTail->itemText(1), QStringLiteral("توقيع المدير"));
        // The caption edit shows the current column, which starts at row 0.
        QCOMPARE(dialog.edTitleCaption->text(), QStringLiteral("الاسم"));
        QCOMPARE(dialog.PrntDst->Button(2)->text(), QStringLiteral("برنامج إكسل"));
        QCOMPARE(dialog.PaperSize->Button(3)->text(), QStringLiteral("A3 عرضي"));
        shoot(dialog, QStringLiteral("report-template-dialog.png"));
        dialog.BClose->click();
        QCOMPARE(count(QStringLiteral("KEL_REPORT")), 0); // closing without saving keeps nothing
    }

    void distributingWidthsFillsThePage()
    {
        TVyRepOptsF dialog(*m_rep);
        // The unchecked fifth column takes no share and keeps its 100.
        dialog.clbFields->item(4)->setCheckState(Qt::Unchecked);
        dialog.BDistribute->click();
        QList<int> widths;
        for (const TVyColItem& column : m_rep->Columns)
            widths << column.Width;
        // The numbers count each visible column as its width plus 4: four columns give 4 × 104 =
        // 416, and 302 div 4 = 75 is added to each, so 100 becomes 175.
        QCOMPARE(widths, (QList<int> {175, 175, 175, 175, 100})); // (718 − 416) div 4 = 75 more
        QCOMPARE(dialog.edWidth->text(), QStringLiteral("175"));
        dialog.PaperSize->Button(1)->click(); // A4 landscape shares 1047
        dialog.BDistribute->click();
        // In landscape each column counts 175 + 4 = 179, so 1047 − 716 = 331 and 331 div 4 = 82
        // (integer division); each visible width becomes 257.
        QCOMPARE(m_rep->Columns.at(0).Width, 175 + (1047 - 4 * 179) / 4);
    }

    void aNumberFieldRefusesOtherText_data()
    {
        // Each row names a number edit by its object name, so findChild can reach it.
        QTest::addColumn<QString>("edit");
        QTest::newRow("row height") << "EHigh";
        QTest::newRow("title height") << "ETitleHT";
        QTest::newRow("sums per line") << "ESumLineCo";
        QTest::newRow("column width") << "edWidth";
    }

    void aNumberFieldRefusesOtherText()
    {
        QFETCH(QString, edit);
        TVyRepOptsF dialog(*m_rep);
        auto* field = dialog.findChild<QLineEdit*>(edit);
        QVERIFY(field);
        // Maps the edit's name to the report field it writes, so the test can see that a refused
        // key leaves the model untouched.
        auto value = [&] {
            if (edit == QLatin1String("EHigh"))
                return m_rep->RowHeight;
            if (edit == QLatin1String("ETitleHT"))
                return m_rep->TitleHeight;
            if (edit == QLatin1String("ESumLineCo"))
                return m_rep->SumsPerLine;
            return m_rep->Columns.at(0).Width;
        };
        const QString before = field->text();
        const int earlier = value();
        field->setFocus();
        // Moves the cursor to the end without selecting, so typed keys append instead of replacing
        // the text.
        field->end(false);
        QTest::keyClicks(field, QStringLiteral("x"));
        // A non-digit brings up exactly one message, NotWholeNumberText, and the edit and the
        // field keep their earlier values.
        QCOMPARE(m_dialogs->messageTexts(), QStringList {TVyRepOptsF::NotWholeNumberText});
        QCOMPARE(field->text(), before);
        QCOMPARE(value(), earlier);
        // An accepted digit reaches the report at once, with no second message.
        QTest::keyClicks(field, QStringLiteral("2"));
        QCOMPARE(value(), (before + QStringLiteral("2")).toInt());
        QCOMPARE(m_dialogs->messageTexts().size(), 1);
    }

    void fontsAndSettingsForAllColumns()
    {
        TVyRepOptsF dialog(*m_rep);
        // Row 2 is the number column, so the sum box checks further down depend on it.
        dialog.clbFields->setCurrentRow(2);
        m_dialogs->answerFont(QFont(QStringLiteral("DejaVu Serif"), 14));
        dialog.BTitleFont->click();
        QCOMPARE(m_rep->Columns.at(2).TitleFont.Name, QStringLiteral("DejaVu Serif"));
        QCOMPARE(m_rep->Columns.at(2).TitleFont.Size, 14);
        QCOMPARE(dialog.edTitleFont->text(), QStringLiteral("DejaVu Serif, 14"));
        // The title font button changes only the current column; untouched columns 0 and 1 still
        // agree.
        QCOMPARE(m_rep->Columns.at(0).TitleFont.Size, m_rep->Columns.at(1).TitleFont.Size); // only the chosen one

        const TKelRepFont dataFont = m_rep->Columns.at(0).DataFont;
        m_dialogs->answerFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
        // The "..." button of the all-columns group fills its edit only; nothing reaches the
        // columns until Apply runs with the matching box ticked.
        dialog.BAllDataFont->click();
        QCOMPARE(m_rep->Columns.at(0).DataFont, dataFont); // the group's "..." sets its edit only
        QCOMPARE(dialog.edAllDataFont->text(), QStringLiteral("DejaVu Sans Mono, 11"));
        dialog.CAllDataFont->setChecked(true);
        dialog.CAllWidth->setChecked(true);
        // Clearing first leaves exactly "77" after typing.
        dialog.edAllWidth->setText(QString());
        QTest::keyClicks(dialog.edAllWidth, QStringLiteral("77"));
        dialog.CAllSum->setChecked(true);
        // Apply copies every ticked all-columns setting (data font, width, sum) onto each column,
        // hidden ones included.
        dialog.BApply->click();
        for (const TVyColItem& column : m_rep->Columns) {
            QCOMPARE(column.Width, 77);
            QVERIFY(column.SSum);
            QCOMPARE(column.DataFont.Name, QStringLiteral("DejaVu Sans Mono"));
        }
        QCOMPARE(dialog.edWidth->text(), QStringLiteral("77"));
        // The sum box shows a sum only for a number column.
        QVERIFY(dialog.CSum->isChecked());
        dialog.clbFields->setCurrentRow(0);
        QVERIFY(!dialog.CSum->isChecked());
        dialog.BHideAll->click();
        QCOMPARE(dialog.clbFields->item(3)->checkState(), Qt::Unchecked);
        dialog.BShowAll->click();
        QCOMPARE(dialog.clbFields->item(3)->checkState(), Qt::Checked);
    }

    void savedSettingsComeBackWhenChosen()
    {
        const QString name = QStringLiteral("قالب الموظفين");
        {
            TVyRepOptsF dialog(*m_rep);
            typeInto(dialog.EdRepName, name);
            typeInto(dialog.RTitle, QStringLiteral("كشف شهري"));
            dialog.clbFields->item(1)->setCheckState(Qt::Unchecked);
            // Moves the date column from the bottom to the top, so the quantity column shifts from
            // row 2 to row 3.
            dialog.clbFields->insertItem(0, dialog.clbFields->takeItem(4)); // as a drag to the top does
            dialog.clbFields->setCurrentRow(3);
            // CSum toggles the sum of the current row's column, here the quantity column.
            dialog.CSum->click();
            dialog.GroupCol->setCurrentIndex(dialog.GroupCol->findText(QStringLiteral("القسم")));
            dialog.PrntDst->Button(1)->click();
            dialog.PaperSize->Button(1)->click();
            dialog.CTitleOnallPages->setChecked(true);
            dialog.CbTail->setCurrentIndex(1);
            dialog.BSave->click();
            QCOMPARE(KelApp()->Log->Entries.last().Msg, QStringLiteral("تم الحفظ"));
            // Saving under the same name again updates the existing row, so there is still one
            // report and one item per column, five including the unchecked one.
            dialog.BSaveAs->click(); // the same template again
            QCOMPARE(count(QStringLiteral("KEL_REPORT")), 1);
            QCOMPARE(count(QStringLiteral("KEL_REPORT_Items")), 5);
            QSqlQuery row =
                db().exec(QStringLiteral("SELECT REPNAME, REPTITLE, GroupField, DEST, PAPER, TitleOnallPages, "
                                         "TAILID, FormNAME, PROGID FROM {manager}.KEL_REPORT"));
            QVERIFY(row.next());
            QCOMPARE(row.value(0).toString(), name);
            QCOMPARE(row.value(1).toString(), QStringLiteral("كشف شهري"));
            // Compared in upper case so the stored field name's case does not matter.
            QCOMPARE(row.value(2).toString().toUpper(), QStringLiteral("DEPT"));
            QCOMPARE(row.value(3).toInt(), 1);
            QCOMPARE(row.value(4).toInt(), 1);
            // The title-on-all-pages check is stored as the text "Y".
            QCOMPARE(row.value(5).toString(), QStringLiteral("Y"));
            QCOMPARE(row.value(6).toInt(), 55);
            QCOMPARE(row.value(7).toString(), QStringLiteral("TReportDialogScreen"));
            QCOMPARE(row.value(8).toString(), QStringLiteral("vydms"));
        }
        // A fresh report for the same form, without the title set earlier, shows that everything
        // checked below comes from the saved template.
        TVyRep fresh;
        fresh.FormName = QStringLiteral("TReportDialogScreen");
        fresh.DataSet = m_set;
        fresh.LoadColumnsFromGrid(*m_grid);
        TVyRepOptsF dialog(fresh);
        QMenu* menu = dialog.TemplateMenu();
        // Entry 0 starts a new template and entry 2 is the saved one.
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("قالب جديد"));
        menu->actions().at(2)->trigger();
        QCOMPARE(dialog.EdRepName->text(), name);
        QCOMPARE(dialog.RTitle->text(), QStringLiteral("كشف شهري"));
        QCOMPARE(lines(dialog).first(), QStringLiteral("التاريخ"));
        // After the reorder row 2 holds the department column, which was unchecked before saving.
        QCOMPARE(dialog.clbFields->item(2)->checkState(), Qt::Unchecked); // the department
        QVERIFY(fresh.Columns.at(3).SSum);                                // the quantity
        QCOMPARE(dialog.GroupCol->currentText(), QStringLiteral("القسم"));
        QCOMPARE(dialog.PrntDst->ItemIndex(), 1);
        QCOMPARE(dialog.PaperSize->ItemIndex(), 1);
        QVERIFY(dialog.CTitleOnallPages->isChecked());
        QCOMPARE(dialog.CbTail->currentText(), QStringLiteral("توقيع المدير"));
        // Choosing entry 0 puts the dialog back on a new, unnamed template.
        menu->actions().at(0)->trigger();
        QCOMPARE(dialog.EdRepName->text(), QStringLiteral("قالب جديد"));
        menu->close();
    }

    void deletingTakesTheTemplateAndItsColumns()
    {
        TVyRepOptsF dialog(*m_rep);
        // Saving writes one item row per column, so five rows exist before the delete.
        dialog.BSave->click();
        QCOMPARE(count(QStringLiteral("KEL_REPORT_Items")), 5);
        // Deleting removes the template's row and all its column rows, then returns the dialog to
        // a new template.
        dialog.BDelete->click();
        QCOMPARE(count(QStringLiteral("KEL_REPORT")), 0);
        QCOMPARE(count(QStringLiteral("KEL_REPORT_Items")), 0);
        QCOMPARE(dialog.EdRepName->text(), QStringLiteral("قالب جديد"));
    }

    void previewAndPrintUseTheCurrentSettings()
    {
        TVyRepOptsF dialog(*m_rep);
        dialog.clbFields->item(0)->setCheckState(Qt::Unchecked);
        int pages = 0;
        QStringList printed;
        // The scripted handler receives the preview instead of showing it, reads the first page's
        // text primitives and accepts.
        m_dialogs->answerDialog([&](QDialog& shown) {
            auto& preview = dynamic_cast<TKelRepPreview&>(shown);
            pages = int(preview.Document().Pages.size());
            for (const TKelRepPrim& prim : preview.Document().Pages.at(0).Prims)
                printed << prim.Text;
            return QDialog::Accepted;
        });
        dialog.BPreview->click();
        QCOMPARE(pages, 1);
        QVERIFY(printed.contains(QStringLiteral("كشف الموظفين")));
        // The name column's value is missing because that column is unchecked, while the
        // department value still prints.
        QVERIFY(!printed.contains(QStringLiteral("سارة علي"))); // the name column is unchecked
        QVERIFY(printed.contains(QStringLiteral("الإدارة")));

        const QString file = m_dir.filePath(QStringLiteral("now.pdf"));
        // The printer maker makes BPrint write to a PDF file instead of a real printer; a
        // non-empty file shows that rendering ran.
        KelSetReportPrinterMaker([file] { return KelPdfPrinter(file); });
        dialog.BPrint->click();
        QVERIFY(QFileInfo(file).size() > 0);

        // With the spreadsheet as destination the preview exports instead.
        QStringList opened;
        KelSetDesktopOpener([&](const QString& path) { opened << path; });
        // With the spreadsheet destination, preview asks for a file name, which the scripted
        // dialogs answer, writes the export there and hands the path to the desktop opener.
        dialog.PrntDst->Button(2)->click();
        m_dialogs->answerFile(m_dir.filePath(QStringLiteral("preview.xlsx")));
        dialog.BPreview->click();
        QCOMPARE(opened, QStringList {m_dir.filePath(QStringLiteral("preview.xlsx"))});
    }

    void thePrintMenuOpensTheDialog()
    {
        // The menu is built for this screen's form name, and its first entry opens the template
        // dialog.
        QMenu* menu = PrintMenu(m_grid, m_grid, QString(), QString(), QStringLiteral("TReportDialogScreen"));
        menu->actions().at(0)->trigger();
        // The scripted dialogs record the shown dialog by class name.
        QCOMPARE(m_dialogs->shown.last().text, QStringLiteral("TVyRepOptsF"));
        menu->close();
    }

    void theFooterEditorKeepsFootersAndTheirSignatures()
    {
        TKelTailEditF editor;
        // InitScreen builds the screen before OpenData loads it; at that point only the seeded
        // footer is listed.
        editor.InitScreen();
        editor.OpenData();
        QCOMPARE(editor.Title, QStringLiteral("قوائم التذييل"));
        QCOMPARE(editor.VyQ->RecordCount(), 1);
        // The detail title names the current footer.
        QCOMPARE(editor.VyTitle2Text->text(), QStringLiteral("   بنود التذييل: توقيع المدير"));
        QList<TKelActionType> kinds;
        for (const TKelActButton* button : editor.VyRActions2->Buttons())
            kinds << button->CmdType;
        for (TKelActionType kind : {TKelActionType::Aed_Add, TKelActionType::Aed_Edit, TKelActionType::Aed_Post,
                                    TKelActionType::Aed_Cancel, TKelActionType::Aed_Delete})
            QVERIFY(kinds.contains(kind));
        editor.VyQ->Append();
        editor.VyQ->SetValue(QStringLiteral("TAILNAME"), QStringLiteral("لجنة"));
        editor.VyQ->SetValue(QStringLiteral("ALLPAGES"), QStringLiteral("نعم"));
        editor.VyQ->Post();
        // Posting the new footer gives it an ID above zero, which its detail items then reference.
        const qlonglong footer = editor.VyQ->Value(QStringLiteral("ID")).toLongLong();
        QVERIFY(footer > 0);
        editor.VyQ2->Append();
        editor.VyQ2->SetValue(QStringLiteral("TAILPOS"), QStringLiteral("رئيس اللجنة"));
        editor.VyQ2->Post();
        // A detail row appended while a footer is current is linked to that footer through
        // REPTAILID.
        QCOMPARE(editor.VyQ2->Value(QStringLiteral("REPTAILID")).toLongLong(), footer);

        TKelSetModel* model = editor.VyGrid2->kelModel();
        m_dialogs->answerFont(QFont(QStringLiteral("DejaVu Serif"), 12));
        // ChooseFont writes the chosen font into the item's POSFONT cell; the query below reads it
        // back from the table, so the change has already been stored.
        editor.ChooseFont(model->index(0, model->columnOf(QStringLiteral("POSFONT"))));
        QSqlQuery item = db().exec(
            QStringLiteral("SELECT POSFONT, TAILPOS FROM {manager}.KEL_REPTAIL_ITEMS WHERE REPTAILID = ?"), {footer});
        QVERIFY(item.next());
        // The stored text begins with the family and holds the size 12.
        QCOMPARE(item.value(0).toString(), QStringLiteral("DejaVu Serif,clWindowText,12,d,"));
        QCOMPARE(item.value(1).toString(), QStringLiteral("رئيس اللجنة"));
        // Another program's footers are not listed.
        db().exec(QStringLiteral("INSERT INTO {manager}.KEL_REPTAIL (ID, PROGID, TAILNAME) VALUES (?, ?, ?)"),
                  {900, QStringLiteral("other"), QStringLiteral("غريب")});
        editor.VyRActions->RefreshData();
        // After the refresh the list holds 2 rows, the seeded footer and the one added above; the
        // other program's footer is not among them.
        QCOMPARE(editor.VyQ->RecordCount(), 2);
    }
};

KEL_TEST_MAIN(TestReportDialog)
#include "tst_db_report_dialog.moc"
