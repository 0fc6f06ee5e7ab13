// A new user's way through the reports on the sample archive: the footer
// editor from the start menu, a footer with two signatures, then from that
// list screen's print options a template of three columns with a sum and
// the footer, saved, previewed, printed to a PDF file, chosen again from
// the print menu, and the list exported to a spreadsheet file.
#include "KelTestMainU.h"
#include "KelScreenshotU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestDocumentsU.h"
#include "KelTestFixturesU.h"
#include "KelTestUsersU.h"

#include "app/VyAppMainU.h"
#include "archive/sample/SampleArchiveU.h"
#include "core/VyLogU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/mainform/KelPagesU.h"
#include "framework/report/KelRepOptsFormU.h"
#include "framework/report/KelRepPreviewU.h"
#include "framework/report/KelRepRenderU.h"
#include "framework/report/KelTailEditU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

namespace {
// selectAll makes the commit string replace the whole text instead of being inserted at the
// cursor. The text arrives as input-method input, the way typed text would.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QCoreApplication::sendEvent(edit, &typing);
}

// Flattens every primitive's text across all pages in order. Assertions can then find a string
// wherever it landed in the report.
QStringList pageTexts(const TKelRepDocument& document)
{
    QStringList texts;
    for (const TKelRepPage& page : document.Pages)
        for (const TKelRepPrim& prim : page.Prims)
            texts << prim.Text;
    return texts;
}
} // namespace

class TestReportWalkthrough : public QObject, public TKelAppFixture<TVyMyApp> {
    Q_OBJECT

    QAction* startEntry(const QString& caption)
    {
        for (QAction* action : m_app->Pages->GroupMenu(0)->actions())
            if (action->text() == caption)
                return action;
        return nullptr;
    }

    // Returns the first action of the list whose type is AData_PrintOpt, or nullptr when there is
    // none.
    static TKelAction* printOptions(TKelActionList& list)
    {
        for (TKelAction* action : list.Actions())
            if (action->ActType() == TKelActionType::AData_PrintOpt)
                return action;
        return nullptr;
    }

    // Appends and posts one footer item. The position and the name share one left offset and width
    // of 150, with the name placed lower (top 26 against 2). Two calls give widths 150 + 150,
    // which the report sums to 300.
    void addSignature(TKelSet& items, int order, const QString& position, const QString& name, int left)
    {
        items.Append();
        const QVariantMap values {{QStringLiteral("ORDR"), order},    {QStringLiteral("TAILPOS"), position},
                                  {QStringLiteral("POSWIDTH"), 150},  {QStringLiteral("POSLEFT"), left},
                                  {QStringLiteral("POSTOP"), 2},      {QStringLiteral("TAILNAME"), name},
                                  {QStringLiteral("NAMEWIDTH"), 150}, {QStringLiteral("NAMELEFT"), left},
                                  {QStringLiteral("NAMETOP"), 26}};
        for (auto it = values.begin(); it != values.end(); ++it)
            items.SetValue(it.key(), it.value());
        items.Post();
    }

private Q_SLOTS:
    void init()
    {
        // When StartApp fails, the archive is not filled, no login happens and no window is built.
        if (!StartApp([](TVyMyApp& app) { app.Init(); }))
            return;
        // The archive is filled before the login and before the window is built.
        KelFillSampleArchive(db());
        KelLogInAs(*m_app, QStringLiteral("المدير"));
        m_app->BuildMainWindow();
    }

    void cleanup()
    {
        // Clears the printer maker and desktop-opener hooks. The opener lambda captures a local
        // list by reference, and that list is gone once the test returns.
        KelSetReportPrinterMaker({});
        KelSetDesktopOpener({});
        StopApp();
    }

    void aTemplateWithThreeColumnsASumAndAFooter()
    {
        startEntry(QStringLiteral("إعدادات تذييل التقارير"))->trigger();
        auto* editor = qobject_cast<TKelTailEditF*>(m_app->Pages->Current.Frame.data());
        QVERIFY(editor);
        // Adds the footer itself, named as the template's footer combo looks it up later, before
        // its two signature items.
        editor->VyQ->Append();
        editor->VyQ->SetValue(QStringLiteral("TAILNAME"), QStringLiteral("توقيعات الأرشيف"));
        editor->VyQ->SetValue(QStringLiteral("ALLPAGES"), QStringLiteral("لا"));
        editor->VyQ->Post();
        // Two signatures with order 1 and 2 at left offsets 520 and 60.
        addSignature(*editor->VyQ2, 1, QStringLiteral("رئيس القسم"), QStringLiteral("سامر خليل"), 520);
        addSignature(*editor->VyQ2, 2, QStringLiteral("المدقق"), QStringLiteral("ليلى حداد"), 60);

        const QString pdf = m_dir.filePath(QStringLiteral("signatures.pdf"));
        // Printing goes to a PDF file in the test directory instead of a real printer.
        KelSetReportPrinterMaker([pdf] { return KelPdfPrinter(pdf); });
        QStringList opened;
        // Records the paths the app would open on the desktop instead of launching them.
        KelSetDesktopOpener([&](const QString& path) { opened << path; });

        const QString name = QStringLiteral("قائمة التواقيع");
        const QString title = QStringLiteral("تواقيع الأرشيف الوطني");
        QStringList previewed;
        // Answers are queued before the print action runs, because the options dialog is modal and
        // the test cannot reach it once it is open.
        m_dialogs->answerDialog([&](QDialog& shown) {
            auto& dialog = dynamic_cast<TVyRepOptsF&>(shown);
            typeInto(dialog.EdRepName, name);
            typeInto(dialog.RTitle, title);
            // Hides every field first, so only the three chosen below end up checked.
            dialog.BHideAll->click();
            const QStringList chosen {QStringLiteral("TAILPOS"), QStringLiteral("TAILNAME"),
                                      QStringLiteral("POSWIDTH")};
            // Each row is made current before it is checked and before CSum is clicked, so the sum
            // goes to POSWIDTH. KelCurrentRep()->Columns is indexed by the same row number as the
            // list.
            for (int line = 0; line < dialog.clbFields->count(); ++line) {
                dialog.clbFields->setCurrentRow(line);
                const QString field = KelCurrentRep()->Columns.at(line).FieldName.toUpper();
                if (!chosen.contains(field))
                    continue;
                dialog.clbFields->item(line)->setCheckState(Qt::Checked);
                if (field == QLatin1String("POSWIDTH"))
                    dialog.CSum->click();
            }
            dialog.CbTail->setCurrentIndex(dialog.CbTail->findText(QStringLiteral("توقيعات الأرشيف")));
            // Order matters: save the template, preview it (answered by the preview handler
            // below), and print it to the PDF. Then destination button 2 turns the next preview
            // into a spreadsheet export, answered by the file path.
            dialog.BSave->click();
            dialog.BPreview->click();
            dialog.BPrint->click();
            dialog.PrntDst->Button(2)->click();
            dialog.BPreview->click(); // with the spreadsheet as destination: exported
            dialog.BClose->click();
            return QDialog::Rejected;
        });
        m_dialogs->answerDialog([&](QDialog& shown) {
            auto& preview = dynamic_cast<TKelRepPreview&>(shown);
            // The texts are taken from the document while the preview dialog is still open.
            previewed = pageTexts(preview.Document());
            preview.resize(1000, 760);
            preview.show();
            QCoreApplication::processEvents();
            KelSaveScreenshot(preview.grab().toImage(), QStringLiteral("report-preview.png"));
            return QDialog::Accepted;
        });
        const QString sheet = m_dir.filePath(QStringLiteral("signatures.xlsx"));
        // The file dialog is answered with the spreadsheet path that the export writes and then
        // opens.
        m_dialogs->answerFile(sheet);

        TKelActionList& list = *editor->VyRActions2;
        // Running print options shows the KelPrintMenu. Its first action opens the options dialog
        // that the first answer handles.
        list.RunAction(printOptions(list));
        auto* menu = editor->findChild<QMenu*>(QStringLiteral("KelPrintMenu"));
        QVERIFY(menu);
        menu->actions().at(0)->trigger();
        // Zero unused answers means every queued dialog and file prompt actually appeared.
        QCOMPARE(m_dialogs->unusedAnswers(), 0);

        // The preview: site titles, the title, the three columns, the sum, the footer.
        QVERIFY(previewed.contains(m_app->Dest.Title1()));
        QVERIFY(previewed.contains(title));
        QVERIFY(previewed.contains(QStringLiteral("رئيس القسم")));
        // The sum row of the chosen POSWIDTH column.
        QVERIFY(previewed.contains(QStringLiteral("300"))); // 150 + 150
        QVERIFY(previewed.contains(QStringLiteral("ليلى حداد")));
        // The caption of the order column, which was hidden and not chosen again, does not appear.
        QVERIFY(!previewed.contains(QStringLiteral("الترتيب")));
        // Printed to the PDF file.
        const QString printed = KelPdfText(pdf);
        QVERIFY2(printed.contains(title), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("سامر خليل")));
        QVERIFY(printed.contains(QStringLiteral("300")));
        // Exported to the spreadsheet and opened.
        QCOMPARE(opened, QStringList {sheet});
        const QMap<QString, TKelSheetCell> cells = KelReadSheet(sheet);
        // The title sits in A5 and the data rows in 8 and 9, so the sum under them in B10 is
        // SUM(B8:B9).
        QCOMPARE(cells.value(QStringLiteral("A5")).value, title);
        QCOMPARE(cells.value(QStringLiteral("B10")).formula,
                 QStringLiteral("SUM(B8:B9)")); // the widths, second in template order

        // The template is on the print menu now; choosing it previews again.
        menu = PrintMenu(editor, editor->VyGrid2, QString(), QString(), QStringLiteral("TKelTailEditF"));
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(2)->text(), name);
        previewed.clear();
        // Only a preview answer is queued: choosing a saved template goes straight to the preview,
        // without the options dialog.
        m_dialogs->answerDialog([&](QDialog& shown) {
            previewed = pageTexts(dynamic_cast<TKelRepPreview&>(shown).Document());
            return QDialog::Accepted;
        });
        menu->actions().at(2)->trigger();
        QVERIFY(previewed.contains(QStringLiteral("سامر خليل")));
        menu->close();
    }
};

KEL_TEST_MAIN(TestReportWalkthrough)

#include "tst_db_report_walkthrough.moc"
