#pragma once
// The image viewer widget.

#include "imaging/formats/DibGraphicU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/ProgressU.h"
#include "imaging/view/ViewGeometryU.h"
#include "imaging/view/ViewerOverlayU.h"

#include <QAbstractScrollArea>
#include <QTimer>
#include <memory>
#include <vector>

class QIODevice;

enum TMouseMode { mmDrag = 0, mmQuickSelect = 1, mmRubberband = 2, mmAnnotation = 3 };

// The image viewer: shows one image at a zoom, scrolls it, and lets the mouse drag
// it or select part of it.  Rectangles it reports are in image pixels.
class TImageScrollBox : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TImageScrollBox(QWidget* parent = nullptr);
    ~TImageScrollBox() override;

    // The displayed image; its class names the format it was read from.
    const TDibGraphic& Graphic() const { return *m_displayed; }
    bool IsEmpty() const { return m_displayed->IsEmpty(); }
    void AssignGraphic(const TDibGraphic& image);  // shows a copy, of the same class
    void SetGraphic(std::unique_ptr<TDibGraphic> image);
    void Clear();
    // Every image of the file when it was loaded whole; the first one is shown.
    const std::vector<std::unique_ptr<TDibGraphic>>& Images() const { return m_allImages; }

    void LoadFromFile(const QString& fileName, int index = 0);
    void LoadAllFromFile(const QString& fileName);
    void LoadFromBytes(const QByteArray& bytes, const TImageSource& source);  // a file from outside: see TGraphicFormats::Load
    // Writes the displayed image in the format the extension names; OnBeforeSave sees the writer first.
    void SaveToStream(QIODevice& stream, const QString& extension);

    void CopyToClipboard() const;
    void CopySelectionToClipboard() const;
    static bool ClipboardHasBitmap();
    bool PasteFromClipboard();  // the clipboard bitmap as a new plain image; false when there is none

    TZoomMode ZoomMode() const { return m_zoom.Mode; }
    void SetZoomMode(TZoomMode mode);
    double ZoomPercent() const { return m_zoom.Percent; }
    void SetZoomPercent(double percent);
    double MaxZoom() const { return m_zoom.MaxZoom(); }
    void SetMaxZoom(double percent);
    bool Centered() const { return m_isCentered; }
    void SetCentered(bool centered);

    TMouseMode MouseMode() const { return m_mouse; }
    void SetMouseMode(TMouseMode mode);
    QRect RubberBand() const { return m_band; }
    void SetRubberBand(const QRect& imageRect);
    bool AnimatedSelection = false;  // the selection outline moves
    bool SelectionHandles = false;   // the selection shows its corner handles

    TProgressEvent OnProgress;

    // Where things are, for the overview and for tests.
    TViewGeometry Geometry() const;
    QRectF VisibleImageRect() const;
    void CenterOn(QPointF imagePoint);
    const QImage& DisplayImage() const { return m_shown; }

    // A layer painted over the picture that takes the mouse and keys in annotation mode (not owned;
    // nullptr removes it).
    void SetOverlay(TViewerOverlay* overlay);
    TViewerOverlay* Overlay() const { return m_overlay; }

Q_SIGNALS:
    void OnZoomChange();
    void OnBeforeSave(TDibGraphic& writer);
    void OnRedraw();
    void OnQuickSelect(const QRect& imageRect);
    void OnRubberbandChange(const QRect& imageRect);
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ImageChanged();
    void Relayout();
    void Report(int percent) const;
    void PaintImage(QPainter& painter, const TViewGeometry& geometry);
    void PaintSelection(QPainter& painter, const TViewGeometry& geometry);
    void BuildSmoothCache();
    QRect ImageRectBetween(QPoint from, QPoint to) const;
    TViewerOverlay* AnnotatingOverlay() const; // the overlay while it takes the input, else nullptr

    std::unique_ptr<TDibGraphic> m_displayed;
    std::vector<std::unique_ptr<TDibGraphic>> m_allImages;
    QImage m_shown;            // the image as painted at 100 %
    QImage m_smooth;           // the image smoothly reduced to the current zoom
    double m_smoothPercent = 0;
    QTimer m_smoothTimer;      // reduces smoothly once zooming pauses
    QTimer m_marchTimer;       // moves the selection outline
    int m_marchOffset = 0;

    TZoomRules m_zoom;
    bool m_isCentered = false;
    TMouseMode m_mouse = mmDrag;
    QRect m_band;
    bool m_pressed = false;
    bool m_moved = false;
    QPoint m_pressAt;
    QPoint m_lastAt;
    TViewerOverlay* m_overlay = nullptr;
};
