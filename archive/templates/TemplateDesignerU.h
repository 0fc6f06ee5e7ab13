#pragma once
// The template designer: the window's caption, header and data table, the input fields (label, kind,
// column; reordered by dragging), one optional detail grid, and beside them a live preview built the
// way the template window builds a document's window.  Saving goes through TTemplateDesignStore; a
// refused value is marked where it is entered.
#include "archive/templates/TemplateDesignU.h"
#include "db/KelConnectionU.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class TTemplateForm;

// Fills `box` with the top level ("المستوى الأعلى", key 0) and every project by name, keys as item data.
void KelFillProjectBox(QComboBox& box, TKelConnection& connection);

class TTemplateDesignerForm : public QDialog {
    Q_OBJECT
public:
    static const QString NewCaption;
    static const QStringList KindCaptions; // in the order of KelTemplateDesign::Kinds()

    explicit TTemplateDesignerForm(TKelConnection& connection, QWidget* owner = nullptr);

    // Opens a design.  `edited`: the template it changes (its data table stays); empty for a new
    // template or a copy, whose table name is proposed from the caption until typed by hand.
    void SetDesign(const TTemplateDesign& design, const QString& edited, const QVariant& project);
    TTemplateDesign Design() const;
    // Saves the design as a new template of the chosen project.  A refused value is marked and
    // focused, and the refusal rethrown; nothing is written then.
    void Save();
    qlonglong SavedKey() const { return m_savedKey; }

    void AddField(const TTemplateDesignField& field = {});
    void RemoveField();
    void AddGridColumn(const TTemplateDesignColumn& column = {});
    void RemoveGridColumn();
    // The preview as last built from the design.
    TTemplateForm* Preview() const { return m_preview; }

    QLineEdit* CaptionEdit = nullptr;
    QLineEdit* HeaderEdit = nullptr;
    QLineEdit* TableEdit = nullptr;
    QComboBox* ProjectBox = nullptr;
    QTreeWidget* FieldList = nullptr;
    QCheckBox* GridBox = nullptr;
    QLineEdit* GridTableEdit = nullptr;
    QLineEdit* GridLabelEdit = nullptr;
    QTreeWidget* GridColumnList = nullptr;
    QLabel* ProblemLabel = nullptr;

private:
    QWidget* buildHead();
    QWidget* buildFields();
    QWidget* buildGrid();
    void refreshPreview();
    void proposeTable();
    void proposeColumn(QTreeWidgetItem* item, int labelColumn, int nameColumn);
    void markProblem(const TDesignProblem& problem);
    void markPart(const TDesignProblem& problem);
    void clearMarks();

    TKelConnection& m_connection;
    QString m_edited;
    bool m_tableTyped = false;
    bool m_filling = false;
    qlonglong m_savedKey = 0;
    QScrollArea* m_previewArea = nullptr;
    TTemplateForm* m_preview = nullptr;
};
