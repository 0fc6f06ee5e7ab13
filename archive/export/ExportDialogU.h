#pragma once
// The export command's dialog and its run from a screen: which files, one PDF or a folder, and whether
// marks other than black boxes go into the copies.
#include "archive/export/RedactedExportU.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

class TExportDialog : public QDialog {
    Q_OBJECT

public:
    // `selectedFiles`: how many files are selected; `offerDocument`: whether all files of the document
    // are offered as well (the selected ones are the default when there are any).
    TExportDialog(QWidget* parent, int selectedFiles, bool offerDocument);

    QRadioButton* SelectedFiles = nullptr;
    QRadioButton* DocumentFiles = nullptr;
    QRadioButton* ToPdf = nullptr;
    QRadioButton* ToFolder = nullptr;
    QCheckBox* WithOtherMarks = nullptr;
};

// The export as a screen's command runs it: the dialog, then the PDF file or the folder asked for
// through the dialog service, then the copies.  `selected` are the selected files; `document`, when
// valid, offers all of its files.  Throws EKelAbort when the person cancelled, and EKelError naming the
// files left out after the others were written.
void KelRunExport(QWidget* parent, TKelConnection& connection, const QList<QVariant>& selected,
                  const QVariant& document, const TExportMarks& marks = {});
