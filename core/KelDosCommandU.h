#pragma once
// The command runner: starts a console program with its standard output and
// standard error joined, reports what it prints line by line and tells when
// it ends.  Lines and the end arrive on the thread that called Execute, one
// at a time and in order.
#include "base/KelErrorU.h"

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

enum TOutputType { otEntireLine, otBeginningOfLine };

// Nothing to run.
class EDosCommand : public EKelError {
public:
    using EKelError::EKelError;
};

// The program could not be started.
class TCreateProcessError : public EKelError {
public:
    using EKelError::EKelError;
};

// Cuts output into lines: a line ends at "\n", at "\r", or at "\r\n" (one
// end, even when the two arrive apart); zero bytes are dropped.  A start of
// a line without its end is kept for the next piece.
class TKelLineSplitter {
public:
    using TReport = std::function<void(const QString& line, TOutputType kind)>;
    // Reports each complete line, then the unterminated rest (if any) as a beginning.
    void Feed(const QByteArray& bytes, const TReport& report);
    // The unterminated rest once the output has ended.
    std::optional<QString> Finish();

private:
    QByteArray m_pending;
    bool m_afterCarriageReturn = false;
};

class TVyDosCommand : public QObject {
    Q_OBJECT
public:
    static const QString NothingToRun; // "No Commandline to execute"
    static const QString CannotStart;  // " doesn't exist.", after the command line

    explicit TVyDosCommand(QObject* owner = nullptr);
    ~TVyDosCommand() override;

    // The program and its arguments; each argument reaches the program as
    // it is, whatever it holds (no shell is involved).
    QString Program;
    QStringList Arguments;
    // The command line as text: the program and the arguments, quoted where
    // they hold blanks.  Setting it splits the text as a shell would.
    QString CommandLine() const;
    void setCommandLine(const QString& text);
    // The program's environment; secrets travel here, never in the arguments.
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // Files the program creates are its user's alone (it runs with umask 077):
    // a backup holds the archive and its password hashes.
    bool PrivateFiles = false;
    // Stop waiting this many seconds after the start / after the last output; 0: no limit.
    int MaxTimeAfterBeginning = 0;
    int MaxTimeAfterLastOutput = 0;
    // Every complete line of the last run.
    QStringList Lines;

    // Starts the program and returns; throws EDosCommand when there is
    // nothing to run and TCreateProcessError when the program cannot start.
    void Execute();
    bool Running() const { return m_running; }
    // The program's exit code once it ended by itself; -1 when it crashed
    // or a time limit ended the waiting.
    int ExitCode() const { return m_exitCode; }

Q_SIGNALS:
    void OnNewLine(const QString& line, TOutputType kind);
    // The program ended, or a time limit was reached (the program is left running).
    void OnTerminated();

private:
    void readOutput();
    void report(const QString& line, TOutputType kind);
    void tick();
    void end(int exitCode);

    std::unique_ptr<QProcess> m_process;
    // A program a time limit stopped waiting for runs on until this runner goes.
    std::vector<std::unique_ptr<QProcess>> m_leftRunning;
    TKelLineSplitter m_splitter;
    QTimer m_timer;
    int m_secondsSinceStart = 0;
    int m_secondsSinceOutput = 0;
    bool m_running = false;
    int m_exitCode = -1;
};
