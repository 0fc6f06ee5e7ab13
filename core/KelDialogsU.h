#pragma once
// Every modal question, message, file, font and colour dialog of the program
// goes through one dialog service.  The default shows Qt's dialogs; tests
// install a scripted stand-in so that nothing ever waits for a person.
#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

class TKelDialogs {
public:
    enum class Kind { Information, Warning, Critical, Question };

    virtual ~TKelDialogs() = default;

    // Runs one of the program's own dialogs modally; its result code.
    virtual int exec(QDialog& dialog) = 0;
    virtual QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // Empty when the person cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) = 0;
    virtual std::optional<QFont> font(QWidget* parent, const QFont& initial, const QString& caption) = 0;
    virtual std::optional<QColor> color(QWidget* parent, const QColor& initial, const QString& caption) = 0;
};

// A message box's buttons in the program's own words ("موافق", "نعم", "لا", "إلغاء"), without icons.
void KelCaptionMessageButtons(QMessageBox& box);

// Qt's own dialogs.
class TKelQtDialogs : public TKelDialogs {
public:
    int exec(QDialog& dialog) override;
    QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    std::optional<QFont> font(QWidget* parent, const QFont& initial, const QString& caption) override;
    std::optional<QColor> color(QWidget* parent, const QColor& initial, const QString& caption) override;
};

// The service in use: the one installed last, or Qt's dialogs.  Every call
// through it counts the time the person spends in the dialog.
TKelDialogs& KelDialogs();
// Installs `dialogs` (not owned); nullptr goes back to Qt's dialogs.
// Returns the service that was installed before.
TKelDialogs* KelSetDialogs(TKelDialogs* dialogs);

// The clock commands are timed with, in milliseconds; tests may put their
// own in place of the monotonic clock (nullptr brings it back).
qint64 KelCommandClock();
void KelSetCommandClock(std::function<qint64()> clock);
// Milliseconds spent in dialogs of the dialog service so far: a command's
// own time leaves out the time its person spent answering them.
qint64 KelTimeInDialogs();
