#pragma once
// The annotation layer over one viewer: shows the current page's marks, adds them, lets the mouse select,
// move, resize, delete and edit them in annotation mode, and draws them into the page for good.
#include "imaging/annotate/AnnotationMarksU.h"
#include "imaging/view/ViewerOverlayU.h"

#include <QObject>
#include <QPointF>

class TImageScrollBox;

// The editor's six add commands.
enum class TAnnotationCommand { Note, BlackBox, Highlight, Line, Text, Image };

// Installs itself as the overlay of one TImageScrollBox and must not outlive it (a member of the form that
// holds the viewer does; a child of the viewer would be freed after the viewer's own part is gone).  It
// holds the marks of the open file (every page); only the marks of Page() are shown and edited.  The
// overlay starts hidden.
//
// How the editor uses it:
//   - after loading a file: SetMarks(store.Load(file)), SetPage(n), SetOverlayVisible(true);
//   - an add command: `int i = AddMark(command)`; when the file has a row, store.Insert(file, mark) on a
//     copy of Marks()[i] and SetMark(i, copy) to keep its tag;
//   - saving annotations: store.Save(file, marks) on a copy of Marks(), then SetMarks(copy) for the tags;
//   - make permanent: keep the undo copy, BurnIn(), set Modified.
// In annotation mode a click selects the topmost mark under the mouse, a drag moves it, its handles resize
// it, Delete removes it and a double-click opens TAnnotationsPropertyDialog.  Every change of the marks
// (including a drag once it ends) emits MarksChanged; rows are written only by the store.
class TAnnotationLayer : public QObject, public TViewerOverlay {
    Q_OBJECT

public:
    static constexpr int NoMark = -1;

    explicit TAnnotationLayer(TImageScrollBox& viewer, QObject* parent = nullptr);
    ~TAnnotationLayer() override;

    const TAnnotationMarks& Marks() const { return m_marks; }
    void SetMarks(const TAnnotationMarks& marks);
    void SetMark(int index, const TAnnotationMark& mark);
    void Clear();

    int Page() const { return m_page; }
    void SetPage(int page);
    bool OverlayVisible() const { return m_visible; }
    void SetOverlayVisible(bool visible);
    int Selected() const { return m_selected; } // an index of Marks(), or NoMark

    // A new mark at its default place counted from the image point at the viewer's top-left corner, on
    // the current page, without a row; selected.  Its index, or NoMark (and nothing added) when the
    // viewer is not in annotation mode or shows no image.
    int AddMark(TAnnotationCommand command);

    // The displayed page with the current page's marks drawn in at 100 %, as 24-bit true colour; those
    // marks are removed.  False (and nothing changed) when not in annotation mode or without an image.
    bool BurnIn();

Q_SIGNALS:
    void MarksChanged();

protected:
    void PaintOverlay(QPainter& painter, const TViewGeometry& geometry) override;
    bool OverlayMousePress(QMouseEvent& event, const TViewGeometry& geometry) override;
    bool OverlayMouseMove(QMouseEvent& event, const TViewGeometry& geometry) override;
    bool OverlayMouseRelease(QMouseEvent& event, const TViewGeometry& geometry) override;
    bool OverlayDoubleClick(QMouseEvent& event, const TViewGeometry& geometry) override;
    bool OverlayKeyPress(QKeyEvent& event) override;

private:
    bool Annotating() const; // the viewer shows an image in annotation mode
    bool MarksShown() const; // the overlay is visible over an image
    int MarkAt(QPointF imagePoint, double scale) const;
    int HandleAt(QPointF viewportPoint, const TViewGeometry& geometry) const;
    QRect DraggedRect(QPointF viewportPoint, const TViewGeometry& geometry) const;
    void Select(int index);
    void RemoveMark(int index);
    void EditMark(int index);
    void Changed();
    void Repaint();

    TImageScrollBox& m_viewer;
    TAnnotationMarks m_marks;
    int m_page = 1;
    bool m_visible = false;
    int m_selected = NoMark;
    bool m_dragging = false;
    int m_dragEdges = 0; // the edges a drag moves (bits); none moves the whole mark
    QPointF m_dragFrom;  // viewport point of the press
    QRect m_dragStart;   // the mark's rectangle at the press
};
