/*
 * Ties the editor's annotation commands and signals to a TAnnotationLayer drawn over the editor's
 * viewer, and writes the marks to TAnnotationStore rows. The constructor connects the six add
 * actions, saving, burning in, and the form's open, page, save and paste signals. Opening a file
 * loads its marks, a page change shows that page's marks, and each archive save stores them under
 * the file id the save reports.
 */
#include "archive/editor/EditorAnnotationsU.h"

#include "archive/AnnotationStoreU.h"
#include "archive/editor/EditImageFormU.h"

#include <QAction>

namespace {
bool HasRow(const QVariant& fileId)
{
    // A null id and an id that reads as an empty string both count as no row; a new image and a
    // disk file have one or the other.
    return !fileId.isNull() && !fileId.toString().isEmpty();
}
} // namespace

TEditorAnnotations::TEditorAnnotations(TEditImageForm& form, TKelConnection& connection)
    : m_form(form), m_connection(connection), m_layer(*form.ImageScrollBox)
{
    const std::pair<QAction*, TAnnotationCommand> adds[] {
        {form.actnAnnotNote, TAnnotationCommand::Note},   {form.actnAnnotRectangle, TAnnotationCommand::BlackBox},
        {form.actnAnnotRectangleHlght, TAnnotationCommand::Highlight},
        {form.actnAnnotLine, TAnnotationCommand::Line},   {form.actnAnnotText, TAnnotationCommand::Text},
        {form.actnAnnotImage, TAnnotationCommand::Image}};
    for (const auto& [action, command] : adds)
        connect(action, &QAction::triggered, this, [this, command = command] { Add(command); });
    connect(form.actnAnnotSave, &QAction::triggered, this, &TEditorAnnotations::Save);
    // The editor keeps the page before the burn as its undo image first: it connected its own slot earlier.
    connect(form.actnAnnotBurn, &QAction::triggered, &m_layer, &TAnnotationLayer::BurnIn);
    connect(&form, &TEditImageForm::ArchiveFileOpened, this, &TEditorAnnotations::Load);
    connect(&form, &TEditImageForm::PageChanged, &m_layer, &TAnnotationLayer::SetPage);
    connect(&form, &TEditImageForm::ImageSaved, this, &TEditorAnnotations::StoreMarks);
    connect(&form, &TEditImageForm::ImagePasted, &m_layer, &TAnnotationLayer::Clear);
}

void TEditorAnnotations::Add(TAnnotationCommand command)
{
    // When the layer returns NoMark nothing was added, so there is no row to write.
    const int index = m_layer.AddMark(command);
    if (index == TAnnotationLayer::NoMark || !HasRow(m_form.FileId()))
        return; // a new image's marks get their rows when the image is saved
    // The store receives a copy of the mark, and that copy is then put back into the layer, so
    // whatever the store sets on it stays with the mark.
    TAnnotationMark mark = m_layer.Marks().at(index);
    TAnnotationStore(m_connection).Insert(m_form.FileId(), mark);
    m_layer.SetMark(index, mark);
}

void TEditorAnnotations::Load(const QVariant& fileId)
{
    // The marks of every page are set first, and the page filter is applied after, because the
    // layer shows only the marks of the current page.
    m_layer.SetMarks(TAnnotationStore(m_connection).Load(fileId));
    m_layer.SetPage(m_form.CurrentPage());
    m_layer.SetOverlayVisible(true);
}

void TEditorAnnotations::Save()
{
    // This path needs a document to hold the new row and a picture in the viewer to save;
    // otherwise the marks go straight to the store under the current id.
    if (!HasRow(m_form.FileId()) && HasRow(m_form.DocId()) && !m_form.ImageScrollBox->IsEmpty()) {
        m_form.SavePictToDBClick(); // its ImageSaved stores the marks
        return;
    }
    StoreMarks(m_form.FileId());
}

void TEditorAnnotations::StoreMarks(const QVariant& fileId)
{
    TAnnotationMarks marks = m_layer.Marks();
    TAnnotationStore(m_connection).Save(fileId, marks);
    m_layer.SetMarks(marks); // with the new rows' tags
}
