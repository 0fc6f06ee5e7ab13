#pragma once
// For start-up benchmarks: once the first dialog has been painted, say so on
// standard output and end the process at once (the parent times up to the
// line; the teardown is not start-up).
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

class TKelFirstPaint : public QObject {
public:
    static constexpr const char* Line = "painted";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && qobject_cast<QDialog*>(widget->window()) && !m_seen) {
            m_seen = true;
            // Runs once the whole paint, children included, is done.
            QTimer::singleShot(0, [] {
                std::printf("%s\n", Line);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};
