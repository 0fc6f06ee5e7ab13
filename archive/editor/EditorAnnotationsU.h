#pragma once
// The image editor's annotation commands: the marks of the open archive file shown over the editor's
// viewer, added with a row at once, stored with the file, and drawn into the page for good.
#include "imaging/annotate/AnnotationLayerU.h"

#include <QObject>
#include <QVariant>

class TEditImageForm;
class TKelConnection;

// Made by the editor after its viewer and commands, and freed before its viewer.  The layer shows the
// marks of the editor's current page; rows are written by the add commands (a file with a row gets the
// new mark's row at once), by "حفظ التعليقات" and after every save of the image into the archive.
class TEditorAnnotations : public QObject {
    Q_OBJECT

public:
    TEditorAnnotations(TEditImageForm& form, TKelConnection& connection);

    TAnnotationLayer& Layer() { return m_layer; }

    // One of the six add commands: a mark at its default place, and its row when the file has one.
    void Add(TAnnotationCommand command);
    // The marks of the file, shown over the page (the overlay hidden until a file is opened).
    void Load(const QVariant& fileId);
    // "حفظ التعليقات": a new image is saved into the archive first, which stores the marks with it; an
    // image with no archive row (a disk file) is refused by the store.
    void Save();

private:
    void StoreMarks(const QVariant& fileId);

    TEditImageForm& m_form;
    TKelConnection& m_connection;
    TAnnotationLayer m_layer;
};
