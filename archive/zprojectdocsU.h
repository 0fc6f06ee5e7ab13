#pragma once
// The archive's main screen: the project tree, the documents of the chosen
// project, the folders and files of the chosen document and the versions of
// the chosen file, each list following the one above it.
#include "archive/MultiScanU.h"
#include "archive/rights/ProjectRightsU.h"
#include "framework/screens/VyPMainU.h"

#include <memory>

class QMenu;
class TDMZEditFind;
class TDoxDBGrid;
class TFAddFolder;
class TKelActionList;
class TKelConnection;
class TKelDbTree;
class TKelAction;
class TKelSet;
class TTemplateForm;

class Tzprojectdocsf : public TVyPmain {
    Q_OBJECT
public:
    static const QString ChildrenRefusal;
    static const QString NoProjectRefusal;
    static const QString NoTemplateRefusal;
    static const QString NoProjectFound;
    static const QString NoDocumentRefusal;
    // Asked before a document is deleted; %1 is the number of its files.
    static const QString DocumentDeleteQuestion;
    static const QString CycleRefusal;
    static const QString NoScannerNotice;
    // The title of the multi-page scan's output file dialog.
    static const QString OutputFileCaption;
    // The per-user setting that turns the review of a stack off ("F"); on when missing.
    static const QString StackReviewSetting;
    // The check item that switches it, in the menu of the multi-page scan's and the stack import's buttons.
    static const QString StackReviewCaption;
    // How the multi-page scan acquires its pages: the scanner, or pages from memory in tests.
    TPageAcquirer ScanAcquirer;

    explicit Tzprojectdocsf(QWidget* parent = nullptr);
    ~Tzprojectdocsf() override;

    void InitScreen() override;
    void PrepareScreen() override;

    TDMZEditFind* zproject = nullptr;
    TKelDbTree* KelDbTree1 = nullptr;
    TKelDbTree* KelDbTree2 = nullptr;
    TKelSet* vyq2 = nullptr;
    TKelSet* VyQFolders = nullptr;
    TKelSet* qVersions = nullptr;
    TDoxDBGrid* VyGrid1 = nullptr;
    TDoxDBGrid* DoxDBGrid4 = nullptr;
    TDoxDBGrid* DoxDBGrid1 = nullptr;
    TKelActionList* VyRActions2 = nullptr;
    TKelActionList* FolderAction = nullptr;
    TKelActionList* KelActionList3 = nullptr;
    // What the logged-in user may do in the current project; commands and writes ask it.
    TProjectRights Rights = TProjectRights::Unrestricted();

    // The commands, as the buttons run them.
    void AddSun();
    void NewDocument();
    void EditDocument();
    void AddFolder();
    void AddPicture();
    // The image editor on the current file row, or on a new page of the current document.
    void EditFilePict();
    void ScanOnePicture();
    // Scans a stack into a TIFF or PDF file and into the archive, a blank sheet starting a new document.
    void MultiScan();
    // A multi-page TIFF or PDF taken as a scanned stack: split at its blank pages, reviewed, stored.
    void ImportStackFile();
    // The current file row takes a file from disk; its old content becomes a version.
    void ReplaceFileContent();
    // The current version: a picture in the editor, any other file with the desktop's program.
    void OpenVersion();
    void DeleteDocument();
    void PrivShow();
    // The selected files, or all files of the document, copied out with their black boxes burnt in.
    void ExportFiles();
    // A folder from disk with its tree, under the current folder row or the document's top level.
    void ImportFolder();

private:
    QHash<TKelAction*, QString> m_actionRights;
    TKelConnection& connection() const;
    void buildLayout();
    void declareActions();
    void chainLists();
    // The right each governed command needs, and the checks of the lists' writes.
    void declareRights();
    void applyRights();
    // Template fields the user may not read are hidden, those they may not write read-only.
    void applyFieldRights(TTemplateForm& form) const;
    // Moves the project list to `project`, re-read first when asked (a new
    // project, a new name); the tree follows.
    void showProject(const QVariant& project, bool reread);
    // Re-reads the documents (their file counts follow) and goes back to
    // `document`; then to `row` among its files when given.
    void showDocument(const QVariant& document, const QVariant& row = QVariant());
    void projectNotFound(const QString& typed);
    // A file or version that is no picture: the notice, then the desktop's program when the content is stored.
    void openOutside(const QVariant& key, const QString& statementKey, bool inDatabase = true);
    void refusePopulatedProject(TKelSet& projects);
    // The current document, or an Arabic refusal when there is none.
    QVariant requireDocument() const;
    // The current file row when it is a folder (imports go under it), else none.
    QVariant currentFolder() const;
    // The file rows (not folders) selected in the files grid.
    QList<QVariant> selectedFiles() const;
    // Deletes the current document (with `all`, every listed document) with
    // what each holds, in one transaction; when the database refuses,
    // nothing is deleted, the list is read again and the answer is false.
    bool deleteDocuments(bool all);
    void refuseParentWithinProject(TKelSet& projects);
    bool stackReviewWanted() const;
    // The menu of the stack commands' buttons: the review switched on and off.
    QMenu* stackReviewMenu();
    // The review window on `stack`; true when the person chose to store it.
    bool reviewStack(TPageStack& stack);
    // Runs the template window for a document; false when no template applies.
    bool runTemplateWindow(const QVariant& documentTemplate, const QVariant& project, const QVariant& documentId,
                           bool isNew);

    std::unique_ptr<TFAddFolder> m_addFolder; // made on first use, keeps the last text
};
