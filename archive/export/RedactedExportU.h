#pragma once
// Copies of archive files that leave the program: every black box drawn into the pages, so that what it
// hides is gone from the copy's pixels, written to a folder (a file for each) or into one PDF.  The
// stored files and their marks are only read.
#include "db/KelConnectionU.h"
#include "imaging/annotate/AnnotationMarksU.h"

#include <functional>

// The marks a file's copy is made with.
using TExportMarks = std::function<TAnnotationMarks(const QVariant& file)>;

class TRedactedExport {
public:
    // `withOtherMarks`: notes, highlights, lines, texts and pictures drawn into the copy too, or left out
    // (black boxes are always drawn in).  Without `marks` each file's stored marks are used.
    TRedactedExport(TKelConnection& connection, bool withOtherMarks, TExportMarks marks = {});

    // Each file into `folder`, named after its row (a counter added when the name is taken).  A picture
    // with marks to draw is written again page by page: TIFF, PNG, JPEG and BMP in their own format,
    // a PDF as PDF, others as PNG (several pages: PDF).  Any other file is written as stored.  Returns
    // the files written.
    QStringList ToFolder(const QList<QVariant>& files, const QString& folder);
    // Every page of the pictures among `files`, in order, as the pages of one PDF at their resolution.
    // A page carries the words recognised on it as invisible text, leaving out every word a black box
    // meets or touches (a PDF written by ToFolder too).  Files that are no pictures are left out and
    // named in Skipped.  Nothing is written when no page is.
    void ToPdf(const QList<QVariant>& files, const QString& pdfFile);

    // Files that were not exported, each with its reason in Arabic; the others were.
    QStringList Skipped;

private:
    TAnnotationMarks marksOf(const QVariant& file) const;

    TKelConnection& m_connection;
    const bool m_withOtherMarks;
    TExportMarks m_marks;
};

// The file rows (no folders) of a document, in key order.
QList<QVariant> KelDocumentFiles(TKelConnection& connection, const QVariant& document);
