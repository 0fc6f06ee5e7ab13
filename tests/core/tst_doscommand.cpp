// The command runner: lines cut at every kind of line end, the last
// unterminated line reported at the end, nothing to run, a program that
// cannot start, a time limit, files made for their owner alone.
#include "KelTestMainU.h"
#include "core/KelDosCommandU.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
using TReported = QList<QPair<QString, TOutputType>>;

// Feeds the pieces in order and collects every report, the rest at the end included.
TReported split(const QList<QByteArray>& pieces)
{
    // One splitter is fed every piece, so a line or a CR at the end of one piece carries over into
    // the next.
    TKelLineSplitter splitter;
    TReported reported;
    for (const QByteArray& piece : pieces)
        splitter.Feed(piece, [&](const QString& line, TOutputType kind) { reported.append({line, kind}); });
    // Finish hands back any text not ended by a line end, and it is recorded as a whole line.
    if (const std::optional<QString> rest = splitter.Finish())
        reported.append({*rest, otEntireLine});
    return reported;
}

// Keeps only the whole lines, dropping the otBeginningOfLine reports sent while a line was still
// open.
QStringList entireLines(const TReported& reported)
{
    QStringList lines;
    for (const auto& [line, kind] : reported)
        if (kind == otEntireLine)
            lines << line;
    return lines;
}
} // namespace

// Tests TKelLineSplitter directly and TVyDosCommand on real programs: exit codes, merged error
// output, file permissions under a set umask, and the errors for an empty or missing program.
class TestDosCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesEndAtEveryKindOfEnd_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << QList<QByteArray> {"a\nb\n"} << QStringList {"a", "b"};
        QTest::newRow("CR LF is one end") << QList<QByteArray> {"a\r\nb\r\n"} << QStringList {"a", "b"};
        QTest::newRow("CR alone") << QList<QByteArray> {"a\rb\r"} << QStringList {"a", "b"};
        // The CR ends one piece and the LF starts the next, yet they must still count as one line
        // end rather than leaving an empty line.
        QTest::newRow("CR and LF in two pieces") << QList<QByteArray> {"a\r", "\nb\n"} << QStringList {"a", "b"};
        QTest::newRow("two LFs make an empty line") << QList<QByteArray> {"a\n\nb\n"} << QStringList {"a", "", "b"};
        QTest::newRow("zero bytes dropped") << QList<QByteArray> {QByteArray("a\0b\n", 4)} << QStringList {"ab"};
        QTest::newRow("a line in three pieces") << QList<QByteArray> {"ab", "c", "d\n"} << QStringList {"abcd"};
        QTest::newRow("unterminated last line") << QList<QByteArray> {"a\nb"} << QStringList {"a", "b"};
        QTest::newRow("Arabic") << QList<QByteArray> {QStringLiteral("نسخة\n").toUtf8()}
                                << QStringList {QStringLiteral("نسخة")};
    }

    void linesEndAtEveryKindOfEnd()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, lines);
        QCOMPARE(entireLines(split(pieces)), lines);
    }

    void beginningOfALineIsReportedUntilItEnds()
    {
        const TReported reported = split({"ab", "c\n"});
        // An open line is reported from the start each time more arrives, with its beginning "ab"
        // first, and then once whole as "abc".
        QCOMPARE(reported, (TReported {{"ab", otBeginningOfLine}, {"abc", otEntireLine}}));
    }

    void programOutputBecomesLinesInOrder()
    {
        TVyDosCommand command;
        command.Program = QStringLiteral("printf");
        // The backslashes reach printf as written, and printf turns them into CR LF and a lone CR.
        command.Arguments = {QStringLiteral("a\\r\\nb\\rc")};
        QSignalSpy lines(&command, &TVyDosCommand::OnNewLine);
        QSignalSpy ended(&command, &TVyDosCommand::OnTerminated);
        command.Execute();
        QVERIFY(ended.wait(10000));
        QCOMPARE(command.Lines, (QStringList {"a", "b", "c"}));
        QCOMPARE(command.ExitCode(), 0);
        // "c" has no line end: it comes as a whole line only once the program has ended.
        QCOMPARE(lines.last().at(0).toString(), QStringLiteral("c"));
        QCOMPARE(lines.last().at(1).value<TOutputType>(), otEntireLine);
        QCOMPARE(ended.size(), 1);
    }

    void standardErrorIsPartOfTheOutput()
    {
        TVyDosCommand command;
        // The quoted part reaches sh as one argument. Error output joins the same line stream
        // after "out", and the exit code 3 is passed through.
        command.setCommandLine(QStringLiteral("sh -c \"echo out; echo err >&2; exit 3\""));
        QSignalSpy ended(&command, &TVyDosCommand::OnTerminated);
        command.Execute();
        QVERIFY(ended.wait(10000));
        QCOMPARE(command.Lines, (QStringList {"out", "err"}));
        QCOMPARE(command.ExitCode(), 3);
    }

    void privateFilesAreTheirOwnersAlone_data()
    {
        QTest::addColumn<bool>("privateFiles");
        QTest::addColumn<bool>("othersRead");
        QTest::newRow("private") << true << false;
        QTest::newRow("as the system says") << false << true;
    }

    void privateFilesAreTheirOwnersAlone()
    {
        QFETCH(bool, privateFiles);
        QFETCH(bool, othersRead);
        QTemporaryDir dir;
        const QString made = dir.filePath(QStringLiteral("made"));
        TVyDosCommand command;
        command.Program = QStringLiteral("touch");
        command.Arguments = {made};
        command.PrivateFiles = privateFiles;
        QSignalSpy ended(&command, &TVyDosCommand::OnTerminated);
        // The umask is set to 022 only around Execute, so the started program inherits it, and the
        // test's own mask is restored afterwards. Under 022, only the PrivateFiles setting can
        // take away the other-read bit.
        const mode_t before = ::umask(022); // the usual mask, which a program inherits
        command.Execute();
        ::umask(before);
        QVERIFY(ended.wait(10000));
        QVERIFY(QFileInfo::exists(made));
        QCOMPARE(bool(QFile::permissions(made) & QFileDevice::ReadOther), othersRead);
    }

    void emptyCommandLineRunsNothing()
    {
        TVyDosCommand command;
        command.setCommandLine(QString());
        QSignalSpy ended(&command, &TVyDosCommand::OnTerminated);
        // An empty command line throws EDosCommand with a fixed English message, starts nothing,
        // and sends no OnTerminated signal.
        QVERIFY_THROWS_EXCEPTION(EDosCommand, command.Execute());
        try {
            command.Execute();
        } catch (const EDosCommand& error) {
            QCOMPARE(error.message(), QStringLiteral("No Commandline to execute"));
        }
        QVERIFY(!command.Running());
        QVERIFY(!ended.wait(200));
    }

    void programThatCannotStartSaysSo()
    {
        TVyDosCommand command;
        command.Program = QStringLiteral("/nonexistent/kel-no-such-tool");
        command.Arguments = {QStringLiteral("x")};
        try {
            command.Execute();
            QFAIL("a missing program started");
        } catch (const TCreateProcessError& error) {
            // The error message repeats the program and its arguments as one command line.
            QCOMPARE(error.message(), QStringLiteral("/nonexistent/kel-no-such-tool x doesn't exist."));
        }
        QVERIFY(!command.Running());
    }

    void timeLimitEndsTheWaiting()
    {
        TVyDosCommand command;
        command.Program = QStringLiteral("sleep");
        command.Arguments = {QStringLiteral("60")};
        // sleep prints nothing, so the limit on time since the last output ends the wait. The test
        // expects an exit code of -1 and no process left running.
        command.MaxTimeAfterLastOutput = 1;
        QSignalSpy ended(&command, &TVyDosCommand::OnTerminated);
        command.Execute();
        QVERIFY(ended.wait(15000));
        QCOMPARE(command.ExitCode(), -1);
        QVERIFY(!command.Running());
    }
};

// Builds the test program's main function for this class.
KEL_TEST_MAIN(TestDosCommand)
#include "tst_doscommand.moc"
