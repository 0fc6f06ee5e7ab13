#pragma once
// A window kept disabled while a scan runs, and enabled again on every way out.

#include <QPointer>
#include <QWidget>

// Keeps a window disabled while it lives, and enabled again on every way out.
class TDisabledWindow {
public:
    explicit TDisabledWindow(QObject* context) : m_window(qobject_cast<QWidget*>(context))
    {
        if (m_window)
            m_window->setEnabled(false);
    }
    ~TDisabledWindow()
    {
        if (m_window)
            m_window->setEnabled(true);
    }
    TDisabledWindow(const TDisabledWindow&) = delete;
    TDisabledWindow& operator=(const TDisabledWindow&) = delete;

private:
    QPointer<QWidget> m_window;
};
