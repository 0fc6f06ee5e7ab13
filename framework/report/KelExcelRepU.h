#pragma once
// The spreadsheet export of a print job: its checked columns in order, the
// title, styled column titles, typed data cells and a live sum row, written
// as an .xlsx file with libxlsxwriter.
#include <QString>

class TVyRep;

class TExcelRep {
public:
    // Sheet rows (counted from 1): the title at HeaderRow, the column titles
    // at TitlesRow, the data from DataRow.
    static constexpr int HeaderRow = 5;
    static constexpr int TitlesRow = 7;
    static constexpr int DataRow = 8;
    static constexpr double ColumnWidth = 20;

    explicit TExcelRep(const TVyRep& rep) : m_rep(rep) {}
    // Writes the file; throws EKelError with an Arabic message when it cannot.
    void Write(const QString& path) const;

    // The sheet's name: the title's first 12 characters without the
    // characters sheet names may not hold.
    static QString SheetName(const QString& title);

private:
    const TVyRep& m_rep;
};
