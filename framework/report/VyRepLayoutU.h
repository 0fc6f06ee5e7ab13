#pragma once
// The three report layouts of a print job (A4 portrait, A4 landscape, A3
// landscape): each turns the job's columns, sums, grouping, site titles and
// footer into the bands of a report, and previews or prints it.
#include "framework/report/KelRepEngineU.h"
#include "framework/report/KelRepOptsU.h"

#include <memory>

class TKelDest;
class TKelSet;

// The rows of a dataset as the report engine reads them; the dataset's
// cursor and fields are left as they are.
class TKelSetRepData : public TKelRepData {
public:
    explicit TKelSetRepData(const TKelSet* dataset) : m_dataset(dataset) {}
    int RowCount() const override;
    QString Text(int row, int field) const override;
    double Number(int row, int field) const override;
    QVariant Value(int row, int field) const override;

private:
    const TKelSet* m_dataset;
};

// What sets the three layouts apart.
struct TVyRepPaper {
    QString ClassName;
    int HeaderWidth = 0; // the width the columns are laid across, right to left
    QSizeF SheetMm;      // the sheet as it prints
    QMarginsF MarginsMm;
    bool A4 = false; // a title band apart from the page header
    bool GroupHeader = false;
};

class TVyRepLayout {
public:
    explicit TVyRepLayout(TVyRepPaper paper) : m_paper(std::move(paper)) {}
    virtual ~TVyRepLayout() = default;

    // The layout of a class name; null for a name that is none of the three.
    static std::unique_ptr<TVyRepLayout> Create(const QString& className);

    QString ClassName() const { return m_paper.ClassName; }
    int HeaderWidth() const { return m_paper.HeaderWidth; }

    // The bands of the job: site titles from `dest` (none when null).
    TKelRepJob Build(const TVyRep& rep, const TKelDest* dest, const TVyRepTail& tail) const;
    // The job laid out over its dataset, with the application's site titles
    // and the job's footer.
    TKelRepDocument Prepare(const TVyRep& rep) const;
    void Preview(const TVyRep& rep) const;
    // Prints on the report printer; throws EKelError when it cannot.
    void Print(const TVyRep& rep) const;

private:
    // The job with the application's site titles and the job's footer.
    TKelRepJob jobOf(const TVyRep& rep) const;
    void buildHeaders(TKelRepJob& job, const TVyRep& rep, const TKelDest* dest) const;
    void layoutColumns(TKelRepJob& job, const TVyRep& rep) const;
    void layoutGroup(TKelRepJob& job, const TVyRep& rep) const;
    void layoutTail(TKelRepJob& job, const TVyRep& rep, const TVyRepTail& tail) const;

    TVyRepPaper m_paper;
};

// A4 portrait: columns across 718, a group header band.
class TVyRepA4 : public TVyRepLayout {
public:
    TVyRepA4();
};

// A4 landscape: columns across 1047.
class TVyRepA4Land : public TVyRepLayout {
public:
    TVyRepA4Land();
};

// A3 landscape (A3 portrait templates print here too): columns across 1500,
// one page header holding titles, date and page number.
class TVyRepRA3 : public TVyRepLayout {
public:
    TVyRepRA3();
};
