#pragma once
// The band report engine: a report job (bands of labels, data cells and sums)
// is laid out over rows of data into pages of drawing primitives, in screen
// units at 96 dpi, before anything is drawn.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QPaintDevice;

// Sides of a frame.
enum TKelRepSide { SideNone = 0, SideLeft = 1, SideTop = 2, SideRight = 4, SideBottom = 8, SideAll = 15 };

struct TKelRepFrame {
    int Sides = SideNone;
    QColor Color = Qt::black;
    double Width = 1;
};

// One thing a band holds, placed relative to the band's top-left corner.
struct TKelRepElement {
    enum class Kind { Label, Field, Sum, Date, PageNumber };
    Kind kind = Kind::Label;
    QRectF Rect;
    QString Text;   // a label's caption
    int Field = -1; // the data field of a cell or a sum
    QFont Font;
    QColor Color = Qt::black;
    Qt::Alignment Align = Qt::AlignRight | Qt::AlignVCenter;
    bool WordWrap = false;
    bool Stretch = false; // grows the band when the wrapped text needs it
    TKelRepFrame Frame;
    bool ResetPerGroup = false; // a sum that restarts after each group
};

struct TKelRepBand {
    bool Enabled = false;
    double Height = 0;
    TKelRepFrame Frame;
    QList<TKelRepElement> Elements;
    // Header bands: whether the band prints on the first page and on the others.
    bool FirstPage = true;
    bool OtherPages = true;
};

// What the layout reads: rows of fields.
class TKelRepData {
public:
    virtual ~TKelRepData() = default;
    virtual int RowCount() const = 0;
    virtual QString Text(int row, int field) const = 0;
    virtual double Number(int row, int field) const = 0;
    virtual QVariant Value(int row, int field) const = 0;
};

struct TKelRepJob {
    QSizeF Paper;                   // the sheet in screen units
    QMarginsF Margins;              // in screen units
    QList<TKelRepBand> PageHeaders; // in print order at the top of a page
    TKelRepBand ColumnHeader;
    TKelRepBand GroupHeader;
    TKelRepBand Detail;
    TKelRepBand GroupFooter;
    TKelRepBand Summary;
    TKelRepBand SummaryChild; // prints once after the summary
    TKelRepBand PageFooter;
    int GroupField = -1;
};

// What a page shows: texts and lines, in units from the printable area's
// top-left corner.
struct TKelRepPrim {
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    QRectF Rect;
    QLineF Line;
    QString Text;
    QFont Font;
    QColor Color = Qt::black;
    Qt::Alignment Align = Qt::AlignRight | Qt::AlignVCenter;
    bool WordWrap = false;
    double Width = 1; // a line's width
};

struct TKelRepPage {
    QList<TKelRepPrim> Prims;
};

struct TKelRepDocument {
    QSizeF Paper;
    QMarginsF Margins;
    QList<TKelRepPage> Pages;
};

// The device report texts are measured on: 96 dpi whatever the screen says,
// so that a layout is the same on every machine and on paper.
QPaintDevice* KelRepMeasureDevice();

// How a sum reads: whole numbers without decimals, others with two.
QString KelRepSumText(double sum, bool whole);

namespace KelRepLayout {
class TRun;
}

// A layout made a part at a time (the preview shows its first page while
// the rest is laid out); it owns its job and its rows.
class TKelRepLayouter {
public:
    TKelRepLayouter(TKelRepJob job, std::unique_ptr<TKelRepData> data);
    ~TKelRepLayouter();
    TKelRepLayouter(const TKelRepLayouter&) = delete;
    TKelRepLayouter& operator=(const TKelRepLayouter&) = delete;

    // Lays out up to `rows` more rows, and the report's end after the last;
    // true once the report is complete.
    bool Step(int rows);
    bool Finished() const;
    // The pages so far; the last one grows until the layout is finished.
    const TKelRepDocument& Document() const;
    // The pages that will not change any more.
    int CompletePages() const;

private:
    std::unique_ptr<TKelRepJob> m_job;
    std::unique_ptr<TKelRepData> m_data;
    std::unique_ptr<KelRepLayout::TRun> m_layouter;
};

// Lays the job out over the rows.  Bands print in the engine's order: page
// headers and the column header at the top of every page, a group header at
// each new group value, the detail per row, a group footer at the end of each
// group, the summary and its child once at the end, the page footer at the
// bottom of every page.
TKelRepDocument KelLayoutReport(const TKelRepJob& job, const TKelRepData& data);
