#pragma once
// The document search: the documents of one project found by name, notes
// and the exact values of its template's fields.
#include "archive/search/SearchScreenU.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class TFSearchDocs : public TSearchScreen {
    Q_OBJECT
public:
    explicit TFSearchDocs(QWidget* parent = nullptr);

    TDMZEditFind* DMZEditFind1 = nullptr;
    QLineEdit* ename = nullptr;
    QLineEdit* enote = nullptr;
    QGroupBox* masterBox = nullptr;
    QPushButton* BitBtn1 = nullptr;

    void PrepareScreen() override;

    // A project was chosen: its template's fields become criteria.
    void ProjectChosen(const QString& project);
    // "بحث": the chosen project's documents matching every filled box.
    void Search();

private:
    void clearTemplateCriteria();
    void buildTemplateCriteria();
    void showColumns();

    QVariant m_project;
    QString m_templateKey;
    QString m_table;
};
