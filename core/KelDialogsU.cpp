#include "core/KelDialogsU.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace {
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
    return QMessageBox::NoIcon;
}
} // namespace

int TKelQtDialogs::exec(QDialog& dialog)
{
    return dialog.exec();
}

QMessageBox::StandardButton TKelQtDialogs::message(QWidget* parent, Kind kind, const QString& caption, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(iconOf(kind), caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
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
    return ok ? std::optional<QFont>(chosen) : std::nullopt;
}

std::optional<QColor> TKelQtDialogs::color(QWidget* parent, const QColor& initial, const QString& caption)
{
    const QColor chosen = QColorDialog::getColor(initial, parent, caption);
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

TKelDialogs& KelDialogs()
{
    static TKelQtDialogs qtDialogs;
    return g_installed ? *g_installed : qtDialogs;
}

TKelDialogs* KelSetDialogs(TKelDialogs* dialogs)
{
    TKelDialogs* previous = g_installed;
    g_installed = dialogs;
    return previous;
}
