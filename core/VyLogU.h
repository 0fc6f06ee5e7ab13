#pragma once
// The activity log: every message of an action, every error and every login
// refusal passes through here.  Switches decide where a message goes: the
// main window's status panes, the sliding notice, the modal message box, the
// error file and a screen's mirror list.  It also keeps per-user settings.
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QStringListModel;

// The message box and the notice are framework windows; the framework
// implements this and the application installs it at start-up.
class TKelLogView {
public:
    virtual ~TKelLogView() = default;
    virtual void ShowMessageBox(const QString& caption, const QString& text, int icon) = 0;
    // closeMode 0 fades out, 1 slides away, after waitMs.
    virtual void ShowNotice(const QString& caption, const QString& text, int closeMode, int waitMs, int icon) = 0;
};

struct TKelLogEntry {
    int LogTyp = 0;
    QString Msg;
    QString ActionName;
    QDateTime start;
    QString Period;
};

class TKelLog {
public:
    enum Switch { MessageBoxOut = 1, PopupOut = 2, ErrorFileOut = 4, StatusBarOut = 32, MirrorOut = 64 };
    static constexpr int DefaultSwitches = StatusBarOut | ErrorFileOut | PopupOut;

    TKelLog();

    QList<TKelLogEntry> Entries;
    int Switches = DefaultSwitches;
    QString LastMessage;
    int PopupTime = 2000;
    // Errors stay longer (or until clicked): they are read, not glanced at.
    int ErrorPopupTime = 8000;
    QString RegRoot;
    QString ErrorFile;

    // The caption of a message type: 0 error, 1 information, 2 warning, 3 question.
    static QString TypeCaption(int type);
    // The line the error file and the mirror list receive.
    static QString FormatLine(const QString& text, const QString& caption, const QDateTime& time, const QString& period,
                              const QString& action);
    // "<program>Errors.log" beside the program when its folder is writable,
    // otherwise in `fallbackFolder`.
    static QString ErrorFileFor(const QString& programPath, const QString& fallbackFolder);

    void AddMessage(const QString& text, const QString& caption, const QDateTime& time, int type, const QString& period,
                    const QString& action);
    void LogMessage(int type, const QString& text, const QDateTime& time, const QString& period, const QString& action);
    void ShowInfo(const QString& text, const QString& caption);
    void ShowError(const QString& text, const QString& caption);
    // The global error handler: an error nobody caught.
    void HandleError(const QString& message);
    // Keeps a technical text in the error file only (with the error switch
    // on); the person is told in words of their own.
    void RecordError(const QString& text);

    // Empties the status panes and paints them at once.
    void ClearStatus();
    void AttachPanes(QLabel* messagePane, QLabel* timePane);
    void AttachMirror(QStringListModel* mirror);
    void DetachMirror();
    void ClearMirror();
    void MirrorLine(const QString& text, const QString& caption, const QDateTime& time, const QString& period,
                    const QString& action);

    void SetView(TKelLogView* view) { m_view = view; }
    TKelLogView* View() const { return m_view; }

    void WriteSetting(const QString& name, const QString& value);
    QString ReadSetting(const QString& name) const;

private:
    void showMessageBox(const QString& caption, const QString& text, int type);
    void appendToErrorFile(const QString& line);
    // Runs `show` with the switches changed, restoring them afterwards.
    template <typename Show>
    void withSwitches(int on, int off, Show show);

    TKelLogView* m_view = nullptr;
    QPointer<QLabel> m_messagePane;
    QPointer<QLabel> m_timePane;
    QPointer<QStringListModel> m_mirror;
};
