#pragma once
// Document templates: finding a document's template, reading its JSON text,
// laying out its input fields, and the window in which a document's general
// data, its template data and its detail rows are entered.
#include "core/KelSetU.h"

#include <QDialog>
#include <QJsonArray>
#include <QRect>

class QFontMetrics;
class QGroupBox;
class QLabel;
class TDoxDBGrid;
class TKelActionList;
class TKelDBEdit;

// The nearest project's newest template, walking up from `project`; a
// document's own template wins when it has one.  Empty when there is none.
QString ResolveTemplate(TKelConnection& connection, const QVariant& documentTemplate, const QVariant& project);
// A template text as stored: a byte-order mark dropped, its lines joined without separators.
QString KelJoinTemplateLines(const QString& text);
QString ReadTemplateText(TKelConnection& connection, const QString& templateKey);

// One input field of a template and where it goes in the template box.
struct TTemplateInput {
    QString kind;
    QString label;
    QString bindTo;
    QRect labelRect;
    QRect editRect;
};

// What a template definition says, read leniently (a missing member is empty text).
struct TTemplateLayout {
    QString caption;
    QString table;
    QString header;
    QList<TTemplateInput> inputs;
    QString gridTable;                          // empty without a grid
    QList<QPair<QString, QString>> gridColumns; // "bindto", "label"
};

// Input fields in threes, right to left: a pair is 220 wide (label 60 wide at
// 65 from its right edge, edit 150 wide), rows 26 apart from y = 20; the row
// breaks at every third position of the array, whatever the elements are.
// Wider labels (`labelWidth` above 60) widen every pair by as much.
QList<TTemplateInput> KelLayoutTemplateInputs(const QJsonArray& ctrls, int boxWidth, int labelWidth = 60);
// Throws EKelError naming the template when the text is not a JSON object.
TTemplateLayout KelReadTemplateLayout(const QString& json, int boxWidth, const QString& templateName,
                                      int labelWidth = 60);
// The label width that shows every label whole (at least 60), as far as
// three pairs fit in the box.
int KelTemplateLabelWidth(const QList<TTemplateInput>& inputs, const QFontMetrics& metrics, int boxWidth);
// Throws EKelError naming the template when a table or column it names is
// not in the database (or is not a plain name), before any query uses it.
void KelCheckTemplateTables(TKelConnection& connection, const TTemplateLayout& layout, const QString& templateName);

class TTemplateForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int BoxWidth = 779;

    TTemplateForm(TKelConnection& connection, const QString& json, QWidget* owner = nullptr);

    const QString& JsonText() const { return m_json; }
    QString Schema;
    TKelSet MasterSet;
    TKelSet DetailSet;
    TKelSet vyqDOCS;

    QLabel* Label1 = nullptr;
    QGroupBox* masterBox = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    TDoxDBGrid* DetailGrid = nullptr;
    TKelActionList* KelActionList1 = nullptr;
    TKelActionList* KelActionList2 = nullptr;
    QList<TKelDBEdit*> InputEdits;
    // A template not yet saved has no tables: its preview is built without
    // checking them (and opens no data).
    bool CheckTables = true;

    static const QString UnsavedQuestion;

    // Opens the document row, its data row (made when missing) and its detail
    // rows.  Detail rows of a document that has no row yet wait for its save.
    void OpenFor(const QVariant& documentId);
    // Writes the document row, its data row and any detail rows waiting for
    // them together: all or none.  Refused (EKelError naming the field) while
    // a field shows text its column cannot hold.
    void Save();
    // Something typed, or a detail row, that no save has written yet.
    bool HasUnsavedChanges() const;
    // Before the window closes: with unsaved changes, asks whether to save
    // them first.  False keeps the window open (Cancel, or a refused save).
    bool ConfirmSaveBeforeLeave();
    // Closing the window asks first (ConfirmSaveBeforeLeave).
    void reject() override;
    // Builds the window's inputs and grid from a template text (see BuildTemplateControls).
    void Build(const QString& json, const QString& templateName);

private:
    void trackTyping(TKelDBEdit* edit);
    void requireStorableInputs();

    TKelConnection& m_connection;
    bool m_typed = false;
    QString m_json;
    TTemplateLayout m_layout;
    QVariant m_documentId;
};

// Builds `form`'s input fields, header and detail grid from `json`; throws
// EKelError (naming the template) for a text or a table the database lacks.
void BuildTemplateControls(TTemplateForm& form, const QString& json, const QString& templateName = QString());
