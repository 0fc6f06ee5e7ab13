#pragma once
// The dialog service tests install: it records every dialog asked for and
// answers from a script, so no test ever waits on a real modal dialog.
// Installed while it lives; the previous service comes back afterwards.
#include "core/KelDialogsU.h"

#include <QDialog>
#include <QList>

#include <functional>

class TKelScriptedDialogs : public TKelDialogs {
public:
    // One dialog asked for: "dialog" (the program's own; `text` is its class
    // name), "message", "open", "openMany", "save", "folder" (`text` is the
    // folder the dialog starts in), "font", "color".
    struct Shown {
        QString kind;
        QString caption;
        QString text;
    };
    using DialogScript = std::function<int(QDialog&)>;

    TKelScriptedDialogs();
    ~TKelScriptedDialogs() override;

    QList<Shown> shown;

    // Answers, taken in order.  Without one, the program's dialogs are
    // rejected, messages get their default button (or the first one), file,
    // folder, font and colour dialogs are cancelled.
    void answerDialog(DialogScript script) { m_dialogs.append(std::move(script)); }
    void answerMessage(QMessageBox::StandardButton button) { m_buttons.append(button); }
    void answerFile(const QString& path) { m_files.append(path); }
    // The font and colour dialogs' next answers (without one they are cancelled).
    void answerFont(const QFont& font) { m_fonts.append(font); }
    void answerColor(const QColor& color) { m_colors.append(color); }
    int unusedAnswers() const
    {
        return int(m_dialogs.size() + m_buttons.size() + m_files.size() + m_fonts.size() + m_colors.size());
    }
    // The texts of the messages shown, in order.
    QStringList messageTexts() const;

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

private:
    QString nextFile(const QString& kind, const QString& caption, const QString& folder);

    TKelDialogs* m_previous;
    QList<DialogScript> m_dialogs;
    QList<QMessageBox::StandardButton> m_buttons;
    QStringList m_files;
    QList<QFont> m_fonts;
    QList<QColor> m_colors;
};
