/*
 * Every dialog call goes through one timing wrapper that forwards it to the service installed at
 * that moment, or to a static TKelQtDialogs when none is installed. The wrapper adds the time
 * spent to a running total, so a command's own time can leave out the time a person spent
 * answering. A depth counter keeps nested dialogs from being counted twice. The command clock is
 * monotonic unless a test installs its own.
 */
#include "core/KelDialogsU.h"

#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>

namespace {
// Not owned; nullptr means Qt's own dialogs are used.
TKelDialogs* g_installed = nullptr;

QMessageBox::Icon iconOf(TKelDialogs::Kind kind)
{
    switch (kind) {
    case TKelDialogs::Kind::Information:
        return QMessageBox::Information;
    case TKelDialogs::Kind::Warning:
        return QMessageBox::Warning;
    case TKelDialogs::Kind::Critical:
        return QMessageBox::Critical;
    case TKelDialogs::Kind::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the four kinds.
    return QMessageBox::NoIcon;
}
} // namespace

void KelCaptionMessageButtons(QMessageBox& box)
{
    static const std::pair<QMessageBox::StandardButton, const char*> captions[] {
        {QMessageBox::Ok, "موافق"}, {QMessageBox::Yes, "نعم"}, {QMessageBox::No, "لا"}, {QMessageBox::Cancel, "إلغاء"}};
    // Only buttons the box actually has are recaptioned; any other standard button keeps Qt's own
    // text.
    for (const auto& [which, caption] : captions) {
        if (QAbstractButton* button = box.button(which)) {
            button->setText(QString::fromUtf8(caption));
            button->setIcon(QIcon()); // the style's icons overlap Arabic captions in right-to-left buttons
        }
    }
}

int TKelQtDialogs::exec(QDialog& dialog)
{
    return dialog.exec();
}

QMessageBox::StandardButton TKelQtDialogs::message(QWidget* parent, Kind kind, const QString& caption, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    // Buttons are recaptioned before the box is shown, and a default button is set only when the
    // caller names one.
    QMessageBox box(iconOf(kind), caption, text, buttons, parent);
    KelCaptionMessageButtons(box);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec returns the standard button that was clicked, so the cast turns it back into the enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString TKelQtDialogs::openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QStringList TKelQtDialogs::openFileNames(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString TKelQtDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString TKelQtDialogs::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

std::optional<QFont> TKelQtDialogs::font(QWidget* parent, const QFont& initial, const QString& caption)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent, caption);
    // A cancelled font dialog clears `ok`, and that becomes nullopt.
    return ok ? std::optional<QFont>(chosen) : std::nullopt;
}

std::optional<QColor> TKelQtDialogs::color(QWidget* parent, const QColor& initial, const QString& caption)
{
    const QColor chosen = QColorDialog::getColor(initial, parent, caption);
    // A cancelled colour dialog returns an invalid colour, and that becomes nullopt.
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

namespace {
// Empty means the monotonic clock is used.
std::function<qint64()> g_clock;
qint64 g_timeInDialogs = 0;
// How deeply dialogs are nested right now; only the outermost one adds its time.
int g_openDialogs = 0;

// Adds the time between its making and its end to the time in dialogs; a
// dialog opened from another lies within that one's time and adds nothing.
class TDialogTime {
public:
    TDialogTime() : m_start(KelCommandClock()) { ++g_openDialogs; }
    ~TDialogTime()
    {
        // Example: an outer dialog opens at 100 ms and an inner one runs from 150 to 170. The
        // depth goes 1, 2, 1, 0, and only the outer one's end, at 300, adds 200 ms.
        if (--g_openDialogs == 0)
            g_timeInDialogs += KelCommandClock() - m_start;
    }

private:
    qint64 m_start;
};

TKelDialogs& installed()
{
    // The static is created on first use. The lookup happens on every call, so a later
    // KelSetDialogs applies from the next dialog on.
    static TKelQtDialogs qtDialogs;
    return g_installed ? *g_installed : qtDialogs;
}

// Forwards every dialog to the service installed and counts its time.
class TKelTimedDialogs : public TKelDialogs {
public:
    int exec(QDialog& dialog) override
    {
        const TDialogTime time;
        return installed().exec(dialog);
    }
    QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        const TDialogTime time;
        return installed().message(parent, kind, caption, text, buttons, defaultButton);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        const TDialogTime time;
        return installed().openFileName(parent, caption, folder, filter);
    }
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        const TDialogTime time;
        return installed().openFileNames(parent, caption, folder, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        const TDialogTime time;
        return installed().saveFileName(parent, caption, folder, filter);
    }
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override
    {
        const TDialogTime time;
        return installed().existingFolder(parent, caption, folder);
    }
    std::optional<QFont> font(QWidget* parent, const QFont& initial, const QString& caption) override
    {
        const TDialogTime time;
        return installed().font(parent, initial, caption);
    }
    std::optional<QColor> color(QWidget* parent, const QColor& initial, const QString& caption) override
    {
        const TDialogTime time;
        return installed().color(parent, initial, caption);
    }
};
} // namespace

TKelDialogs& KelDialogs()
{
    // Callers always get the timing wrapper and never the installed service itself, so time is
    // counted whatever service is installed.
    static TKelTimedDialogs timed;
    return timed;
}

qint64 KelCommandClock()
{
    static QElapsedTimer monotonic;
    // While a test clock is set, the monotonic timer is never started.
    if (g_clock)
        return g_clock();
    // The timer starts lazily, so the first reading is about 0 and later readings count from that
    // moment.
    if (!monotonic.isValid())
        monotonic.start();
    return monotonic.elapsed();
}

void KelSetCommandClock(std::function<qint64()> clock)
{
    g_clock = std::move(clock);
}

qint64 KelTimeInDialogs()
{
    return g_timeInDialogs;
}

TKelDialogs* KelSetDialogs(TKelDialogs* dialogs)
{
    // The previous service is handed back so that a caller can restore it.
    TKelDialogs* previous = g_installed;
    g_installed = dialogs;
    return previous;
}
