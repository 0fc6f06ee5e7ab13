/*
 * Shows the export dialog and runs the export it sets up. The constructor puts each pair of radio
 * buttons in its own group box, so that a button excludes only its partner. KelRunExport reads the
 * choices once the dialog is accepted and fetches the document's files when those were chosen. It
 * then asks for the PDF file or the folder and hands the work to TRedactedExport. A cancel at any
 * step throws EKelAbort.
 */
#include "archive/export/ExportDialogU.h"

#include "core/KelDialogsU.h"
#include "db/KelErrorsU.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Adding the buttons to the box's layout makes the box their parent, and radio buttons exclude
// each other only among siblings.
QGroupBox* choiceGroup(const QString& title, QRadioButton* first, QRadioButton* second, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(first);
    layout->addWidget(second);
    return group;
}
} // namespace

TExportDialog::TExportDialog(QWidget* parent, int selectedFiles, bool offerDocument) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("تصدير"));
    setLayoutDirection(Qt::RightToLeft);
    SelectedFiles = new QRadioButton(QStringLiteral("الملفات المحددة (%1)").arg(selectedFiles), this);
    DocumentFiles = new QRadioButton(QStringLiteral("كل ملفات المستند"), this);
    // With a count of zero the selected-files choice is disabled and DocumentFiles becomes the
    // default below.
    SelectedFiles->setEnabled(selectedFiles > 0);
    DocumentFiles->setEnabled(offerDocument);
    ToPdf = new QRadioButton(QStringLiteral("ملف PDF واحد"), this);
    ToFolder = new QRadioButton(QStringLiteral("مجلد، ملف لكل ملف"), this);
    WithOtherMarks = new QCheckBox(QStringLiteral("مع الملاحظات والتعليم والخطوط والنصوص"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choiceGroup(QStringLiteral("ما يصدر"), SelectedFiles, DocumentFiles, this));
    layout->addWidget(choiceGroup(QStringLiteral("إلى"), ToPdf, ToFolder, this));
    layout->addWidget(WithOtherMarks);
    // Checked once each pair has its own group: siblings of one parent exclude each other.
    (selectedFiles > 0 ? SelectedFiles : DocumentFiles)->setChecked(true);
    ToPdf->setChecked(true);
    layout->addWidget(new QLabel(QStringLiteral("ما تحت «إخفاء معلومة» يُمحى من النسخة المصدرة دائماً"), this));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("تصدير"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("إلغاء"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void KelRunExport(QWidget* parent, TKelConnection& connection, const QList<QVariant>& selected,
                  const QVariant& document, const TExportMarks& marks)
{
    TExportDialog dialog(parent, int(selected.size()), document.isValid());
    if (KelDialogs().exec(dialog) != QDialog::Accepted)
        throw EKelAbort();
    const QList<QVariant> files = dialog.SelectedFiles->isChecked() ? selected : KelDocumentFiles(connection, document);
    TRedactedExport exporter(connection, dialog.WithOtherMarks->isChecked(), marks);
    if (dialog.ToPdf->isChecked()) {
        QString pdf = KelDialogs().saveFileName(parent, QStringLiteral("تصدير إلى ملف PDF"), QString(),
                                                QStringLiteral("PDF (*.pdf)"));
        if (pdf.isEmpty())
            throw EKelAbort();
        // A name typed without a suffix gets one: "report" becomes "report.pdf", while "a.txt" is
        // kept as it is.
        if (QFileInfo(pdf).suffix().isEmpty())
            pdf += QStringLiteral(".pdf");
        exporter.ToPdf(files, pdf);
    } else {
        const QString folder = KelDialogs().existingFolder(parent, QStringLiteral("تصدير إلى مجلد"), QString());
        if (folder.isEmpty())
            throw EKelAbort();
        exporter.ToFolder(files, folder);
    }
    // The other files are already written and stay on disk; the error lists only the left-out
    // ones, one per line.
    if (!exporter.Skipped.isEmpty())
        throw EKelError(exporter.Skipped.join(QLatin1Char('\n')));
}
