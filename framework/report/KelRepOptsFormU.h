#pragma once
// The template dialog "إعدادات التقرير": which grid columns print and in
// which order, their titles, fonts, widths and sums, the row heights,
// grouping, paper, destination and footer of a print job; templates are
// chosen, saved and deleted here, and the job previewed or printed.
#include "framework/report/KelRepOptsU.h"

#include <QDialog>
#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

// A titled group of choices, one of which is taken.
class TKelRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TKelRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void setItemIndex(int index);
    QRadioButton* Button(int index) const { return m_buttons.value(index); }

private:
    QList<QRadioButton*> m_buttons;
};

class TVyRepOptsF : public QDialog {
    Q_OBJECT
public:
    static const QString NotWholeNumberText;

    explicit TVyRepOptsF(TVyRep& rep, QWidget* parent = nullptr);

    QPushButton *BClose, *BPrint, *BPreview, *BSave, *BDelete, *BSelect, *BSaveAs;
    QLineEdit* EdRepName;
    QLineEdit *RTitle, *EHigh, *ETitleHT, *ESumHT, *ESigner, *ESumLineCo;
    QComboBox* CbTail;
    TKelRadioGroup* PrntDst;
    TKelRadioGroup* PaperSize;
    QComboBox* GroupCol;
    QCheckBox* CTitleOnallPages;
    QListWidget* clbFields;
    QLineEdit *edTitleCaption, *edTitleFont, *edDataFont, *edWidth;
    QPushButton *BTitleFont, *BDataFont;
    QCheckBox* CSum;
    QLineEdit *edAllTitleFont, *edAllDataFont, *edAllWidth;
    QPushButton *BAllTitleFont, *BAllDataFont;
    QCheckBox *CAllTitleFont, *CAllDataFont, *CAllWidth, *CAllSum;
    QPushButton *BApply, *BShowAll, *BHideAll, *BDistribute;

    const TVyRepTemplate& Template() const { return m_template; }

    // Fills the lists and edits from the job; the first column is shown.
    void Fill();
    void ShowColumn(int line);
    // The job's columns take the order and the marks of the list.
    void Synchronise();
    void ApplyToAll();
    void CheckAll(bool checked);
    void DistributeWidths();
    // "تحديد تقرير": the menu of "قالب جديد" and this screen's templates.
    QMenu* TemplateMenu();
    void NewTemplate();
    void SelectTemplate(const QString& name);
    void SaveTemplate();
    void DeleteTemplate();
    void Preview();
    void PrintNow();

private:
    QWidget* buildSettings();
    QWidget* buildFields();
    QLineEdit* numberEdit(const QString& name, const std::function<int&()>& target);
    QLineEdit* fontEdit(const QString& name, QPushButton*& button,
                        const std::function<void(const TKelRepFont&)>& chosen);
    void loadTails();
    // The column a list line stands for.
    TVyColItem* columnOfLine(int line);
    void prepareLayoutSettings();
    std::unique_ptr<class TVyRepLayout> chosenLayout();

    TVyRep& m_rep;
    TVyRepTemplate m_template;
    TKelRepFont m_allTitleFont = KelColumnTitleFont();
    TKelRepFont m_allDataFont = KelColumnDataFont();
    int m_allWidth = 60;
    int m_noColumnWidth = 0; // what the width edit changes while no column is shown
    int m_line = -1;
    bool m_filling = false;
};
