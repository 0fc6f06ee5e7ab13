/*
 * Shows one TDibGraphic in a scroll area with zoom, drag scrolling, rubber-band selection and an
 * optional annotation overlay. m_displayed owns the picture and is never null; ImageChanged
 * derives m_shown, a QImage Qt paints quickly, and everything else measures in m_shown's pixels.
 * TViewGeometry, rebuilt from zoom, viewport size and scroll position on each use, maps between
 * image and viewport points. Below 100 percent a single-shot timer builds m_smooth, a smoothly
 * scaled copy used only while its recorded zoom is current. Mouse events reach the overlay first
 * when in annotation mode, and the rubber band is kept in image coordinates so it survives zooming
 * and scrolling.
 */
#include "imaging/view/ImageScrollBoxU.h"

#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <cmath>

namespace {

// Delay after the last zoom change or unsmoothed paint before a smooth copy is built, so rapid
// zooming scales only once.
constexpr int SmoothDelayMs = 120;
// Pixels of Manhattan distance the mouse must travel with the button down before a press becomes a
// drag rather than a click.
constexpr int DragThreshold = 3;
constexpr double WheelZoomStep = 1.25;

// A true-colour page straight into the form Qt paints, in one pass (a scanned or photographed page
// is mostly this; going through a 24-bit copy first took twice as long).
QImage TrueColourPaintable(FIBITMAP* bitmap)
{
    // FreeImage stores rows bottom-up, so viewport row y reads bitmap row height-1-y: for a
    // 100-row page, row 0 comes from row 99.
    const int width = int(FreeImage_GetWidth(bitmap));
    const int height = int(FreeImage_GetHeight(bitmap));
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw EImagingError(QStringLiteral("Not enough memory to show the image"));
    for (int y = 0; y < height; ++y)
        FreeImage_ConvertLine24To32(image.scanLine(y), FreeImage_GetScanLine(bitmap, height - 1 - y), width);
    image.setDotsPerMeterX(int(FreeImage_GetDotsPerMeterX(bitmap)));
    image.setDotsPerMeterY(int(FreeImage_GetDotsPerMeterY(bitmap)));
    return image;
}

// The picture in a form Qt paints quickly at any scale.
QImage PaintableImage(const TDibGraphic& graphic)
{
    FIBITMAP* bitmap = graphic.Bitmap();
    // Only plain 24-bit FIT_BITMAP pages take the single-pass path; other layouts go through
    // ToImage and a conversion.
    if (bitmap && FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 24)
        return TrueColourPaintable(bitmap);
    // A null image is returned as it is, and paintEvent then draws no picture.
    const QImage image = graphic.ToImage();
    if (image.isNull())
        return image;
    // Only a palette tells greyness at a glance; asking a true-colour page would read every pixel.
    if (image.colorCount() > 0 && image.isGrayscale() && !image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    // Alpha is premultiplied because Qt draws that form without converting on every paint.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

TImageScrollBox::TImageScrollBox(QWidget* parent)
    : QAbstractScrollArea(parent), m_displayed(std::make_unique<TDibGraphic>())
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // Moves are reported only while a button is down, which is all the mouse handlers use.
    viewport()->setMouseTracking(false);
    m_smoothTimer.setSingleShot(true);
    m_smoothTimer.setInterval(SmoothDelayMs);
    connect(&m_smoothTimer, &QTimer::timeout, this, &TImageScrollBox::BuildSmoothCache);
    m_marchTimer.setInterval(150);
    connect(&m_marchTimer, &QTimer::timeout, this, [this] {
        // The offset steps through 0 to 7 each tick and is used as the dash offset, so the dashed
        // outline appears to march.
        m_marchOffset = (m_marchOffset + 1) % 8;
        viewport()->update();
    });
}

TImageScrollBox::~TImageScrollBox() = default;

// ---- the image

void TImageScrollBox::AssignGraphic(const TDibGraphic& image)
{
    // The viewer keeps its own copy, so the caller may change or free image afterwards.
    SetGraphic(image.Clone());
}

void TImageScrollBox::SetGraphic(std::unique_ptr<TDibGraphic> image)
{
    // An empty graphic stands in for null, so the rest of the class never checks m_displayed.
    m_displayed = image ? std::move(image) : std::make_unique<TDibGraphic>();
    // Any multi-page list belongs to the previous load; LoadAllFromFile sets its own after this
    // call for that reason.
    m_allImages.clear();
    ImageChanged();
}

void TImageScrollBox::Clear()
{
    SetGraphic(nullptr);
}

void TImageScrollBox::Report(int percent) const
{
    if (OnProgress)
        OnProgress(percent);
}

void TImageScrollBox::LoadFromFile(const QString& fileName, int index)
{
    Report(0);
    SetGraphic(TGraphicFormats::Instance().LoadFile(fileName, index));
    Report(100);
}

void TImageScrollBox::LoadAllFromFile(const QString& fileName)
{
    Report(0);
    auto images = TGraphicFormats::Instance().LoadAllFromFile(fileName);
    // The first page is cloned for display, so m_allImages keeps its own first page after the move
    // below.
    SetGraphic(images.empty() ? nullptr : images.front()->Clone());
    m_allImages = std::move(images);
    Report(100);
}

void TImageScrollBox::LoadFromBytes(const QByteArray& bytes, const TImageSource& source)
{
    Report(0);
    SetGraphic(TGraphicFormats::Instance().Load(bytes, source));
    Report(100);
}

void TImageScrollBox::SaveToStream(QIODevice& stream, const QString& extension)
{
    if (IsEmpty())
        throw EImagingError(QStringLiteral("There is no image to save"));
    auto writer = TGraphicFormats::Instance().CreateForExtension(extension);
    // Listeners to OnBeforeSave see the writer after it holds the page and before it writes, so
    // they can adjust it.
    writer->Assign(*m_displayed);
    Q_EMIT OnBeforeSave(*writer);
    writer->SaveToStream(stream);
}

void TImageScrollBox::ImageChanged()
{
    m_shown = PaintableImage(*m_displayed);
    // The old smooth copy and the selection describe the previous picture, so both are dropped.
    m_smooth = QImage();
    m_smoothPercent = 0;
    m_band = QRect();
    Relayout();
    viewport()->update();
}

// ---- clipboard

void TImageScrollBox::CopyToClipboard() const
{
    if (!IsEmpty())
        QGuiApplication::clipboard()->setImage(m_displayed->ToImage());
}

void TImageScrollBox::CopySelectionToClipboard() const
{
    // The band is clipped to the picture first: a band from (-5,-5) to (10,10) copies (0,0) to
    // (10,10), and a band wholly outside copies nothing.
    const QRect part = m_band.normalized().intersected(QRect(QPoint(0, 0), m_shown.size()));
    if (!part.isEmpty())
        QGuiApplication::clipboard()->setImage(m_displayed->ToImage().copy(part));
}

bool TImageScrollBox::ClipboardHasBitmap()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

bool TImageScrollBox::PasteFromClipboard()
{
    if (!ClipboardHasBitmap())
        return false;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return false;
    auto pasted = std::make_unique<TDibGraphic>();
    pasted->AssignImage(image);
    SetGraphic(std::move(pasted));
    // False when the clipboard image could not be turned into a non-empty page.
    return !IsEmpty();
}

// ---- zoom and layout

void TImageScrollBox::SetZoomMode(TZoomMode mode)
{
    m_zoom.Mode = mode;
    Relayout();
}

void TImageScrollBox::SetZoomPercent(double percent)
{
    // Relayout only when SetPercent reports a change.
    if (m_zoom.SetPercent(percent, IsEmpty()))
        Relayout();
}

void TImageScrollBox::SetMaxZoom(double percent)
{
    m_zoom.SetMaxZoom(percent);
    Relayout();
}

void TImageScrollBox::SetCentered(bool centered)
{
    m_isCentered = centered;
    viewport()->update();
}

void TImageScrollBox::Relayout()
{
    // Room for a scroll bar is reserved only when it appears as needed. Its extent is passed to
    // PercentFor so the zoom can fit the page beside bars that may appear.
    const auto barExtent = [this](Qt::ScrollBarPolicy policy) {
        return policy == Qt::ScrollBarAsNeeded ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    };
    const double before = m_zoom.Percent;
    m_zoom.Percent = m_zoom.PercentFor(m_shown.size(), maximumViewportSize(), barExtent(verticalScrollBarPolicy()),
                                   barExtent(horizontalScrollBarPolicy()));
    const QSize content = Geometry().ContentSize();
    const QSize room = viewport()->size();
    // The scroll range is the content's excess over the viewport, never negative. Content 1200
    // wide in an 800-wide viewport gives 0 to 400 with a page step of 800, and content smaller
    // than the viewport gives 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(20);
    // Only a real change of zoom restarts the smooth timer and emits OnZoomChange, so a resize at
    // fixed zoom stays quiet.
    if (!qFuzzyCompare(before, m_zoom.Percent)) {
        m_smoothTimer.start();
        Q_EMIT OnZoomChange();
    }
    viewport()->update();
}

TViewGeometry TImageScrollBox::Geometry() const
{
    return TViewGeometry(m_shown.size(), m_zoom.Percent, viewport()->size(),
                         QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), m_isCentered);
}

QRectF TImageScrollBox::VisibleImageRect() const
{
    return Geometry().VisibleImageRect(viewport()->size());
}

void TImageScrollBox::CenterOn(QPointF imagePoint)
{
    const TViewGeometry geometry = Geometry();
    const QPointF content = imagePoint * geometry.Scale();
    // Scroll values are content pixels, so the point is scaled and half the viewport is
    // subtracted. At a scale of 0.5, image point (1000,600) in an 800x600 viewport gives values
    // 100 and 0; setValue clamps them to the scroll range.
    horizontalScrollBar()->setValue(int(content.x() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(int(content.y() - viewport()->height() / 2.0));
}

void TImageScrollBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void TImageScrollBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

// ---- painting

void TImageScrollBox::BuildSmoothCache()
{
    // At 100 percent or more direct drawing is already sharp, so no copy is built.
    if (m_shown.isNull() || m_zoom.Percent >= 100)
        return;
    const QSize content = Geometry().ContentSize();
    m_smooth = m_shown.scaled(content, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The zoom the copy was made at; PaintImage ignores the copy once the zoom differs.
    m_smoothPercent = m_zoom.Percent;
    viewport()->update();
}

void TImageScrollBox::PaintImage(QPainter& painter, const TViewGeometry& geometry)
{
    const QRectF target(geometry.Origin(), QSizeF(geometry.ContentSize()));
    const QRectF visible = target.intersected(QRectF(viewport()->rect()));
    if (visible.isEmpty())
        return;
    // The cached copy is already at content size, so the visible part is copied one to one, offset
    // by the content's origin.
    if (!m_smooth.isNull() && qFuzzyCompare(m_smoothPercent, m_zoom.Percent)) {
        painter.drawImage(visible.topLeft(), m_smooth, visible.translated(-geometry.Origin()));
        return;
    }
    // Only the visible part is scaled, so large pages scroll and zoom without delay.
    const QRectF source(geometry.ToImage(visible.topLeft()), geometry.ToImage(visible.bottomRight()));
    painter.drawImage(visible, m_shown, source);
    // An unsmoothed paint below 100 percent asks for a smooth copy, unless one is already pending.
    if (m_zoom.Percent < 100 && !m_smoothTimer.isActive())
        m_smoothTimer.start();
}

void TImageScrollBox::PaintSelection(QPainter& painter, const TViewGeometry& geometry)
{
    if (m_band.isNull())
        return;
    const QRectF outline = geometry.ToViewport(QRectF(m_band.normalized())).normalized();
    QPen pen(Qt::black, 1, Qt::DashLine);
    pen.setDashOffset(AnimatedSelection ? m_marchOffset : 0);
    // A solid white line under the black dashes keeps the outline visible on both dark and light
    // pages.
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(outline);
    painter.setPen(pen);
    painter.drawRect(outline);
    if (!SelectionHandles)
        return;
    const QSizeF handle(6, 6);
    // Each handle is a 6x6 square centred on its corner by the offset of 3.
    for (const QPointF& corner : {outline.topLeft(), outline.topRight(), outline.bottomLeft(), outline.bottomRight()})
        painter.fillRect(QRectF(corner - QPointF(3, 3), handle), Qt::black);
}

void TImageScrollBox::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const TViewGeometry geometry = Geometry();
    // Overlay and selection are drawn after the image so they stay on top.
    if (!m_shown.isNull())
        PaintImage(painter, geometry);
    if (m_overlay)
        m_overlay->PaintOverlay(painter, geometry);
    PaintSelection(painter, geometry);
    painter.end();
    Q_EMIT OnRedraw();
}

// ---- mouse

void TImageScrollBox::SetMouseMode(TMouseMode mode)
{
    m_mouse = mode;
    // Outside drag mode centring is turned off.
    if (mode != mmDrag)
        m_isCentered = false;  // only a dragged image may be centred
    // Leaving the selecting modes drops any band, and SetRubberBand announces the empty band.
    if (mode != mmRubberband && mode != mmQuickSelect)
        SetRubberBand(QRect());
    // The marching timer runs only in rubber-band mode with animation on, so it costs nothing in
    // other modes.
    AnimatedSelection && mode == mmRubberband ? m_marchTimer.start() : m_marchTimer.stop();
    viewport()->update();
}

void TImageScrollBox::SetRubberBand(const QRect& imageRect)
{
    // An unchanged band neither repaints nor emits OnRubberbandChange, so repeated moves over the
    // same pixel stay quiet.
    if (m_band == imageRect)
        return;
    m_band = imageRect;
    viewport()->update();
    Q_EMIT OnRubberbandChange(m_band);
}

QRect TImageScrollBox::ImageRectBetween(QPoint from, QPoint to) const
{
    const TViewGeometry geometry = Geometry();
    const QRect whole(QPoint(0, 0), m_shown.size());
    const QPointF a = geometry.ToImage(from);
    const QPointF b = geometry.ToImage(to);
    // Both corners are floored to whole pixels, and QRect takes its bottom-right inclusive. Image
    // points (10.7,3.2) and (2.1,8.9) give (2,3) to (10,8), 9 by 6, clipped to the picture.
    return QRect(QPoint(int(std::floor(std::min(a.x(), b.x()))), int(std::floor(std::min(a.y(), b.y())))),
                 QPoint(int(std::floor(std::max(a.x(), b.x()))), int(std::floor(std::max(a.y(), b.y())))))
        .intersected(whole);
}

void TImageScrollBox::SetOverlay(TViewerOverlay* overlay)
{
    m_overlay = overlay;
    viewport()->update();
}

TViewerOverlay* TImageScrollBox::AnnotatingOverlay() const
{
    // The overlay receives input only in annotation mode, though it is painted in every mode.
    return m_mouse == mmAnnotation ? m_overlay : nullptr;
}

void TImageScrollBox::mousePressEvent(QMouseEvent* event)
{
    // An overlay that returns true has consumed the event and the viewer does nothing further with
    // it.
    if (TViewerOverlay* overlay = AnnotatingOverlay(); overlay && overlay->OverlayMousePress(*event, Geometry()))
        return;
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_pressed = true;
    m_moved = false;
    // Both press and last position start here: m_pressAt sizes the band and the threshold,
    // m_lastAt the next drag step.
    m_pressAt = m_lastAt = event->position().toPoint();
}

void TImageScrollBox::mouseMoveEvent(QMouseEvent* event)
{
    if (TViewerOverlay* overlay = AnnotatingOverlay(); overlay && overlay->OverlayMouseMove(*event, Geometry()))
        return;
    if (!m_pressed)
        return;
    const QPoint at = event->position().toPoint();
    // Once past the threshold the press stays a drag even if the mouse comes back to where it
    // started.
    m_moved |= (at - m_pressAt).manhattanLength() >= DragThreshold;
    if (!m_moved)
        return;
    switch (m_mouse) {
    case mmDrag:
        // Scrolling goes against the mouse motion, so the page follows the pointer: moving right
        // by 10 lowers the horizontal value by 10.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (at.x() - m_lastAt.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (at.y() - m_lastAt.y()));
        break;
    case mmQuickSelect:
    case mmRubberband:
        SetRubberBand(ImageRectBetween(m_pressAt, at));
        break;
    case mmAnnotation:
        break;
    }
    m_lastAt = at;
}

void TImageScrollBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (TViewerOverlay* overlay = AnnotatingOverlay(); overlay && overlay->OverlayMouseRelease(*event, Geometry()))
        return;
    if (!m_pressed || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_pressed = false;
    if (!m_moved) {
        // A click without movement clears any band in the selecting modes before OnClick is
        // emitted.
        if (m_mouse == mmRubberband || m_mouse == mmQuickSelect)
            SetRubberBand(QRect());
        Q_EMIT OnClick();
        return;
    }
    // A quick selection lasts only while the button is down: it is cleared on release, and a
    // non-empty band is announced through OnQuickSelect.
    if (m_mouse == mmQuickSelect) {
        const QRect selected = m_band;
        SetRubberBand(QRect());
        if (!selected.isEmpty())
            Q_EMIT OnQuickSelect(selected);
    }
}

void TImageScrollBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (TViewerOverlay* overlay = AnnotatingOverlay(); overlay && overlay->OverlayDoubleClick(*event, Geometry()))
        return;
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TImageScrollBox::keyPressEvent(QKeyEvent* event)
{
    if (TViewerOverlay* overlay = AnnotatingOverlay(); overlay && overlay->OverlayKeyPress(*event))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

void TImageScrollBox::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl, or with no picture, the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier) || IsEmpty())
        return QAbstractScrollArea::wheelEvent(event);
    // Zoom about the point under the mouse.
    const QPointF anchor = event->position();
    // The image point under the mouse is taken before zooming. After zooming it is scaled again
    // and the scroll bars are set so that it lands back under the cursor.
    const QPointF imagePoint = Geometry().ToImage(anchor);
    // Each notch up multiplies the zoom by 1.25 and each notch down divides it, so 100 becomes 125
    // or 80 before SetZoomPercent applies its limits.
    SetZoomPercent(event->angleDelta().y() > 0 ? m_zoom.Percent * WheelZoomStep : m_zoom.Percent / WheelZoomStep);
    const QPointF content = imagePoint * Geometry().Scale();
    horizontalScrollBar()->setValue(int(content.x() - anchor.x()));
    verticalScrollBar()->setValue(int(content.y() - anchor.y()));
    event->accept();
}
