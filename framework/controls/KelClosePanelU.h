#pragma once
// A panel with a grabber strip and a close button: a press on the strip
// fires OnCaptionClick (and drags the window when Moveable); a press and
// release on the close button fires OnClose and hides the panel.
#include <QFrame>
#include <QIcon>

enum class TSMGrabberPlace { gpTop, gpLeft, gpBottom, gpRight };

// Where a left press at `point` lands on a panel of `size`.
enum class TKelStripHit { None, Strip, CloseButton };
TKelStripHit KelStripHitAt(const QPoint& point, const QSize& size, TSMGrabberPlace place);

class TKelClosePanel : public QFrame {
    Q_OBJECT
public:
    explicit TKelClosePanel(QWidget* parent = nullptr);

    int GrabberSize = 12;
    TSMGrabberPlace GrabberPlace() const { return m_place; }
    void setGrabberPlace(TSMGrabberPlace place);
    bool Moveable = false;
    QIcon Icon;

Q_SIGNALS:
    void OnCaptionClick();
    void OnClose();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool horizontalStrip() const { return m_place == TSMGrabberPlace::gpTop || m_place == TSMGrabberPlace::gpBottom; }

    TSMGrabberPlace m_place = TSMGrabberPlace::gpTop;
    bool m_closePressed = false;
    QPoint m_dragFrom;
    bool m_dragging = false;
};
