#pragma once
// The general search: every searchable text that holds the typed word or
// phrase as Arabic readers spell it, the match marked, and the document's
// template data shown read-only.
#include "archive/search/SearchScreenU.h"

class QLineEdit;
class QPushButton;
class TKelAction;

class TFSearchFull : public TSearchScreen {
    Q_OBJECT
public:
    explicit TFSearchFull(QWidget* parent = nullptr);

    QLineEdit* etxt = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    TKelAction* actnShowTemplateData = nullptr;

    void PrepareScreen() override;

    // "بحث".
    void Search();
    // "إظهار بيانات المستند للسجل المحدد": the current hit's document in its
    // template window, read-only.
    void ShowTemplateData();

private:
    QString m_searched; // the text of the last search, marked in the results
};
