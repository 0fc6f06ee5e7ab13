#pragma once
// The status bar's pane of text recognition: how many pages are left ("التعرف على النصوص: n صفحة متبقية")
// and the command that pauses the workers and resumes them.
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;
class TOcrWorkerPool;

class TOcrStatusPane : public QWidget {
    Q_OBJECT
public:
    TOcrStatusPane(TOcrWorkerPool& pool, QWidget* parent = nullptr);

    // The pane's text for a count of pages left.
    static QString RemainingText(int pages);
    static const QString PauseCaption;
    static const QString ResumeCaption;

    QLabel* Remaining = nullptr;
    QToolButton* Pause = nullptr;

    // Reads the workers' last count (they count on their own connections: the window never waits).
    void Refresh();

private:
    TOcrWorkerPool& m_pool;
    QTimer* m_timer = nullptr;
};
