/*
 * Keeps a list of annotation marks for one viewer, each tagged with a page, and draws, selects,
 * moves, resizes, edits and deletes the marks of the viewer's current page. It installs itself as
 * the viewer's overlay, so the viewer calls its painting, mouse and key hooks; each hook returns
 * true when it used the event. A press picks a handle of the selected mark or the topmost mark
 * under the cursor, each move rebuilds that mark's rectangle from where the drag started, and the
 * release reports a change only if the rectangle differs. Mark changes go through Changed, which
 * repaints and emits MarksChanged; selection changes go through Select, which also ends any drag.
 */
#include "imaging/annotate/AnnotationLayerU.h"

#include "core/KelDialogsU.h"
#include "imaging/annotate/AnnotationPainterU.h"
#include "imaging/annotate/AnnotationsPropertyDialogU.h"
#include "imaging/view/ImageScrollBoxU.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr double HandleSize = 7; // viewport pixels
constexpr double LineReach = 4;  // viewport pixels either side of a thin line that still hit it

// The edges are bit flags, so a corner handle combines two of them.
enum TEdge { NoEdge = 0, LeftEdge = 1, TopEdge = 2, RightEdge = 4, BottomEdge = 8 };

TAnnotationMark newMark(TAnnotationCommand command, QPoint origin)
{
    switch (command) {
    case TAnnotationCommand::Note:
        return KelNewNoteMark(origin);
    case TAnnotationCommand::BlackBox:
        return KelNewBlackBoxMark(origin);
    case TAnnotationCommand::Highlight:
        return KelNewHighlightMark(origin);
    case TAnnotationCommand::Line:
        return KelNewLineMark(origin);
    case TAnnotationCommand::Text:
        return KelNewTextMark(origin);
    case TAnnotationCommand::Image:
        break;
    }
    // Image commands, and any value outside the enumerated ones, make an image mark.
    return KelNewImageMark(origin);
}

double distanceToSegment(QPointF point, const QLineF& segment)
{
    const QPointF along = segment.p2() - segment.p1();
    const double length2 = QPointF::dotProduct(along, along);
    // t is clamped to 0..1 so the nearest point stays on the segment; for p1 (0,0), p2 (10,0) and
    // point (15,3), t is 1.5 → 1, so the distance is hypot(5,3) ≈ 5.83. A zero-length segment
    // measures to p1.
    const double t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(point - segment.p1(), along) / length2, 1.0) : 0.0;
    const QPointF nearest = segment.p1() + t * along;
    return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

// A line is hit near its segment, every other kind anywhere inside its rectangle.
bool isHit(const TAnnotationMark& mark, QPointF imagePoint, double scale)
{
    const QRectF area(mark.Rect);
    if (mark.Kind != TMarkKind::Line)
        return area.contains(imagePoint);
    const double reach = qMax(mark.LineSize / 2.0, LineReach / scale);
    return distanceToSegment(imagePoint, KelMarkLine(area, mark.Orientation)) <= reach;
}

// The eight handles of a viewport rectangle with the edges each one drags.
QList<QPair<QPointF, int>> handles(const QRectF& r)
{
    const double cx = r.center().x(), cy = r.center().y();
    // The handles run clockwise from top-left, and HandleAt returns the first one that contains
    // the point.
    return {{r.topLeft(), LeftEdge | TopEdge},         {QPointF(cx, r.top()), TopEdge},
            {r.topRight(), RightEdge | TopEdge},       {QPointF(r.right(), cy), RightEdge},
            {r.bottomRight(), RightEdge | BottomEdge}, {QPointF(cx, r.bottom()), BottomEdge},
            {r.bottomLeft(), LeftEdge | BottomEdge},   {QPointF(r.left(), cy), LeftEdge}};
}

QRectF handleSquare(QPointF centre)
{
    return QRectF(centre - QPointF(HandleSize / 2, HandleSize / 2), QSizeF(HandleSize, HandleSize));
}
} // namespace

TAnnotationLayer::TAnnotationLayer(TImageScrollBox& viewer, QObject* parent) : QObject(parent), m_viewer(viewer)
{
    // The overlay is installed here and removed in the destructor only if it is still this layer,
    // so a later layer's installation is not undone.
    m_viewer.SetOverlay(this);
}

TAnnotationLayer::~TAnnotationLayer()
{
    if (m_viewer.Overlay() == this)
        m_viewer.SetOverlay(nullptr);
}

// ---- the marks

void TAnnotationLayer::SetMarks(const TAnnotationMarks& marks)
{
    m_marks = marks;
    // The selection is cleared because the old index may not exist in the new list.
    Select(NoMark);
    Changed();
}

void TAnnotationLayer::SetMark(int index, const TAnnotationMark& mark)
{
    // index must lie within the list.
    m_marks[index] = mark;
    Changed();
}

void TAnnotationLayer::Clear()
{
    SetMarks({});
}

void TAnnotationLayer::SetPage(int page)
{
    m_page = page;
    // The selection is cleared because the selected mark may belong to another page.
    Select(NoMark);
}

void TAnnotationLayer::SetOverlayVisible(bool visible)
{
    m_visible = visible;
    if (!visible)
        Select(NoMark);
    Repaint();
}

int TAnnotationLayer::AddMark(TAnnotationCommand command)
{
    if (!Annotating())
        return NoMark;
    const QPointF corner = m_viewer.VisibleImageRect().topLeft();
    // The new mark starts at the visible area's top-left in image pixels, rounded down: a corner
    // at (12.7, 30.2) gives (12, 30).
    TAnnotationMark mark = newMark(command, QPoint(int(std::floor(corner.x())), int(std::floor(corner.y()))));
    mark.Page = m_page;
    m_marks << mark;
    // The new mark is the last one, and it becomes the selection that is returned.
    Select(int(m_marks.size() - 1));
    Changed();
    return m_selected;
}

bool TAnnotationLayer::BurnIn()
{
    if (!Annotating())
        return false;
    const TDibGraphic& shown = m_viewer.Graphic();
    std::unique_ptr<TDibGraphic> burnt = shown.Clone(); // the page keeps its format and resolution
    // Only the current page's marks are burnt into the pixels.
    burnt->AssignImage(KelBurnMarks(shown.ToImage(), m_marks, m_page));
    burnt->SetResolution(shown.XDotsPerInch(), shown.YDotsPerInch());
    m_viewer.SetGraphic(std::move(burnt));
    // Deselecting before the removal keeps m_selected from naming a mark that no longer exists.
    Select(NoMark);
    // The burnt marks are now part of the picture, so they are dropped from the list; marks of
    // other pages stay.
    m_marks.removeIf([this](const TAnnotationMark& mark) { return mark.Page == m_page; });
    Changed();
    return true;
}

// Any drag ends: its mark may be gone or another one chosen.
void TAnnotationLayer::Select(int index)
{
    m_selected = index;
    m_dragging = false;
    Repaint();
}

void TAnnotationLayer::RemoveMark(int index)
{
    // The selection is cleared before the removal so that it never points past the shortened list.
    Select(NoMark);
    m_marks.removeAt(index);
    Changed();
}

void TAnnotationLayer::EditMark(int index)
{
    // The dialog edits a copy, so Cancel leaves the mark unchanged.
    TAnnotationMark edited = m_marks.at(index);
    TAnnotationsPropertyDialog dialog(edited, &m_viewer);
    if (KelDialogs().exec(dialog) == QDialog::Accepted)
        SetMark(index, edited);
}

void TAnnotationLayer::Changed()
{
    Repaint();
    Q_EMIT MarksChanged();
}

void TAnnotationLayer::Repaint()
{
    m_viewer.viewport()->update();
}

// ---- drawing

void TAnnotationLayer::PaintOverlay(QPainter& painter, const TViewGeometry& geometry)
{
    if (!MarksShown())
        return;
    KelDrawMarks(painter, m_marks, m_page, geometry.Scale(), geometry.Origin());
    painter.save();
    // A hidden mark shows its outline, so that it can still be found and shown again.
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const TAnnotationMark& mark : m_marks)
        if (!mark.Visible && mark.Page == m_page)
            painter.drawRect(geometry.ToViewport(QRectF(mark.Rect)));
    // The selected mark gets a dashed outline plus eight white handle squares, all in viewport
    // coordinates.
    if (m_selected != NoMark) {
        const QRectF outline = geometry.ToViewport(QRectF(m_marks.at(m_selected).Rect));
        painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        painter.drawRect(outline);
        painter.setPen(QPen(Qt::blue, 1));
        painter.setBrush(Qt::white);
        for (const auto& [centre, edges] : handles(outline))
            painter.drawRect(handleSquare(centre));
    }
    painter.restore();
}

// ---- the mouse and keys

bool TAnnotationLayer::Annotating() const
{
    // Adding marks and burning them in need the annotation mouse mode and a loaded image; showing
    // and clicking marks need only the image.
    return m_viewer.MouseMode() == mmAnnotation && !m_viewer.IsEmpty();
}

bool TAnnotationLayer::MarksShown() const
{
    return m_visible && !m_viewer.IsEmpty();
}

int TAnnotationLayer::MarkAt(QPointF imagePoint, double scale) const
{
    for (int i = int(m_marks.size()) - 1; i >= 0; --i) // the last drawn lies on top
        if (m_marks.at(i).Page == m_page && isHit(m_marks.at(i), imagePoint, scale))
            return i;
    return NoMark;
}

int TAnnotationLayer::HandleAt(QPointF viewportPoint, const TViewGeometry& geometry) const
{
    if (m_selected == NoMark)
        return NoEdge;
    const QRectF outline = geometry.ToViewport(QRectF(m_marks.at(m_selected).Rect));
    for (const auto& [centre, edges] : handles(outline))
        if (handleSquare(centre).adjusted(-1, -1, 1, 1).contains(viewportPoint))
            return edges;
    return NoEdge;
}

QRect TAnnotationLayer::DraggedRect(QPointF viewportPoint, const TViewGeometry& geometry) const
{
    // The viewport offset is divided by the scale and rounded: at scale 2, a 9-pixel drag is 4.5
    // image pixels, and qRound gives 5.
    const QPointF moved = (viewportPoint - m_dragFrom) / geometry.Scale();
    const int dx = qRound(moved.x()), dy = qRound(moved.y());
    // A drag that started off the handles moves the whole rectangle.
    if (m_dragEdges == NoEdge)
        return m_dragStart.translated(dx, dy);
    int left = m_dragStart.left(), top = m_dragStart.top();
    // Right and bottom are taken as left plus width and top plus height; only the edges flagged by
    // the handle then move.
    int right = left + m_dragStart.width(), bottom = top + m_dragStart.height();
    left += m_dragEdges & LeftEdge ? dx : 0;
    right += m_dragEdges & RightEdge ? dx : 0;
    top += m_dragEdges & TopEdge ? dy : 0;
    bottom += m_dragEdges & BottomEdge ? dy : 0;
    return KelRectFromEdges(left, top, right, bottom);
}

bool TAnnotationLayer::OverlayMousePress(QMouseEvent& event, const TViewGeometry& geometry)
{
    if (!MarksShown() || event.button() != Qt::LeftButton)
        return false;
    const QPointF at = event.position();
    const int edges = HandleAt(at, geometry);
    // Off the handles, the press selects the topmost mark under the cursor; on a handle, the
    // current selection stays and its edges are dragged.
    if (edges == NoEdge) {
        const int hit = MarkAt(geometry.ToImage(at), geometry.Scale());
        Select(hit);
        // A press on no mark clears the selection and is left for the viewer.
        if (hit == NoMark)
            return false; // the viewer keeps its own click
    }
    m_dragging = true;
    m_dragEdges = edges;
    m_dragFrom = at;
    // Every move is computed from this snapshot, so rounding never accumulates over a drag.
    m_dragStart = m_marks.at(m_selected).Rect;
    return true;
}

bool TAnnotationLayer::OverlayMouseMove(QMouseEvent& event, const TViewGeometry& geometry)
{
    if (!m_dragging)
        return false;
    // Moves only repaint; MarksChanged waits for the release.
    m_marks[m_selected].Rect = DraggedRect(event.position(), geometry);
    Repaint();
    return true;
}

bool TAnnotationLayer::OverlayMouseRelease(QMouseEvent& event, const TViewGeometry& geometry)
{
    if (!m_dragging || event.button() != Qt::LeftButton)
        return false;
    m_dragging = false;
    m_marks[m_selected].Rect = DraggedRect(event.position(), geometry);
    // A press and release without movement only repaints and reports no change.
    m_marks.at(m_selected).Rect != m_dragStart ? Changed() : Repaint();
    return true;
}

bool TAnnotationLayer::OverlayDoubleClick(QMouseEvent& event, const TViewGeometry& geometry)
{
    if (!MarksShown() || event.button() != Qt::LeftButton)
        return false;
    const int hit = MarkAt(geometry.ToImage(event.position()), geometry.Scale());
    if (hit == NoMark)
        return false;
    Select(hit);
    // A double click also selects the mark, so it stays outlined while its dialog is open.
    EditMark(hit);
    return true;
}

bool TAnnotationLayer::OverlayKeyPress(QKeyEvent& event)
{
    // Delete acts only while a mark is selected; other keys go back to the viewer.
    if (event.key() != Qt::Key_Delete || m_selected == NoMark)
        return false;
    RemoveMark(m_selected);
    return true;
}
