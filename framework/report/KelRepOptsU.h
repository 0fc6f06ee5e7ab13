#pragma once
// A print job of a screen's grid (TVyRep) and its columns (TVyColItem):
// templates read from and written to the report tables, the print menu of
// the print-options command, and the grid's spreadsheet export.
#include "framework/report/KelRepFontU.h"

#include "core/KelSetU.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QWidget;
class TDoxDBGrid;
class TKelConnection;

struct TVyColItem {
    int FieldIndex = 0;
    QString FieldName;
    int DTyp = int(TKelFieldKind::Text);
    QString TitleCaption;
    TKelRepFont TitleFont = KelColumnTitleFont();
    TKelRepFont DataFont = KelColumnDataFont();
    int Width = 60;
    bool SSum = false;
    bool Checked = true;

    // Small, large and plain integers and floats: summable, aligned as numbers.
    bool IsNumeric() const;
};

// One signature of a footer: a position's title and its holder's name.
struct TVyRepTailItem {
    QString TailPos;
    TKelRepFont PosFont;
    int PosWidth = 0, PosLeft = 0, PosTop = 0;
    QString TailName;
    TKelRepFont NameFont;
    int NameWidth = 0, NameLeft = 0, NameTop = 0;
};

struct TVyRepTail {
    bool Found = false;
    bool AllPages = false; // "نعم": on every page; otherwise once after the summary
    QList<TVyRepTailItem> Items;
};

// The settings of a template row as the template dialog saves them.
struct TVyRepTemplate {
    qlonglong ID = 0; // 0: not saved yet
    QString RepName;
    int Dest = 0;
    int Paper = 0;
};

class TVyRep {
public:
    static constexpr int MaxColumns = 101;
    static const QString NewTemplateName; // "قالب جديد"

    explicit TVyRep(TKelConnection* connection = nullptr);

    QString FormName;
    QString ReportClass;
    QString Title;
    QString HeadInfo;
    int RowHeight = 30;
    int TitleHeight = 30;
    int SumHeight = 30;
    int SignerHeight = 30;
    QString GroupField;
    QString TailId;
    int Destination = 0;
    int PageWidth = 718;
    int SumsPerLine = 0;
    QString TitleOnAllPages;
    QPointer<TKelSet> DataSet;
    QList<TVyColItem> Columns;

    // This screen's templates, and the columns of the one loaded last.
    TKelSet Templates;
    TKelSet TemplateItems;

    TKelConnection& Connection() const;

    // One column per grid column in grid order (at most MaxColumns); a
    // column whose width reads −1 becomes 50 wide.
    void LoadColumnsFromGrid(const TDoxDBGrid& grid);
    // Opens this screen's templates (the screen's class name bound).
    void OpenTemplates();
    // Takes the named template's settings and columns; false when this
    // screen has no template of that name.
    bool LoadTemplate(const QString& name);
    // The footer named by TailId.
    TVyRepTail LoadTail() const;

    // The template dialog's "توزيع عرض الحقول": the checked columns share
    // what the page has left (or give back what they take too much).
    void DistributeWidths();
    // Layout class of a paper choice (0 A4 portrait, 1 A4 landscape, 2 and 3 A3).
    static QString LayoutOfPaper(int paper);

    // Saves the settings and columns as the given template in one
    // transaction: the row is inserted when new (its ID set), else updated;
    // its column rows are replaced by one new row per position.
    void SaveTemplate(TVyRepTemplate& row);
    // Deletes the template and its column rows in one transaction.
    void DeleteTemplate(qlonglong id);

private:
    TKelConnection* m_connection = nullptr;
};

// The print-options command: a menu of "إعدادت قوالب التقارير", a separator
// and the screen's templates, popped up beside `anchor`.  Nothing (null)
// when the grid has no dataset.  The menu deletes itself once closed.
QMenu* PrintMenu(QWidget* anchor, TDoxDBGrid* grid, const QString& title, const QString& headInfo,
                 const QString& formName);
// The menu's template entries: loads the template and previews, prints or exports it.
void PrintTemplate(TVyRep& rep, const QString& name);
// The menu's first entry: the template dialog for the job.
void OpenTemplateDialog(TVyRep& rep);
// The job the last print-options command made (null before the first).
TVyRep* KelCurrentRep();

// The export command: the grid's columns as shown into a spreadsheet file
// the person names, then opened with the desktop's program.  False when the
// person cancelled (nothing was written).
bool ExcelExportGrid(TDoxDBGrid* grid, const QString& title);
// Exports the job's checked columns; false when the person cancelled.
bool ExportToExcel(const TVyRep& rep);

// How a written file is opened: the desktop's program for its type, unless
// an opener was installed (tests record the path instead).
void KelOpenWithDesktop(const QString& path);
void KelSetDesktopOpener(std::function<void(const QString&)> opener);
