#pragma once
// The file search: files and folders of every project found by their
// document, name, path, kind and where their content is kept, fifty at a
// time in a defined order, and the selected file opened.
#include "archive/search/SearchQueryU.h"
#include "archive/search/SearchScreenU.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// How the flags ISFOLDER and FILE_OR_LOB read: "نعم" for 1, "لا" for 0,
// "غير معروف" when empty, nothing for any other value.
QString KelSearchFlagText(const QString& value);

class TFSearchFolders : public TSearchScreen {
    Q_OBJECT
public:
    static constexpr int PageRows = 50;
    static const QString FolderRefusal;

    explicit TFSearchFolders(QWidget* parent = nullptr);

    TDMZEditFind* DMZProj = nullptr;
    QLineEdit* ename = nullptr;
    QLineEdit* enote = nullptr;
    QLineEdit* eFileName = nullptr;
    QLineEdit* eFilePath = nullptr;
    QComboBox* combo_isfolder = nullptr;
    QComboBox* combo_onDB = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* MoreButton = nullptr;
    // "50 من أصل N" while more rows match than are shown ("من أصل أكثر من
    // 10000" past the count's cap).
    QLabel* RowCount = nullptr;

    void PrepareScreen() override;

    // "بحث": the first fifty matching rows.
    void Search();
    // "المزيد": fifty rows more of the same search, whatever the boxes hold now.
    void ShowMore();
    // "فتح الملف المحدد".
    void OpenSelectedFile();

private:
    void showColumns();
    TFileSearch criteria() const;
    // Tells how many rows are shown of how many, after a page of `read` rows.
    void showCount(int read);
    TFileSearchKey lastRowKey() const;

    QVariant m_project;
    // What the shown rows were searched for: "المزيد" reads on in the same search.
    TFileSearch m_search;
};
