#pragma once
// Reading back what the program wrote for people: a PDF's text (pdftotext)
// and a spreadsheet's first sheet (its XML unzipped).
#include <QMap>
#include <QString>

// One member of a zip file (an .xlsx part), empty when there is none.
QByteArray KelUnzipped(const QString& file, const QString& member);

// The text of a PDF with Arabic as letters (the file holds shaped forms and
// direction marks).
QString KelPdfText(const QString& file);

// One cell of a sheet as the file holds it.
struct TKelSheetCell {
    QString type; // "s" shared text, "n" number, "b" boolean, "str" formula text
    QString value;
    QString formula;
    int style = 0;
};

// The cells of an .xlsx file's first sheet by their names ("A8"), shared
// texts resolved; `rightToLeft` tells the sheet's direction.
QMap<QString, TKelSheetCell> KelReadSheet(const QString& file, bool* rightToLeft = nullptr);
