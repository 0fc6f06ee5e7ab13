// The project documents workspace on a small archive: the lists following
// each other, the project commands, folders, documents through their
// template, and files taken in from disk.
#include "KelRunCommandU.h"
#include "KelTestMainU.h"
#include "KelScreenshotU.h"
#include "KelScriptedDialogsU.h"
#include "KelSearchTestsU.h"
#include "KelTestFixturesU.h"
#include "KelTestPicturesU.h"
#include "KelTestUsersU.h"

#include "archive/AddFolderForm.h"
#include "archive/AddSunU.h"
#include "archive/FileIntakeU.h"
#include "archive/GeneralTemplateU.h"
#include "archive/TemplateInstallerU.h"
#include "archive/TemplateUnit.h"
#include "archive/export/ExportDialogU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "archive/zprojectdocsU.h"
#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"
#include "core/kelDbU.h"
#include "core/KelSetModelU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/actions/KelBtnU.h"
#include "framework/lookup/KelLookUpU.h"
#include "db/KelErrorsU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/tree/KelTreeU.h"
#include "framework/actions/KelactionsU.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QStyle>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

// Workspace tests on a seeded archive. Each slot gets a fresh app from the TKelAppFixture base,
// which also supplies db(), m_dir, m_dialogs and m_app. Scripted dialog, message and file answers
// are queued on m_dialogs before the command that asks for them. The seed from init is root
// project 1000, its child 1001, document 2000 of 1001, folder 3000 and file 3001 inside that
// folder.
class TestWorkspace : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    std::unique_ptr<Tzprojectdocsf> m_screen;

    // Runs one statement with positional values. Table names carry the {archive} prefix, as every
    // statement in this file does.
    void run(const QString& statement, const QVariantList& values = {}) { db().exec(statement, values); }

    QVariant scalar(const QString& statement, const QVariantList& values = {})
    {
        // Returns the first value of the first row, as KelScalar gives it. Callers convert it with
        // toInt or toString.
        return KelScalar(db(), statement, values);
    }

    // Finds an action by its caption and returns the first match, or nullptr when none matches.
    // Several tests pass the result straight to RunAction, so a caption that no longer matches
    // reaches RunAction as null.
    TKelAction* action(TKelActionList* list, const QString& caption)
    {
        for (TKelAction* candidate : list->Actions())
            if (candidate->text() == caption)
                return candidate;
        return nullptr;
    }

    // Writes the bytes into the fixture's temporary folder and returns the full path, which tests
    // hand to answerFile or KelImportFiles. A name with subfolders, such as "trip/plan.txt", needs
    // those folders made first, which is why the tests call mkpath before writing.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile out(m_dir.filePath(name));
        // A failed open or a short write stops the whole run with qFatal, not just this slot.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(out.fileName()));
        return out.fileName();
    }

    // The log's last entry as "type:text".
    QString lastLogged() const
    {
        // An empty log gives an empty string, so a comparison fails instead of reading past an
        // empty list.
        if (m_app->Log->Entries.isEmpty())
            return QString();
        const TKelLogEntry& entry = m_app->Log->Entries.constLast();
        // A type-0 entry with message M reads "0:M". In the tests below, refusals expect "0:", the
        // failed project lookup expects "2:", and finished new-document and export commands expect
        // "1:".
        return QString::number(entry.LogTyp) + QLatin1Char(':') + entry.Msg;
    }

    // A one-field template "مذكرة" (table TPL_MEMO, field TOPIC) attached to `project`.
    void installMemoTemplate(const QString& project)
    {
        // The file is written to m_dir on each call, so a second call overwrites memo.json before
        // it is installed. The project id is passed as text.
        const QString file = writeFile(QStringLiteral("memo.json"), R"({"ctrls": [{"CtrlType": "form", "Properties": {"Caption": "مذكرة", "TableName": "TPL_MEMO"}},
                     {"CtrlType": "singlelinetext", "Properties": {"BindTo": "TOPIC", "Label": "الموضوع"}}]})");
        KelInstallTemplate(db(), file, project);
    }

    // With no current index, data() returns an invalid QVariant, so the key is an empty string.
    QString currentKey(TKelDbTree* tree) const { return tree->currentIndex().data(TKelDbTreeModel::KeyRole).toString(); }

    // InitScreen runs before PrepareScreen. The lists open on whatever rows the tables hold at
    // this moment.
    void openScreen()
    {
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        m_screen->PrepareScreen();
    }

private Q_SLOTS:
    // When StartApp fails, the seed and the screen are skipped.
    void init()
    {
        if (!StartApp())
            return;
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1000, 0, 'الأرشيف')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, 1000, 'الفرع')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2000, 1001, 'مستند')"));
        // ISFOLDER 1 marks 3000 as a folder. Both rows belong to document 2000 of project 1001.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME) VALUES (3000, 1001, 2000, 1, 'مجلد')"));
        // File 3001 has PRNT 3000, which is what nests it under the folder in KelDbTree2.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PRNT) VALUES (3001, 1001, 2000, 0, 'ملف', 3000)"));
        openScreen();
    }

    void cleanup()
    {
        // The screen is destroyed before the app stops.
        m_screen.reset();
        StopApp();
    }

    // The document's search text is built from its current name first, so the old name is findable
    // before the edit.
    void documentEditedInTheGridIsFoundByItsNewName()
    {
        KelRefreshDocumentSearchText(db(), 2000);
        QCOMPARE(KelDocumentsFound(db(), QStringLiteral("مستند")), QStringList {QStringLiteral("2000")});
        // Moving the projects list to 1001 makes document 2000 the current row of vyq2.
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        m_screen->vyq2->Edit();
        m_screen->vyq2->SetValue(QStringLiteral("NAME"), QStringLiteral("تقرير الصيانة"));
        m_screen->vyq2->Post();
        // A change count of zero shows that Post stored the edit and left nothing pending.
        QCOMPARE(m_screen->vyq2->ChangeCount(), 0);
        // The stored name ends in ة, but the search word ends in ه. The search is expected to
        // match across the two letters, and the old name no longer finds the document.
        QCOMPARE(KelDocumentsFound(db(), QStringLiteral("الصيانه")), QStringList {QStringLiteral("2000")});
        QCOMPARE(KelDocumentsFound(db(), QStringLiteral("مستند")), QStringList());
    }

    void listsFollowEachOther()
    {
        // VyQ lists both seeded projects, 1000 and 1001.
        QCOMPARE(m_screen->VyQ->RecordCount(), 2);
        QCOMPARE(m_screen->vyq2->RecordCount(), 0); // the root project has no documents
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        // After the locate, vyq2 follows VyQ to the single document of 1001.
        QCOMPARE(m_screen->vyq2->RecordCount(), 1);
        // prjname is built as the project's name, a dash and its id. For example, "الفرع" with id
        // 1001 gives "الفرع-1001".
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("prjname")), QStringLiteral("الفرع-1001"));
        // Both folder rows of document 2000 load: folder 3000 and file 3001.
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 2);
        QVERIFY(m_screen->KelDbTree1->treeModel().NodeOf(QStringLiteral("1001")));
        QStandardItem* file = m_screen->KelDbTree2->treeModel().NodeOf(QStringLiteral("3001"));
        // The file's tree node must have a parent, and that parent's key must be 3000, following
        // PRNT.
        QVERIFY(file && file->parent() && file->parent()->data(TKelDbTreeModel::KeyRole).toString() == QStringLiteral("3000"));
    }

    void flagsReadAsWords()
    {
        // The flags are stored as the words 'no' and 'yes', and the grid is expected to show them
        // in Arabic.
        run(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS SET ISDELETED = 'no', ISACTIVE = 'yes' WHERE ID = 2000"));
        // The literal text 'null' in FILE_MIME is expected to show as an empty cell.
        run(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET FILE_MIME = 'null' WHERE ID = 3000"));
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        const auto shown = [](TDoxDBGrid* grid, const char* field) {
            const TKelSetModel* model = grid->kelModel();
            // Reads the display text of the grid's current row at the named field's column, which
            // is the text the grid paints, not the stored value.
            return model->data(model->index(grid->kelModel()->dataset()->CurrentRow(), model->columnOf(QLatin1String(field))))
                .toString();
        };
        QCOMPARE(shown(m_screen->VyGrid1, "ISDELETED"), QStringLiteral("لا"));
        QCOMPARE(shown(m_screen->VyGrid1, "ISACTIVE"), QStringLiteral("نعم"));
        QVERIFY(m_screen->VyQFolders->Locate(QStringLiteral("ID"), 3000));
        QCOMPARE(shown(m_screen->DoxDBGrid4, "ISFOLDER"), QStringLiteral("نعم"));
        QCOMPARE(shown(m_screen->DoxDBGrid4, "FILE_MIME"), QString());
        // The display mapping leaves the stored value alone: ISFOLDER still reads "1" from the
        // set.
        QCOMPARE(m_screen->VyQFolders->AsString(QStringLiteral("ISFOLDER")), QStringLiteral("1")); // stored as it was
    }

    void projectTreeButtonsExpandAndCollapseWithPictures()
    {
        // Runs the first button of the given command type after checking that it shows a picture.
        // This local lambda hides the member run inside this test.
        const auto run = [this](TKelActionType kind) {
            for (TKelActButton* button : m_screen->VyRActions->Buttons())
                if (button->CmdType == kind) {
                    QVERIFY(!button->icon().isNull());
                    m_screen->VyRActions->RunAction(button);
                    return;
                }
            QFAIL("no such button");
        };
        const QModelIndex root = m_screen->KelDbTree1->treeModel().NodeOf(QStringLiteral("1000"))->index();
        // Collapsing first means the expand that follows is seen starting from a collapsed root,
        // and the final collapse is seen starting from an expanded one.
        run(TKelActionType::ATree_ColapseAll);
        QVERIFY(!m_screen->KelDbTree1->isExpanded(root));
        run(TKelActionType::ATree_ExpandAll);
        QVERIFY(m_screen->KelDbTree1->isExpanded(root));
        run(TKelActionType::ATree_ColapseAll);
        QVERIFY(!m_screen->KelDbTree1->isExpanded(root));
        QVERIFY(!m_screen->KelDbTree1->treeModel().NodeOf(QStringLiteral("1001"))->icon().isNull());
        // Locating 1001 loads document 2000's folder rows into KelDbTree2, so the folder and file
        // nodes exist.
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        const QStandardItem* folder = m_screen->KelDbTree2->treeModel().NodeOf(QStringLiteral("3000"));
        const QStandardItem* file = m_screen->KelDbTree2->treeModel().NodeOf(QStringLiteral("3001"));
        QVERIFY(!folder->icon().isNull() && !file->icon().isNull());
        // Different cache keys show that a folder and a file get different pictures.
        QVERIFY(folder->icon().cacheKey() != file->icon().cacheKey());
    }

    // Every button of the bars under the lists shows something: words or a picture.
    void everyBarButtonIsVisible()
    {
        // Covers the bars of the documents, folders and versions lists.
        for (TKelActionList* list : {m_screen->VyRActions2, m_screen->FolderAction, m_screen->KelActionList3})
            for (TKelActButton* button : list->Buttons()) {
                // Buttons whose action is hidden are skipped, since nothing of theirs is on
                // screen.
                if (!button->CmdAction->isVisible())
                    continue;
                // Text counts only when the button is not icon-only. Otherwise the button must
                // carry a picture. The tooltip names the failing button in the message.
                const bool words = !button->text().isEmpty() && button->toolButtonStyle() != Qt::ToolButtonIconOnly;
                QVERIFY2(words || !button->icon().isNull(), qPrintable(button->toolTip()));
            }
    }

    void theVersionIsOpenedByAPictureButtonNamedInItsHint()
    {
        // The open button is found by its hint text, and the first matching button decides the
        // result.
        for (TKelActButton* button : m_screen->KelActionList3->Buttons())
            if (button->toolTip().contains(QStringLiteral("فتح الإصدار"))) {
                QVERIFY(!button->icon().isNull());
                QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
                return;
            }
        QFAIL("the versions bar has no open button");
    }

    // Each column title must fit, wrapped, within the header's height in all three grids.
    void columnTitlesHaveTheLinesTheyNeed()
    {
        for (TDoxDBGrid* grid : {m_screen->VyGrid1, m_screen->DoxDBGrid4, m_screen->DoxDBGrid1}) {
            QHeaderView* header = grid->horizontalHeader();
            for (int section = 0; section < header->count(); ++section) {
                const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
                // PM_HeaderMargin is doubled, one margin on each side. For a 100 px section with a
                // 4 px margin, the title wraps within 92 px.
                const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                // A height of 1000 leaves the text free to wrap into as many lines as it needs.
                // Only the resulting height is compared.
                const QRect room(0, 0, header->sectionSize(section) - margins, 1000);
                const int needed = header->fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, title).height();
                QVERIFY2(header->sizeHint().height() >= needed, qPrintable(title));
            }
        }
    }

    void aProjectWithoutANameStillNamesItsNumber()
    {
        // A project with a NULL name and a document of its own.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1002, 1000, NULL)"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2001, 1002, 'مستند')"));
        // RefreshData reloads the lists, so the rows inserted after the screen opened show up.
        m_screen->VyRActions->RefreshData();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1002));
        // With no name, prjname keeps only the dash and the id: "-1002".
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("prjname")), QStringLiteral("-1002"));
    }

    void aProjectMovesOnlyOutsideItsOwnBranch_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<int>("parent");
        QTest::addColumn<bool>("refused");
        // Moves under the project itself, under its child 1001 and under its grandchild 1003 are
        // all refused.
        QTest::newRow("under itself") << 1000 << 1000 << true;
        QTest::newRow("under its child") << 1000 << 1001 << true;
        QTest::newRow("under its grandchild") << 1000 << 1003 << true;
        // Moving 1001 under its sibling 1002 leaves the branch and is allowed.
        QTest::newRow("under a sibling") << 1001 << 1002 << false;
    }
    void aProjectMovesOnlyOutsideItsOwnBranch()
    {
        QFETCH(int, project);
        QFETCH(int, parent);
        QFETCH(bool, refused);
        // Projects 1002 and 1003 are added here, since the data rows refer to them.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1002, 1000, 'أخ')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1003, 1001, 'حفيد')"));
        m_screen->VyRActions->RefreshData();
        // The parent is read before the edit, so a refused move can be checked as unchanged.
        const int before = scalar(QStringLiteral("SELECT PRNT FROM {archive}.VYPROJECTS WHERE ID = ?"), {project}).toInt();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), project));
        m_screen->VyQ->Edit();
        m_screen->VyQ->SetValue(QStringLiteral("PRNT"), parent);
        QString refusal;
        // A refused move throws EKelError from Post, and its message must equal CycleRefusal
        // exactly. An allowed move leaves refusal empty.
        try {
            m_screen->VyQ->Post();
        } catch (const EKelError& error) {
            refusal = error.message();
        }
        QCOMPARE(refusal, refused ? Tzprojectdocsf::CycleRefusal : QString());
        // A refused move leaves the stored parent as it was. An allowed move stores the new
        // parent.
        QCOMPARE(scalar(QStringLiteral("SELECT PRNT FROM {archive}.VYPROJECTS WHERE ID = ?"), {project}).toInt(),
                 refused ? before : parent);
    }

    void theListsTakeNoTyping()
    {
        // The version row gives the third grid a row to try typing into.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FILES_VERSION (ID, PROJID, DOCID, FILEID, FILENAME) "
                           "VALUES (4000, 1001, 2000, 3001, 'نسخة')"));
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        QVERIFY(m_screen->VyQFolders->Locate(QStringLiteral("ID"), 3001));
        m_screen->resize(1280, 760);
        // The window is shown and exposed so that key clicks reach a focused grid, as they would
        // for a user.
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
        for (TDoxDBGrid* grid : {m_screen->VyGrid1, m_screen->DoxDBGrid4, m_screen->DoxDBGrid1}) {
            TKelSet* rows = grid->dataSet();
            QVERIFY2(rows->RecordCount() > 0, qPrintable(grid->objectName()));
            // The set's RecNo counts from one, as the -1 shows, and the model's rows count from
            // zero.
            const QModelIndex cell = grid->model()->index(rows->RecNo() - 1, 0);
            const QString before = cell.data().toString();
            grid->setFocus();
            grid->setCurrentIndex(cell);
            // F2, typing and Return would open an editor, change the cell and commit it if the
            // grid allowed editing.
            QTest::keyClick(grid, Qt::Key_F2);
            QTest::keyClicks(grid, QStringLiteral("xyz"));
            QTest::keyClick(grid, Qt::Key_Return);
            QCOMPARE(grid->viewport()->findChildren<QLineEdit*>().size(), 0);
            // The set must still be browsing. No editor is left open, and the cell reads as
            // before.
            QCOMPARE(rows->State(), TKelSetState::Browse);
            QCOMPARE(cell.data().toString(), before);
        }
        // The stored names in all three tables are unchanged as well.
        QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM {archive}.VYPROJ_DOCS WHERE ID = 2000")).toString(), QStringLiteral("مستند"));
        QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = 3001")).toString(), QStringLiteral("ملف"));
        QCOMPARE(scalar(QStringLiteral("SELECT FILENAME FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE ID = 4000")).toString(),
                 QStringLiteral("نسخة"));
    }

    void projectWithChildrenIsNotDeleted()
    {
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1000));
        // The same action is used for both deletes below.
        TKelAction* remove = action(m_screen->VyRActions, QStringLiteral("حذف السجل"));
        QVERIFY(remove);
        // Two OK answers are queued for the message boxes the delete may raise.
        m_dialogs->answerMessage(QMessageBox::Ok);
        m_dialogs->answerMessage(QMessageBox::Ok);
        m_screen->VyRActions->RunAction(remove);
        // Project 1000 has a child, so the refusal message shows and both projects remain.
        QVERIFY(m_dialogs->messageTexts().contains(Tzprojectdocsf::ChildrenRefusal));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJECTS")).toInt(), 2);
        // A childless project goes, its documents first.
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        m_dialogs->answerMessage(QMessageBox::Ok);
        m_dialogs->answerMessage(QMessageBox::Ok);
        m_screen->VyRActions->RunAction(remove);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJECTS")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS")).toInt(), 0);
        // The folder rows are counted over the whole table. 3000 and 3001 both belong to document
        // 2000, so none may remain.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS")).toInt(), 0); // gone with their document
    }

    void aFirstProjectInAnEmptyArchiveShowsNamed()
    {
        // The screen goes first so that it reopens on the emptied tables. The folder rows are left
        // in place.
        m_screen.reset();
        run(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS"));
        run(QStringLiteral("DELETE FROM {archive}.VYPROJECTS"));
        openScreen();
        QVERIFY(m_screen->VyQ->IsEmpty());
        bool closedByStoring = false;
        // Fills the naming dialog and runs its first action (the storing one). It records whether
        // that action closed the dialog as accepted.
        m_dialogs->answerDialog([&closedByStoring](QDialog& dialog) {
            auto& naming = static_cast<TAddSunForm&>(dialog);
            naming.KelSet1.SetValue(QStringLiteral("NAME"), QStringLiteral("الأرشيف العام"));
            naming.KelActionList1->RunAction(naming.KelActionList1->Actions().constFirst());
            closedByStoring = naming.result() == QDialog::Accepted;
            return naming.result();
        });
        // "إضافة ابن" on an empty archive must still add a project, which is the first one.
        m_screen->VyRActions->RunAction(action(m_screen->VyRActions, QStringLiteral("إضافة ابن")));
        QVERIFY(closedByStoring);
        QCOMPARE(m_screen->VyQ->RecordCount(), 1);
        QStandardItem* node = m_screen->KelDbTree1->treeModel().NodeOf(m_screen->VyQ->AsString(QStringLiteral("ID")));
        QVERIFY(node);
        QCOMPARE(node->text(), QStringLiteral("الأرشيف العام"));
        // The new project's node carries the typed name and is the tree's current node.
        QCOMPARE(currentKey(m_screen->KelDbTree1), m_screen->VyQ->AsString(QStringLiteral("ID")));
    }

    void childProjectKeepsItsNumberWithoutAName()
    {
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1000));
        // No answer is queued here, so AddSun runs on with the dialog closed unstored.
        m_screen->AddSun(); // the naming dialog is closed without "تخزين"
        // The new child is the row under 1000 other than the seeded 1001.
        const QVariant child = scalar(QStringLiteral("SELECT ID FROM {archive}.VYPROJECTS WHERE PRNT = 1000 AND ID <> 1001"));
        QVERIFY(child.isValid());
        // Without a name, the stored NAME is the project's own id in text.
        QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM {archive}.VYPROJECTS WHERE ID = ?"), {child}).toString(), child.toString());
        QCOMPARE(scalar(QStringLiteral("SELECT PRNT FROM {archive}.VYPROJECTS WHERE ID = ?"), {child}).toInt(), 1000);
        // It shows at once, selected, under its parent.
        QCOMPARE(m_screen->VyQ->AsString(QStringLiteral("ID")), child.toString());
        QStandardItem* node = m_screen->KelDbTree1->treeModel().NodeOf(child.toString());
        QVERIFY(node && node->parent());
        QCOMPARE(node->parent()->data(TKelDbTreeModel::KeyRole).toString(), QStringLiteral("1000"));
        QCOMPARE(currentKey(m_screen->KelDbTree1), child.toString());
    }

    void projectLookupMovesTheWorkspace()
    {
        // Typing a name and pressing Return in the lookup moves the whole workspace.
        m_screen->zproject->setText(QStringLiteral("الفرع"));
        QTest::keyClick(m_screen->zproject, Qt::Key_Return);
        QCOMPARE(m_screen->VyQ->AsString(QStringLiteral("ID")), QStringLiteral("1001"));
        QCOMPARE(currentKey(m_screen->KelDbTree1), QStringLiteral("1001"));
        // The documents list follows the located project, so 1001's single document shows.
        QCOMPARE(m_screen->vyq2->RecordCount(), 1);
        m_screen->zproject->setText(QStringLiteral("لا مشروع بهذا الاسم"));
        QTest::keyClick(m_screen->zproject, Qt::Key_Return);
        // An unknown name logs a type-2 entry built from NoProjectFound and the typed text. The
        // current project stays 1001.
        QCOMPARE(lastLogged(), QStringLiteral("2:") + Tzprojectdocsf::NoProjectFound.arg(QStringLiteral("لا مشروع بهذا الاسم")));
        QCOMPARE(m_screen->VyQ->AsString(QStringLiteral("ID")), QStringLiteral("1001"));
    }

    void folderNameIsStoredAsTypedOrRefused_data()
    {
        QTest::addColumn<QString>("name");
        // An empty refusal means the name must be stored. Otherwise it is text the error message
        // must contain.
        QTest::addColumn<QString>("refusal"); // empty: stored
        // Quotes and a comment marker must be stored as typed.
        QTest::newRow("quotes and a comment") << QStringLiteral("مجلد 'العقود'; --") << QString();
        // 1000 characters is the longest name stored. 1001 characters is refused, with a message
        // naming 1000.
        QTest::newRow("longest") << QString(1000, QChar(u'م')) << QString();
        QTest::newRow("too long") << QString(1001, QChar(u'م')) << QStringLiteral("1000");
        // A name with an embedded NUL is refused, with a message naming "اسم المجلد".
        QTest::newRow("NUL") << QStringLiteral("مجلد") + QChar(u'\0') + QStringLiteral("x") << QStringLiteral("اسم المجلد");
    }
    void folderNameIsStoredAsTypedOrRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        // Counts the rows of document 2000 so that a refusal can be checked to have stored
        // nothing.
        const auto folders = [this] {
            return scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = 2000")).toInt();
        };
        const int before = folders();
        m_dialogs->answerDialog([&name](QDialog& dialog) {
            // The folder dialog is answered with the data row's name and accepted.
            static_cast<TFAddFolder&>(dialog).EfolderName->setText(name);
            return int(QDialog::Accepted);
        });
        try {
            m_screen->AddFolder();
            // Reached only when AddFolder threw nothing, which fails any row that expected a
            // refusal.
            QVERIFY2(refusal.isEmpty(), "the name was stored");
        } catch (const EKelError& error) {
            // The refusal must be expected and must be named in the message. The row count must
            // not change.
            QVERIFY2(!refusal.isEmpty() && error.message().contains(refusal), qPrintable(error.message()));
            QCOMPARE(folders(), before);
            return;
        }
        // The name is bound as a parameter, so the check matches the exact text, quotes and all.
        // There must be exactly one row with the flags, path and document shown.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE NAME = ? AND ISFOLDER = 1 "
                                       "AND FILE_OR_LOB = 1 AND PATH = 'ضمن قاعدة البيانات' AND DOCID = 2000"),
                        {name})
                     .toInt(),
                 1);
        QCOMPARE(m_screen->VyQFolders->AsString(QStringLiteral("NAME")), name); // listed and selected at once
    }

    void newWithoutATemplateSaysSo_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<QString>("refusal");
        // No template is installed in init, so 1001 has none to reach.
        QTest::newRow("no template in reach") << 1001 << Tzprojectdocsf::NoTemplateRefusal;
        QTest::newRow("no project") << 0 << Tzprojectdocsf::NoProjectRefusal;
    }

    void newWithoutATemplateSaysSo()
    {
        QFETCH(int, project);
        QFETCH(QString, refusal);
        // A project of 0 means an emptied archive with no project current.
        if (project == 0) {
            m_screen.reset();
            run(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS"));
            run(QStringLiteral("DELETE FROM {archive}.VYPROJECTS"));
            openScreen();
        } else {
            QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), project));
        }
        m_screen->VyRActions2->RunAction(action(m_screen->VyRActions2, QStringLiteral("جديد")));
        // The refusal is logged as type 0, and no dialog is shown.
        QCOMPARE(lastLogged(), QStringLiteral("0:") + refusal);
        QVERIFY(m_dialogs->shown.isEmpty());
    }

    void theGeneralTemplateServesEveryProjectWithoutItsOwn()
    {
        QVERIFY(KelInstallGeneralTemplate(db()));
        // A second install returns false, so the general template is installed only once.
        QVERIFY(!KelInstallGeneralTemplate(db())); // once
        // The general template is the metadata row with PROJID 0.
        const QString general = scalar(QStringLiteral("SELECT ID FROM {archive}.T_METADATA WHERE PROJID = 0")).toString();
        QCOMPARE(ResolveTemplate(db(), QVariant(), 1001), general);
        QCOMPARE(ResolveTemplate(db(), QVariant(), 1000), general);
        // Without a project, no template is found, even with the general one installed.
        QCOMPARE(ResolveTemplate(db(), QVariant(), QVariant()), QString()); // no project, no template
        installMemoTemplate(QStringLiteral("1001"));
        // Once 1001 has its own template, it wins over the general one, while 1000 still gets the
        // general one.
        QVERIFY(ResolveTemplate(db(), QVariant(), 1001) != general); // a project's own line wins
        QCOMPARE(ResolveTemplate(db(), QVariant(), 1000), general);

        // "جديد" on the root project goes through the general template.
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1000));
        // Any form other than the one titled "مستند عام" is rejected, so the checks below fail if
        // another template opened.
        m_dialogs->answerDialog([](QDialog& dialog) {
            auto& form = static_cast<TTemplateForm&>(dialog);
            if (form.windowTitle() != QStringLiteral("مستند عام"))
                return int(QDialog::Rejected);
            form.vyqDOCS.SetValue(QStringLiteral("NAME"), QStringLiteral("كتاب وارد"));
            form.MasterSet.SetValue(QStringLiteral("SUBJECT"), QStringLiteral("طلب إجازة"));
            // Save stores both the document row and its template row before the dialog is
            // accepted.
            form.Save();
            return int(QDialog::Accepted);
        });
        m_screen->VyRActions2->RunAction(action(m_screen->VyRActions2, QStringLiteral("جديد")));
        QCOMPARE(lastLogged().left(2), QStringLiteral("1:"));
        // The new document is listed and current in vyq2 right away.
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("NAME")), QStringLiteral("كتاب وارد")); // listed and selected at once
        // The general template's row shares the new document's id.
        QCOMPARE(scalar(QStringLiteral("SELECT SUBJECT FROM {archive}.TPL_GENERAL WHERE ID = ?"),
                        {m_screen->vyq2->Value(QStringLiteral("ID"))})
                     .toString(),
                 QStringLiteral("طلب إجازة"));
    }

    void aNewDocumentWindowClosedUnsavedReportsNothing()
    {
        // The general template gives 1000 a form to open. With no answer queued, the window closes
        // unsaved.
        QVERIFY(KelInstallGeneralTemplate(db()));
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1000));
        const int entries = int(m_app->Log->Entries.size());
        m_screen->VyRActions2->RunAction(action(m_screen->VyRActions2, QStringLiteral("جديد"))); // the window is closed
        // No log entry is added, and no document is stored.
        QCOMPARE(m_app->Log->Entries.size(), entries);
        QCOMPARE(m_screen->vyq2->RecordCount(), 0);
    }

    // Folders and files belong to a document: with none chosen, nothing is stored.
    void foldersAndFilesNeedADocument_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("folder") << "إضافة مجلد";
        QTest::newRow("file") << "إضافة صورة";
        QTest::newRow("folder from disk") << "استيراد مجلد";
        QTest::newRow("export") << "تصدير";
    }
    void foldersAndFilesNeedADocument()
    {
        QFETCH(QString, caption);
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1000)); // a project without documents
        // A file answer and a folder answer are queued, so a command that asked for either would
        // use one.
        const QString path = writeFile(QStringLiteral("page.png"), "page");
        m_dialogs->answerFile(path);
        m_dialogs->answerDialog([](QDialog& dialog) {
            static_cast<TFAddFolder&>(dialog).EfolderName->setText(QStringLiteral("مجلد"));
            return int(QDialog::Accepted);
        });
        m_screen->FolderAction->RunAction(action(m_screen->FolderAction, caption));
        // Only the two seeded rows remain.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS")).toInt(), 2);
        QCOMPARE(m_app->Log->Entries.last().LogTyp, 0);
        QCOMPARE(m_app->Log->Entries.last().Msg, Tzprojectdocsf::NoDocumentRefusal);
        // Both answers are still unused, which shows the command asked nothing before refusing.
        QCOMPARE(m_dialogs->unusedAnswers(), 2); // nothing was asked
    }

    // A document goes with everything it holds; another document keeps its own.
    void deletingADocumentTakesWhatItHolds()
    {
        // Installed on 1000, so 1001's documents use it. The grid control binds its rows to
        // TPL_CASE_ROW.
        const QString file = writeFile(QStringLiteral("case.json"), R"({"ctrls": [{"CtrlType": "form", "Properties": {"Caption": "قضية", "TableName": "TPL_CASE"}},
                     {"CtrlType": "singlelinetext", "Properties": {"BindTo": "TOPIC", "Label": "الموضوع"}},
                     {"CtrlType": "grid", "Properties": {"BindTo": "TPL_CASE_ROW", "Label": "البنود",
                      "DataColumns": [{"bindto": "ITEM", "label": "البند"}]}}]})");
        KelInstallTemplate(db(), file, QStringLiteral("1000"));
        // A second file, 3002, is added to document 2000, so it holds two files: 3001 and 3002.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PRNT) VALUES (3002, 1001, 2000, 0, 'ملف 2', 3000)"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2001, 1001, 'مستند آخر')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME) VALUES (3100, 1001, 2001, 0, 'ملف آخر')"));
        // Each document gets a version row with id file+1000, an annotation with id file+2000 on
        // its file, a case row with the document's own id, an item row with id document+5000 and a
        // search row with id document+6000.
        for (const auto& [document, file] : {std::pair{2000, 3001}, std::pair{2001, 3100}}) {
            run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FILES_VERSION (ID, DOCID, FILEID) VALUES (?, ?, ?)"), {file + 1000, document, file});
            run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FILES_ANNOTATION (ID, DOC_FILEID) VALUES (?, ?)"), {file + 2000, file});
            run(QStringLiteral("INSERT INTO {archive}.TPL_CASE (ID, TOPIC) VALUES (?, 'موضوع')"), {document});
            run(QStringLiteral("INSERT INTO {archive}.TPL_CASE_ROW (ID, MASTERID, ITEM) VALUES (?, ?, 'بند')"), {document + 5000, document});
            run(QStringLiteral("INSERT INTO {archive}.FULLSEARCH_MASTER (ID, MTEXT, MASTERID) VALUES (?, 'نص', ?)"), {document + 6000, document});
        }
        // Sums every row tied to a document. :d is the document and :f is the one file whose
        // annotations are counted.
        const QString left = QStringLiteral(
            "SELECT (SELECT count(*) FROM {archive}.VYPROJ_DOCS WHERE ID = :d) + (SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = :d)"
            " + (SELECT count(*) FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE DOCID = :d)"
            " + (SELECT count(*) FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION WHERE DOC_FILEID = :f)"
            " + (SELECT count(*) FROM {archive}.TPL_CASE WHERE ID = :d) + (SELECT count(*) FROM {archive}.TPL_CASE_ROW WHERE MASTERID = :d)"
            " + (SELECT count(*) FROM {archive}.FULLSEARCH_MASTER WHERE MASTERID = :d)");
        // Returns -1 if the sum comes back with no row.
        const auto rowsOf = [&](int document, int file) {
            QSqlQuery query = db().prepare(left);
            query.bindValue(QStringLiteral(":d"), document);
            query.bindValue(QStringLiteral(":f"), file);
            db().execPrepared(query);
            return query.next() ? query.value(0).toInt() : -1;
        };
        // For 2000: 1 document + 3 folder rows + 1 version + 1 annotation + 1 case + 1 item + 3
        // search rows = 11.
        QCOMPARE(rowsOf(2000, 3001), 11); // its two files' names are search rows of the document too
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        QVERIFY(m_screen->vyq2->Locate(QStringLiteral("ID"), 2000));
        TKelAction* remove = action(m_screen->VyRActions2, QStringLiteral("حذف السجل"));
        // Cancel comes first. The question must count the two files, and nothing must change or be
        // logged.
        m_dialogs->answerMessage(QMessageBox::Cancel);
        const auto entries = m_app->Log->Entries.size();
        m_screen->VyRActions2->RunAction(remove);
        QCOMPARE(m_dialogs->messageTexts(), QStringList{Tzprojectdocsf::DocumentDeleteQuestion.arg(2)}); // the files it holds
        QCOMPARE(rowsOf(2000, 3001), 11);
        QCOMPARE(m_app->Log->Entries.size(), entries); // a cancelled delete reports no success
        // OK comes second, and the same action runs again. The failure message shows the last log
        // entry.
        m_dialogs->answerMessage(QMessageBox::Ok);
        m_screen->VyRActions2->RunAction(remove);
        QVERIFY2(rowsOf(2000, 3001) == 0, qPrintable(m_app->Log->Entries.last().Msg));
        // Document 2001 keeps its 8: 1 + 1 + 1 + 1 + 1 + 1 + 2 search rows.
        QCOMPARE(rowsOf(2001, 3100), 8);
        QCOMPARE(m_screen->vyq2->RecordCount(), 1);
    }

    // The document's row and what it holds go in one transaction: a refused
    // row keeps everything.
    void refusedDocumentDeleteKeepsWhatItHolds()
    {
        // Deleting row 2000 of VYPROJ_DOCS is refused with the given message.
        KelRefuseRows(db(), QStringLiteral("VYPROJ_DOCS"), QStringLiteral("DELETE"), QStringLiteral("OLD.ID = 2000"),
                      QStringLiteral("kept by the archive"));
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        m_dialogs->answerMessage(QMessageBox::Ok);
        m_screen->VyRActions2->RunAction(action(m_screen->VyRActions2, QStringLiteral("حذف السجل")));
        // Both of 2000's folder rows survive the refused delete.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = 2000")).toInt(), 2);
        QVERIFY(m_app->Log->Entries.last().Msg.contains(QStringLiteral("kept by the archive")));
        // The lists are reloaded after the failure, so the document and its folders show again.
        QCOMPARE(m_screen->vyq2->RecordCount(), 1); // listed again
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 2);
    }

    void newDocumentThroughItsTemplate()
    {
        // The letter template is installed on 1000, and project 1001, which has none of its own,
        // reaches it through its parent.
        const QString file = writeFile(QStringLiteral("letter.json"), R"({"ctrls": [{"CtrlType": "form", "Properties": {"Caption": "خطاب", "TableName": "TPL_LETTER"}},
                     {"CtrlType": "singlelinetext", "Properties": {"BindTo": "SENDER", "Label": "المرسل"}}]})");
        KelInstallTemplate(db(), file, QStringLiteral("1000"));
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001)); // inherits its parent's template
        m_dialogs->answerDialog([](QDialog& dialog) {
            auto& form = static_cast<TTemplateForm&>(dialog);
            form.vyqDOCS.SetValue(QStringLiteral("NAME"), QStringLiteral("خطاب جديد"));
            form.MasterSet.SetValue(QStringLiteral("SENDER"), QStringLiteral("الإدارة"));
            form.Save();
            return int(QDialog::Accepted);
        });
        // NewDocument is called directly, not through a button.
        m_screen->NewDocument();
        const QVariant id = scalar(QStringLiteral("SELECT ID FROM {archive}.VYPROJ_DOCS WHERE NAME = 'خطاب جديد'"));
        QVERIFY(id.isValid());
        // The new document is found by name and must be the current row of vyq2.
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("ID")), id.toString()); // listed and selected at once
        QCOMPARE(scalar(QStringLiteral("SELECT PROJID FROM {archive}.VYPROJ_DOCS WHERE ID = ?"), {id}).toInt(), 1001);
        // The template row shares the document's id.
        QCOMPARE(scalar(QStringLiteral("SELECT SENDER FROM {archive}.TPL_LETTER WHERE ID = ?"), {id}).toString(),
                 QStringLiteral("الإدارة"));
    }

    void editingStartsAMissingDataRow()
    {
        // Document 2000 has no TPL_MEMO row yet.
        installMemoTemplate(QStringLiteral("1000")); // on the parent of the document's project
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("ID")), QStringLiteral("2000"));
        m_dialogs->answerDialog([](QDialog& dialog) {
            auto& form = static_cast<TTemplateForm&>(dialog);
            // The form must already hold exactly one template row keyed 2000, which shows the row
            // was started before the form opened. Otherwise the answer rejects it.
            if (form.MasterSet.RecordCount() != 1 || form.MasterSet.AsString(QStringLiteral("ID")) != QStringLiteral("2000"))
                return int(QDialog::Rejected);
            form.MasterSet.SetValue(QStringLiteral("TOPIC"), QStringLiteral("الميزانية"));
            // NOTES lives on the document row, and TOPIC lives on the template row. Save stores
            // both.
            form.vyqDOCS.SetValue(QStringLiteral("NOTES"), QStringLiteral("عدلت"));
            form.Save();
            return int(QDialog::Accepted);
        });
        m_screen->EditDocument();
        QCOMPARE(scalar(QStringLiteral("SELECT TOPIC FROM {archive}.TPL_MEMO WHERE ID = 2000")).toString(), QStringLiteral("الميزانية"));
        QCOMPARE(scalar(QStringLiteral("SELECT NOTES FROM {archive}.VYPROJ_DOCS WHERE ID = 2000")).toString(), QStringLiteral("عدلت"));
    }

    void screenshotOfTheWorkspace()
    {
        // Runs only when KEL_SCREENSHOT_DIR is set.
        if (qEnvironmentVariableIsEmpty("KEL_SCREENSHOT_DIR"))
            QSKIP("screenshots are taken only when KEL_SCREENSHOT_DIR is set");
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        m_screen->show();
        QCOMPARE(m_screen->vyq2->RecordCount(), 1);
        for (const auto& [size, name] : {std::pair{QSize(1366, 740), "workspace.png"}, std::pair{QSize(1920, 1050), "workspace-1920.png"}}) {
            m_screen->resize(size);
            // Processing events lets the resize lay out before the grab.
            QApplication::processEvents();
            QVERIFY(KelSaveScreenshot(m_screen->grab().toImage(), QLatin1String(name)));
        }
    }

    void importedFilesShowAtOnce()
    {
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        // A folder row is current, so the picture goes into it.
        QVERIFY(m_screen->VyQFolders->Locate(QStringLiteral("ID"), 3000)); // a folder row is selected
        const QString path = writeFile(QStringLiteral("scan.png"), KelPngBytes());
        m_dialogs->answerFile(path);
        m_screen->AddPicture();
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 3);
        // FILE_CO counts the document's files: 3001 and the new picture, 2.
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("FILE_CO")), QStringLiteral("2")); // the count follows
        QCOMPARE(m_screen->VyQFolders->AsString(QStringLiteral("ID")), QStringLiteral("3000")); // the folder stays chosen
        // The picture's row sits under the folder and takes the file's base name.
        QCOMPARE(scalar(QStringLiteral("SELECT PRNT FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE FILE_EXT = 'png'")).toInt(), 3000);
        QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE FILE_EXT = 'png'")).toString(),
                 QStringLiteral("scan.png"));
    }

    // A folder from disk lands under the chosen folder row with its tree; what was left out is listed.
    void aFolderFromDiskKeepsItsTree()
    {
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        QVERIFY(m_screen->VyQFolders->Locate(QStringLiteral("ID"), 3000));
        // The tree holds plan.txt, days/first.txt and the dot-file .notes.
        QDir(m_dir.path()).mkpath(QStringLiteral("trip/days"));
        writeFile(QStringLiteral("trip/plan.txt"), "plan");
        writeFile(QStringLiteral("trip/days/first.txt"), "first");
        writeFile(QStringLiteral("trip/.notes"), "hidden");
        m_dialogs->answerFile(m_dir.filePath(QStringLiteral("trip")));
        KelRunCommand(*m_screen->FolderAction, QStringLiteral("استيراد مجلد"));
        // 2 seeded rows + trip, plan.txt, days and first.txt = 6. .notes is not stored.
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 6);
        // Three files now: 3001, plan.txt and first.txt.
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("FILE_CO")), QStringLiteral("3"));
        // Finds a row's parent by name. Each name is unique in this test.
        const auto parentOf = [this](const char* name) {
            return scalar(QStringLiteral(
                              "SELECT P.NAME FROM {archive}.VYPROJ_DOCS_FOLDERS F JOIN {archive}.VYPROJ_DOCS_FOLDERS P "
                              "ON P.ID = F.PRNT WHERE F.NAME = ?"),
                          {QString::fromUtf8(name)})
                .toString();
        };
        QCOMPARE(parentOf("trip"), QStringLiteral("مجلد"));
        QCOMPARE(parentOf("plan.txt"), QStringLiteral("trip"));
        QCOMPARE(parentOf("days"), QStringLiteral("trip"));
        QCOMPARE(parentOf("first.txt"), QStringLiteral("days"));
        // A single message lists what was left out, and it names .notes.
        QCOMPARE(m_dialogs->messageTexts().size(), 1);
        QVERIFY(m_dialogs->messageTexts().first().contains(QStringLiteral(".notes")));
    }

    // "إلغاء" in the progress window stops after the file in hand: what was stored stays and shows, and the
    // command says it stopped instead of reporting the folder imported.
    void aStoppedFolderImportSaysSo()
    {
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        QDir(m_dir.path()).mkpath(QStringLiteral("stack"));
        // Five files give the import more than one step, so a stop can land partway through.
        for (int i = 1; i <= 5; ++i)
            writeFile(QStringLiteral("stack/%1.txt").arg(i), "page");
        m_dialogs->answerFile(m_dir.filePath(QStringLiteral("stack")));
        // A zero timer fires at the next event processing. Here that is expected while the
        // progress window shows, so cancel reaches it early.
        QTimer::singleShot(0, [] { // pressed as soon as the window shows
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(window))
                    progress->cancel();
        });
        const int entries = int(m_app->Log->Entries.size());
        KelRunCommand(*m_screen->FolderAction, QStringLiteral("استيراد مجلد"));
        const int stored =
            scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE NAME LIKE '%.txt'")).toInt();
        // At least the file in hand is stored, and not all five are.
        QVERIFY2(stored >= 1 && stored < 5, qPrintable(QString::number(stored)));
        QCOMPARE(m_dialogs->messageTexts().size(), 1);
        QVERIFY(m_dialogs->messageTexts().first().startsWith(QStringLiteral("أُوقف استيراد المجلد")));
        // No success entry is logged.
        QCOMPARE(m_app->Log->Entries.size(), entries); // no "تم استيراد مجلد"
    }

    // The selected files go out, and only they.
    void theSelectedFilesAreExported()
    {
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        const QStringList paths {writeFile(QStringLiteral("one.txt"), "one"),
                                 writeFile(QStringLiteral("two.png"), KelPngBytes()),
                                 writeFile(QStringLiteral("three.txt"), "three")};
        // 1001 and 2000 are the project and document. The third value is left null.
        KelImportFiles(db(), paths, {1001, 2000, QVariant()});
        m_screen->vyq2->Close();
        // Reopening the documents list reloads the folders list, which now shows 2 seeded + 3
        // imported rows.
        m_screen->vyq2->Open();
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 5);
        QItemSelectionModel* selection = m_screen->DoxDBGrid4->selectionModel();
        selection->clearSelection();
        // Selects the rows of one.txt and two.png by reading NAME row by row, leaving three.txt
        // out.
        for (int row = 0; row < m_screen->VyQFolders->RecordCount(); ++row) {
            const QString name =
                m_screen->VyQFolders->RowValue(row, m_screen->VyQFolders->FieldIndex(QStringLiteral("NAME")))
                    .toString();
            if (name == QLatin1String("one.txt") || name == QLatin1String("two.png"))
                selection->select(m_screen->DoxDBGrid4->model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        m_dialogs->answerDialog([](QDialog& dialog) {
            auto& choices = static_cast<TExportDialog&>(dialog);
            // The answer rejects unless the dialog opens on its defaults: selected files and PDF.
            // It then switches to a plain folder.
            if (!choices.SelectedFiles->isChecked() || !choices.ToPdf->isChecked()) // the defaults
                return int(QDialog::Rejected);
            choices.ToFolder->setChecked(true);
            return int(QDialog::Accepted);
        });
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        m_dialogs->answerFile(m_dir.filePath(QStringLiteral("out")));
        KelRunCommand(*m_screen->FolderAction, QStringLiteral("تصدير"));
        QCOMPARE(lastLogged().left(2), QStringLiteral("1:"));
        // The output folder must hold exactly the two selected files. entryList sorts by name, so
        // one.txt comes first.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("out"))).entryList(QDir::Files),
                 (QStringList {QStringLiteral("one.txt"), QStringLiteral("two.png")}));
    }
};

// The .moc include below supplies the meta-object for the Q_OBJECT class defined in this .cpp.
KEL_TEST_MAIN(TestWorkspace)
#include "tst_db_workspace.moc"
