/*
 * Records each message in Entries and sends it to the outputs whose Switches bits are set: the
 * status panes, a popup or message box through the attached view, a mirror list model and an error
 * file. ShowInfo and ShowError force one output on and the other off only for their own call.
 * Panes and the mirror are attached afterwards, and every output checks its pointer before using
 * it. Settings go through the per-user store under RegRoot.
 */
#include "core/VyLogU.h"

#include "core/KelDialogsU.h"
#include "core/KelSettingsU.h"
#include "db/KelPrivateFilesU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QStandardPaths>
#include <QStringListModel>

namespace {
TKelDialogs::Kind dialogKindOf(int type)
{
    switch (type) {
    case 1:
        return TKelDialogs::Kind::Information;
    case 2:
        return TKelDialogs::Kind::Warning;
    case 3:
        return TKelDialogs::Kind::Question;
    default:
        return TKelDialogs::Kind::Critical;
    }
}
} // namespace

TKelLog::TKelLog()
{
    ErrorFile = ErrorFileFor(QCoreApplication::applicationFilePath(),
                             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString TKelLog::TypeCaption(int type)
{
    static const QString captions[] = {QStringLiteral("خطأ"), QStringLiteral("إعلام"), QStringLiteral("تنبيه"),
                                       QStringLiteral("سؤال")};
    // A type outside 0–3 gets an empty caption.
    return type >= 0 && type <= 3 ? captions[type] : QString();
}

QString TKelLog::FormatLine(const QString& text, const QString& caption, const QDateTime& time, const QString& period,
                            const QString& action)
{
    // Weekday and month names are the user's own, whatever the process-wide
    // number format says.
    const QLocale locale = QLocale::system();
    // The line reads: caption, ": ", the local weekday, day, month name, year and "HH:mm", then
    // the action when given, "..." and the text, then the period when given.
    QString line = caption + QStringLiteral(": ") + locale.toString(time, QStringLiteral("dddd, dd MMMM yyyy - HH:mm"));
    if (!action.isEmpty())
        line += QStringLiteral("   الأمر:") + action;
    line += QStringLiteral("...") + text;
    if (!period.isEmpty())
        line += QStringLiteral("... زمن التنفيذ:") + period;
    return line;
}

QString TKelLog::ErrorFileFor(const QString& programPath, const QString& fallbackFolder)
{
    const QFileInfo program(programPath);
    const QString name = program.completeBaseName() + QStringLiteral("Errors.log");
    const QFileInfo folder(program.absolutePath());
    // The log is kept beside the program when that folder is writable. Otherwise it goes to the
    // fallback folder, which is made private first.
    if (folder.isDir() && folder.isWritable())
        return program.absoluteDir().filePath(name);
    KelMakePrivateFolder(fallbackFolder);
    return QDir(fallbackFolder).filePath(name);
}

void TKelLog::AddMessage(const QString& text, const QString& caption, const QDateTime& time, int type,
                         const QString& period, const QString& action)
{
    // The entry is stored cut to 2000, 2000 and 100 characters, while LastMessage keeps the full
    // text.
    Entries.append({type, text.left(2000), action.left(2000), time, period.left(100)});
    LastMessage = text;
    if (m_timePane)
        m_timePane->setText(period.isEmpty() ? QString() : QStringLiteral("%1 ثانية").arg(period));
    if ((Switches & StatusBarOut) && m_messagePane)
        m_messagePane->setText(text);
    if ((Switches & PopupOut) && m_view)
        m_view->ShowNotice(caption, text, 1, type == 0 ? std::max(PopupTime, ErrorPopupTime) : PopupTime, type);
    if (Switches & MessageBoxOut)
        showMessageBox(caption, text, type);
    // MirrorLine tests MirrorOut itself.
    MirrorLine(text, caption, time, period, action);
    if (Switches & ErrorFileOut)
        appendToErrorFile(FormatLine(text, caption, time, period, action));
}

void TKelLog::LogMessage(int type, const QString& text, const QDateTime& time, const QString& period,
                         const QString& action)
{
    AddMessage(text, TypeCaption(type), time, type, period, action);
}

template <typename Show>
void TKelLog::withSwitches(int on, int off, Show show)
{
    const int saved = Switches;
    // Forced outputs win over suppressed ones only where they differ. The saved value is restored
    // both on a normal return and when show throws, so a failing dialog cannot leave the switches
    // altered.
    Switches = (Switches | on) & ~off;
    try {
        show();
    } catch (...) {
        Switches = saved;
        throw;
    }
    Switches = saved;
}

void TKelLog::ShowInfo(const QString& text, const QString& caption)
{
    withSwitches(PopupOut, MessageBoxOut,
                 [&] { AddMessage(text, caption, QDateTime::currentDateTime(), 1, QString(), QString()); });
}

void TKelLog::ShowError(const QString& text, const QString& caption)
{
    withSwitches(MessageBoxOut, PopupOut,
                 [&] { AddMessage(text, caption, QDateTime::currentDateTime(), 0, QString(), QString()); });
}

void TKelLog::HandleError(const QString& message)
{
    // Unlike ShowError, this uses the switches as they stand.
    AddMessage(message, TypeCaption(0), QDateTime::currentDateTime(), 0, QString(), QString());
}

void TKelLog::RecordError(const QString& text)
{
    // The text goes only to the file: it is not added to Entries and is shown nowhere.
    if (Switches & ErrorFileOut)
        appendToErrorFile(FormatLine(text, TypeCaption(0), QDateTime::currentDateTime(), QString(), QString()));
}

void TKelLog::ClearStatus()
{
    // Painted now rather than when the event loop next turns: a command
    // follows at once, and running the loop here would let a click queued
    // meanwhile start a second command inside it.
    if (m_timePane) {
        m_timePane->clear();
        m_timePane->repaint();
    }
    if ((Switches & StatusBarOut) && m_messagePane) {
        m_messagePane->clear();
        m_messagePane->repaint();
    }
}

void TKelLog::AttachPanes(QLabel* messagePane, QLabel* timePane)
{
    m_messagePane = messagePane;
    m_timePane = timePane;
}

void TKelLog::AttachMirror(QStringListModel* mirror)
{
    m_mirror = mirror;
    // Attaching also switches mirroring on, and detaching switches it off.
    Switches |= MirrorOut;
}

void TKelLog::DetachMirror()
{
    m_mirror = nullptr;
    Switches &= ~MirrorOut;
}

void TKelLog::ClearMirror()
{
    if ((Switches & MirrorOut) && m_mirror)
        m_mirror->setStringList({});
}

void TKelLog::MirrorLine(const QString& text, const QString& caption, const QDateTime& time, const QString& period,
                         const QString& action)
{
    if (!(Switches & MirrorOut) || !m_mirror)
        return;
    const int row = m_mirror->rowCount();
    // Each line is appended as a new last row.
    m_mirror->insertRows(row, 1);
    m_mirror->setData(m_mirror->index(row), FormatLine(text, caption, time, period, action));
}

void TKelLog::showMessageBox(const QString& caption, const QString& text, int type)
{
    // The attached view is preferred; without one, a standalone dialog with no parent is used.
    if (m_view)
        m_view->ShowMessageBox(caption, text, type);
    else
        KelDialogs().message(nullptr, dialogKindOf(type), caption, text);
}

void TKelLog::appendToErrorFile(const QString& line)
{
    // Opened, written and closed per line so that nothing is lost when the
    // program ends abruptly.
    QFile file(ErrorFile);
    // If the file cannot be opened, the line is dropped without a report. A newly created file
    // gets owner-only permissions.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFile::ReadOwner | QFile::WriteOwner))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // also one an earlier version made
    file.write(line.toUtf8());
    file.write("\n");
}

void TKelLog::WriteSetting(const QString& name, const QString& value)
{
    KelWriteUserSetting(RegRoot, name, value);
}

QString TKelLog::ReadSetting(const QString& name) const
{
    // A missing setting reads as an empty string.
    return KelUserSettings(RegRoot)->value(name).toString();
}
