/*
 * Runs a program through QProcess and feeds its merged output to a line splitter; complete lines
 * are stored and signalled. A one-second timer enforces the time limits. end() is the only way a
 * run closes: either the finished signal or the timer reaches it, m_running makes it act once, and
 * it flushes the unterminated rest and disconnects the process.
 */
#include "core/KelDosCommandU.h"

#include <sys/stat.h>

const QString TVyDosCommand::NothingToRun = QStringLiteral("No Commandline to execute");
const QString TVyDosCommand::CannotStart = QStringLiteral(" doesn't exist.");

void TKelLineSplitter::Feed(const QByteArray& bytes, const TReport& report)
{
    for (const char byte : bytes) {
        if (byte == '\0')
            continue;
        // The flag survives between calls, so "\r" at the end of one piece and "\n" at the start
        // of the next make one line end.
        if (byte == '\n' && m_afterCarriageReturn) {
            m_afterCarriageReturn = false; // the second half of "\r\n"
            continue;
        }
        // Any byte other than the "\n" just handled clears the flag, so "\r\r" gives two line
        // ends.
        m_afterCarriageReturn = byte == '\r';
        if (byte == '\n' || byte == '\r') {
            report(QString::fromLocal8Bit(m_pending), otEntireLine);
            m_pending.clear();
        } else {
            m_pending.append(byte);
        }
    }
    if (!m_pending.isEmpty())
        report(QString::fromLocal8Bit(m_pending), otBeginningOfLine);
}

std::optional<QString> TKelLineSplitter::Finish()
{
    // Clearing the flag keeps a "\r" at the end of one run from swallowing a "\n" at the start of
    // the next.
    m_afterCarriageReturn = false;
    if (m_pending.isEmpty())
        return std::nullopt;
    const QString rest = QString::fromLocal8Bit(m_pending);
    m_pending.clear();
    return rest;
}

TVyDosCommand::TVyDosCommand(QObject* owner) : QObject(owner)
{
    // Each tick stands for one second of the time limits.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TVyDosCommand::tick);
}

TVyDosCommand::~TVyDosCommand() = default;

QString TVyDosCommand::CommandLine() const
{
    QStringList parts;
    for (const QString& part : QStringList {Program} + Arguments)
        parts << (part.contains(QLatin1Char(' ')) ? QLatin1Char('"') + part + QLatin1Char('"') : part);
    // With no program, the text is empty even when there are arguments.
    return Program.isEmpty() ? QString() : parts.join(QLatin1Char(' '));
}

void TVyDosCommand::setCommandLine(const QString& text)
{
    Arguments = QProcess::splitCommand(text);
    // The first word becomes the program and the rest stay as arguments.
    Program = Arguments.isEmpty() ? QString() : Arguments.takeFirst();
}

void TVyDosCommand::Execute()
{
    if (Program.isEmpty())
        throw EDosCommand(NothingToRun);
    // A process still running from a run that a time limit ended is kept alive here, so replacing
    // m_process does not destroy it.
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_leftRunning.push_back(std::move(m_process));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setProcessEnvironment(Environment);
    // The umask is set in the child just before the program starts, so it affects only the
    // program's files.
    if (PrivateFiles)
        m_process->setChildProcessModifier([] { ::umask(077); });
    Lines.clear();
    m_splitter = TKelLineSplitter();
    m_exitCode = -1;
    m_process->start(Program, Arguments);
    // Blocks with no timeout until the program has started or has failed to start. A failed
    // process is dropped before the error is thrown.
    if (!m_process->waitForStarted(-1)) {
        m_process.reset();
        throw TCreateProcessError(CommandLine() + CannotStart);
    }
    m_process->closeWriteChannel(); // a program that asks for input reads its end
    connect(m_process.get(), &QProcess::readyRead, this, &TVyDosCommand::readOutput);
    // The output is read once more before ending so that nothing still buffered is lost. A crash
    // reports -1.
    connect(m_process.get(), &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        readOutput();
        end(status == QProcess::NormalExit ? code : -1);
    });
    m_secondsSinceStart = 0;
    m_secondsSinceOutput = 0;
    m_running = true;
    m_timer.start();
}

void TVyDosCommand::readOutput()
{
    // After the run has ended, any further output is ignored.
    if (m_running && m_process)
        m_splitter.Feed(m_process->readAll(), [this](const QString& line, TOutputType kind) { report(line, kind); });
}

void TVyDosCommand::report(const QString& line, TOutputType kind)
{
    // Only complete lines go into Lines and reset the silence count; a beginning of a line is only
    // signalled.
    if (kind == otEntireLine) {
        m_secondsSinceOutput = 0;
        Lines << line;
    }
    Q_EMIT OnNewLine(line, kind);
}

void TVyDosCommand::tick()
{
    ++m_secondsSinceStart;
    ++m_secondsSinceOutput;
    // Example: with MaxTimeAfterBeginning 5, ticks 1 to 5 pass and the sixth ends the wait, about
    // six seconds after the start.
    const bool pastStart = MaxTimeAfterBeginning > 0 && m_secondsSinceStart > MaxTimeAfterBeginning;
    const bool pastOutput = MaxTimeAfterLastOutput > 0 && m_secondsSinceOutput > MaxTimeAfterLastOutput;
    if (pastStart || pastOutput)
        end(-1);
}

void TVyDosCommand::end(int exitCode)
{
    // Makes a finished signal that comes after a time limit, or a second trigger, do nothing.
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    m_exitCode = exitCode;
    if (const std::optional<QString> rest = m_splitter.Finish())
        report(*rest, otEntireLine);
    if (m_process)
        disconnect(m_process.get(), nullptr, this, nullptr);
    Q_EMIT OnTerminated();
}
