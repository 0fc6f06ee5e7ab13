#pragma once
// The sliding notice: rises from the bottom of the screen, rests for a
// while, then slides away (or fades).  A new notice restarts the slide.
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QLabel;

// Where the notice is and where it goes; the window follows it step by step.
class TKelNoticeMotion {
public:
    enum class Phase { Hidden, Rising, Resting, Leaving };

    // Starts a new slide below the bottom of `area` (a window, or the
    // screen); the notice comes to rest at its bottom-left corner, above a
    // task bar at the bottom edge (`available` shorter than `area` there).
    void Start(const QRect& area, const QRect& available, const QSize& size);
    // One step: one pixel of movement while rising or leaving.
    void Step();
    void Leave() { m_phase = Phase::Leaving; }
    void Hide() { m_phase = Phase::Hidden; }

    Phase phase() const { return m_phase; }
    QPoint Position() const { return {m_left, m_top}; }
    int RestingTop() const { return m_restTop; }

private:
    Phase m_phase = Phase::Hidden;
    int m_left = 0;
    int m_top = 0;
    int m_restTop = 0;
    int m_belowScreen = 0;
};

class TFVyPopInform : public QWidget {
    Q_OBJECT
public:
    explicit TFVyPopInform(QWidget* parent = nullptr);

    // closeMode 0 fades out after `waitMs`, 1 slides down.  The notice
    // appears where the person looks: at the bottom of the active window
    // (the dialog when one is open), else of the screen.
    void ShowNotice(const QString& caption, const QString& text, int closeMode, int waitMs, int icon);
    // The area the notice comes to rest in, and what of it is free of task bars.
    static QRect NoticeArea(const QWidget* window, QRect* available);

    QLabel* Label_Win_Caption = nullptr;
    QLabel* Label_Win_Message = nullptr;
    QLabel* ImageICON = nullptr;
    QLabel* LabelClose = nullptr;
    QTimer Timer1;
    TKelNoticeMotion Motion;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step();
    void waited();
    void dismiss();

    QTimer m_steps;
    int m_closeMode = 1;
};
