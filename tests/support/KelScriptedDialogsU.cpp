/*
 * Dialog service for tests that records every dialog asked for and answers it from queued scripts
 * or values. Construction installs it and keeps the previous service; destruction puts that one
 * back. Every request appends a Shown entry and then takes the next queued answer of its kind.
 * When no answer is queued, a default is used: rejected, default or first button, empty path, or
 * no font or colour.
 */
#include "KelScriptedDialogsU.h"

// KelSetDialogs returns the service it replaces, which is kept to be restored later.
TKelScriptedDialogs::TKelScriptedDialogs() : m_previous(KelSetDialogs(this)) {}

TKelScriptedDialogs::~TKelScriptedDialogs()
{
    KelSetDialogs(m_previous);
}

QStringList TKelScriptedDialogs::messageTexts() const
{
    QStringList texts;
    for (const Shown& one : shown) {
        if (one.kind == QLatin1String("message"))
            texts << one.text;
    }
    return texts;
}

int TKelScriptedDialogs::exec(QDialog& dialog)
{
    shown.append({QStringLiteral("dialog"), dialog.windowTitle(), QString::fromLatin1(dialog.metaObject()->className())});
    // With no script queued, the dialog is rejected without being touched.
    if (m_dialogs.isEmpty())
        return QDialog::Rejected;
    // The script fills the dialog and presses its buttons; a dialog that
    // closed itself reports its own result.
    dialog.setResult(-1);
    const int answer = m_dialogs.takeFirst()(dialog);
    return dialog.result() == -1 ? answer : dialog.result();
}

QMessageBox::StandardButton TKelScriptedDialogs::message(QWidget*, Kind, const QString& caption, const QString& text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton)
{
    shown.append({QStringLiteral("message"), caption, text});
    // A queued button comes first, then the caller's default, then the set button with the lowest
    // flag value; for Yes|No with no default, that gives Yes.
    if (!m_buttons.isEmpty())
        return m_buttons.takeFirst();
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    }
    return QMessageBox::NoButton;
}

QString TKelScriptedDialogs::nextFile(const QString& kind, const QString& caption, const QString& folder)
{
    shown.append({kind, caption, folder});
    // An empty string stands for a cancelled file or folder dialog.
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString TKelScriptedDialogs::openFileName(QWidget*, const QString& caption, const QString& folder, const QString&)
{
    return nextFile(QStringLiteral("open"), caption, folder);
}

QStringList TKelScriptedDialogs::openFileNames(QWidget*, const QString& caption, const QString& folder, const QString&)
{
    const QString files = nextFile(QStringLiteral("openMany"), caption, folder);
    // One queued answer holds several paths separated by newlines; an empty answer gives an empty
    // list.
    return files.isEmpty() ? QStringList() : files.split(QLatin1Char('\n'));
}

QString TKelScriptedDialogs::saveFileName(QWidget*, const QString& caption, const QString& folder, const QString&)
{
    return nextFile(QStringLiteral("save"), caption, folder);
}

QString TKelScriptedDialogs::existingFolder(QWidget*, const QString& caption, const QString& folder)
{
    return nextFile(QStringLiteral("folder"), caption, folder);
}

std::optional<QFont> TKelScriptedDialogs::font(QWidget*, const QFont&, const QString& caption)
{
    shown.append({QStringLiteral("font"), caption, QString()});
    // No queued font means the dialog counts as cancelled; the colour dialog behaves the same.
    if (m_fonts.isEmpty())
        return std::nullopt;
    return m_fonts.takeFirst();
}

std::optional<QColor> TKelScriptedDialogs::color(QWidget*, const QColor&, const QString& caption)
{
    shown.append({QStringLiteral("color"), caption, QString()});
    if (m_colors.isEmpty())
        return std::nullopt;
    return m_colors.takeFirst();
}
