// The activity log: the formatted line, the switches around ShowInfo and
// ShowError, the error file, the mirror, per-user settings, site branding,
// and errors that escape a slot.
#include "KelTestMainU.h"
#include "KelScriptedDialogsU.h"

#include "core/KelAppU.h"
#include "core/KelApplicationU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"

#include <QLabel>
#include <QSettings>
#include <QStringListModel>
#include <QTest>

namespace {
// Records what the framework's windows would have shown.
struct RecordingView : TKelLogView {
    // boxes gets the text of each ShowMessageBox call and notices gets the text of each ShowNotice
    // call, in call order. waits stores each notice's waitMs at the same index as its text, so a
    // test can read how long every notice was asked to stay.
    QStringList boxes, notices;
    QList<int> waits;
    // Only the text is kept. The title and the trailing int are dropped because the tests compare
    // only what the box said.
    void ShowMessageBox(const QString&, const QString& text, int) override { boxes << text; }
    // The fourth of the five parameters is the display time in milliseconds. It is the only one
    // recorded besides the text.
    void ShowNotice(const QString&, const QString& text, int, int waitMs, int) override
    {
        notices << text;
        waits << waitMs;
    }
};

// Files the program writes for the user are its owner's alone.
const QFileDevice::Permissions everyoneElse = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// fail throws EKelDBError from inside a slot. exceptionInASlotReachesTheLog invokes it through a
// queued connection, so the throw happens during event dispatch and not in the test's own call
// stack.
class Thrower : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void fail() { throw EKelDBError(QStringLiteral("انقطع الاتصال بالخادم")); }
};
} // namespace

// Each test gets a fresh TKelApp from init and loses it in cleanup, so entries, switches and the
// error file path do not carry over between tests. m_dir is made once per class and shared by all
// tests.
class TestLog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held by unique_ptr so init can build a new app for every test and cleanup can destroy it
    // before the next one.
    std::unique_ptr<TKelApp> m_app;
    RecordingView m_view;

    // Dereferences m_app, so it may only be called between init and cleanup.
    TKelLog& log() { return *m_app->Log; }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TKelApp>();
        // ErrorFile is pointed into the temporary folder so no test writes beside the program.
        // Removing the file left by an earlier test lets errorFileCreatedThenAppended begin with
        // no file at all.
        log().ErrorFile = m_dir.filePath(QStringLiteral("vydmsErrors.log"));
        QFile::remove(log().ErrorFile);
        // Assigning a default-constructed view empties boxes, notices and waits together before
        // the new log is given this view.
        m_view = RecordingView();
        log().SetView(&m_view);
    }

    void cleanup() { m_app.reset(); }

    // The first row shows action and period added after the message as action label and execution
    // time. The second shows that with both empty the tail is only "..." plus the message.
    void formattedLine_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("tail");
        QTest::newRow("action and period") << QStringLiteral("حفظ") << QStringLiteral("3")
                                           << QStringLiteral("   الأمر:حفظ...تم الحفظ... زمن التنفيذ:3");
        QTest::newRow("bare message") << QString() << QString() << QStringLiteral("...تم الحفظ");
    }

    void formattedLine()
    {
        QFETCH(QString, action);
        QFETCH(QString, period);
        QFETCH(QString, tail);
        // Qt numbers weekdays from Monday as 1, and this fixed date is a Tuesday, which is why
        // dayName(2) is used. Day, month and year come from the system locale, so the test passes
        // under any locale.
        const QDateTime time(QDate(2016, 11, 1), QTime(14, 5));
        const QLocale locale = QLocale::system();
        const QString expected = QStringLiteral("إعلام: ") + locale.dayName(2) + QStringLiteral(", 01 ") +
                                 locale.monthName(11) + QStringLiteral(" 2016 - 14:05") + tail;
        QCOMPARE(TKelLog::FormatLine(QStringLiteral("تم الحفظ"), QStringLiteral("إعلام"), time, period, action), expected);
    }

    // Type 0 is an error and stays 8000 ms. Types 1 and 2 stay 2000 ms.
    void errorsStayLongerThanNews_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("wait");
        QTest::newRow("error") << 0 << 8000;
        QTest::newRow("information") << 1 << 2000;
        QTest::newRow("warning") << 2 << 2000;
    }

    void errorsStayLongerThanNews()
    {
        QFETCH(int, type);
        QFETCH(int, wait);
        log().LogMessage(type, QStringLiteral("نص"), QDateTime::currentDateTime(), QString(), QString());
        // waits must hold exactly one value. With the default switches, each LogMessage call
        // therefore raises exactly one notice.
        QCOMPARE(m_view.waits, QList<int>{wait});
    }

    // LogMessage appends one entry and sets LastMessage. It also writes the message into the first
    // attached label and the period plus a seconds unit into the second, so period "2" shows as "2
    // ثانية". ClearStatus empties both labels.
    void entryAndPanes()
    {
        QLabel message, time;
        log().AttachPanes(&message, &time);
        log().LogMessage(1, QStringLiteral("تم الحفظ"), QDateTime::currentDateTime(), QStringLiteral("2"), QStringLiteral("حفظ"));
        QCOMPARE(log().Entries.size(), 1);
        QCOMPARE(log().Entries.constFirst().ActionName, QStringLiteral("حفظ"));
        QCOMPARE(log().LastMessage, QStringLiteral("تم الحفظ"));
        QCOMPARE(message.text(), QStringLiteral("تم الحفظ"));
        QCOMPARE(time.text(), QStringLiteral("2 ثانية"));
        log().ClearStatus();
        QVERIFY(message.text().isEmpty() && time.text().isEmpty());
    }

    void showInfoAndShowErrorRestoreSwitches_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("switches");
        QTest::newRow("info, default switches") << false << TKelLog::DefaultSwitches;
        QTest::newRow("error, default switches") << true << TKelLog::DefaultSwitches;
        QTest::newRow("info, box switched on") << false << (TKelLog::DefaultSwitches | TKelLog::MessageBoxOut);
        QTest::newRow("error, nothing switched on") << true << 0;
    }

    // Whatever Switches holds, ShowInfo yields one notice and no box, even with MessageBoxOut on.
    // ShowError yields one box and no notice, even with Switches at 0. Afterwards Switches must
    // equal the value set before the call, so both methods restore what they change.
    void showInfoAndShowErrorRestoreSwitches()
    {
        QFETCH(bool, error);
        QFETCH(int, switches);
        log().Switches = switches;
        if (error)
            log().ShowError(QStringLiteral("رسالة"), QStringLiteral("خطأ"));
        else
            log().ShowInfo(QStringLiteral("رسالة"), QStringLiteral("إعلام"));
        QCOMPARE(m_view.boxes.size(), error ? 1 : 0);
        QCOMPARE(m_view.notices.size(), error ? 0 : 1);
        QCOMPARE(log().Switches, switches);
    }

    void errorFileCreatedThenAppended()
    {
        QVERIFY(!QFile::exists(log().ErrorFile));
        // HandleError writes the first line and creates the file. The type-2 LogMessage after it
        // must append a second line, not replace the first.
        log().HandleError(QStringLiteral("الأول"));
        QVERIFY(QFile::exists(log().ErrorFile));
        log().LogMessage(2, QStringLiteral("الثاني"), QDateTime::currentDateTime(), QString(), QString());
        QFile file(log().ErrorFile);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // SkipEmptyParts drops the empty piece after the final newline, so the count is exactly
        // the two written lines.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // Each line starts with its type label: the error label for HandleError and the warning
        // label for type 2. Each ends with "..." and the message.
        QVERIFY(lines.at(0).startsWith(QStringLiteral("خطأ: ")) && lines.at(0).endsWith(QStringLiteral("...الأول")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("تنبيه: ")) && lines.at(1).endsWith(QStringLiteral("...الثاني")));
        // Masking with everyoneElse keeps only group and other bits. An empty result means only
        // the owner has any access.
        QCOMPARE(QFileInfo(log().ErrorFile).permissions() & everyoneElse, QFileDevice::Permissions());
    }

    void errorFileReadableByOthersIsClosedToThem()
    {
        QFile old(log().ErrorFile);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // Group and other read bits are added to an existing empty file. HandleError must take
        // them away again, not just leave them as found.
        QVERIFY(old.setPermissions(old.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        log().HandleError(QStringLiteral("سطر"));
        QCOMPARE(QFileInfo(log().ErrorFile).permissions() & everyoneElse, QFileDevice::Permissions());
    }

    void errorFileFallsBackWhenTheProgramFolderIsReadOnly()
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("bin"));
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        const QString data = m_dir.filePath(QStringLiteral("data"));
        // With a writable program folder, the error file sits beside the program and is named
        // after it, so ".../bin/vydms" becomes ".../bin/vydmsErrors.log".
        QCOMPARE(TKelLog::ErrorFileFor(bin + QStringLiteral("/vydms"), data), bin + QStringLiteral("/vydmsErrors.log"));
        // Only owner read and execute remain, so the folder is read-only. A user who bypasses
        // permissions can still write there, so the test skips instead of reporting a false
        // failure.
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(bin).isWritable())
            QSKIP("running as a user who can write anywhere");
        // Once the program folder is not writable, the same file name moves under the data folder.
        // That folder must carry no group or other bits.
        QCOMPARE(TKelLog::ErrorFileFor(bin + QStringLiteral("/vydms"), data), data + QStringLiteral("/vydmsErrors.log"));
        QCOMPARE(QFileInfo(data).permissions() & everyoneElse, QFileDevice::Permissions());
    }

    void mirrorReceivesLinesOnlyWhileAttached()
    {
        // Calling ClearMirror with no model attached must do nothing.
        log().ClearMirror(); // nothing attached: nothing happens
        QStringListModel mirror;
        log().AttachMirror(&mirror);
        log().LogMessage(1, QStringLiteral("سطر"), QDateTime::currentDateTime(), QString(), QString());
        QCOMPARE(mirror.rowCount(), 1);
        QVERIFY(mirror.stringList().constFirst().endsWith(QStringLiteral("...سطر")));
        log().ClearMirror();
        QCOMPARE(mirror.rowCount(), 0);
        // DetachMirror drops the model and also clears the MirrorOut bit. After that, new lines
        // must not reach the model.
        log().DetachMirror();
        log().LogMessage(1, QStringLiteral("سطر"), QDateTime::currentDateTime(), QString(), QString());
        QCOMPARE(mirror.rowCount(), 0);
        QCOMPARE(log().Switches & TKelLog::MirrorOut, 0);
    }

    void withoutViewTheBoxGoesThroughTheDialogService()
    {
        // dialogs records the texts of message boxes. With the view set to null, ShowError must
        // reach those boxes instead of the recording view.
        TKelScriptedDialogs dialogs;
        log().SetView(nullptr);
        log().ShowError(QStringLiteral("كلمة المرور غير صحيحة"), QStringLiteral("خطأ"));
        QCOMPARE(dialogs.messageTexts(), QStringList{QStringLiteral("كلمة المرور غير صحيحة")});
    }

    void qtSpeaksArabic()
    {
        // The program's application object loads Qt's Arabic texts itself.
        QVERIFY(qobject_cast<TKelApplication*>(QCoreApplication::instance()));
        QVERIFY(KelLoadQtTranslations(*QCoreApplication::instance()));
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        QVERIFY(cancel != QStringLiteral("Cancel"));
        // The translated "Cancel" must differ from the English and consist only of characters in
        // the Arabic block U+0600–U+06FF.
        QVERIFY(std::all_of(cancel.begin(), cancel.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; }));
    }

    void settingsRoundTrip()
    {
        // User-scope native settings are redirected into the temporary folder, so this test reads
        // and writes there and not in the real user profile.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        log().RegRoot = QStringLiteral("\\KelSoft\\vydms_log_test\\");
        QVERIFY(log().ReadSetting(QStringLiteral("ORADB")).isEmpty());
        log().WriteSetting(QStringLiteral("ORADB"), QStringLiteral("local"));
        QCOMPARE(log().ReadSetting(QStringLiteral("ORADB")), QStringLiteral("local"));
        // A QSettings built from organization "KelSoft" and application "vydms_log_test" sees the
        // value written through RegRoot. So the backslash-separated RegRoot maps onto those two
        // names. The settings file and its folder must also be owner-only.
        const QSettings settings(QStringLiteral("KelSoft"), QStringLiteral("vydms_log_test"));
        QCOMPARE(settings.value(QStringLiteral("ORADB")).toString(), QStringLiteral("local"));
        QCOMPARE(QFileInfo(settings.fileName()).permissions() & everyoneElse, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(settings.fileName()).absolutePath()).permissions() & everyoneElse,
                 QFileDevice::Permissions());
    }

    void exceptionInASlotReachesTheLog()
    {
        Thrower thrower;
        // Queued, so fail runs inside processEvents. The escaped exception must become one entry
        // of type 0 carrying the exception's text, shown as a notice and not as a box.
        QMetaObject::invokeMethod(&thrower, &Thrower::fail, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(log().Entries.size(), 1);
        QCOMPARE(log().Entries.constFirst().LogTyp, 0);
        QCOMPARE(log().Entries.constFirst().Msg, QStringLiteral("انقطع الاتصال بالخادم"));
        QCOMPARE(m_view.notices, QStringList{QStringLiteral("انقطع الاتصال بالخادم")});
    }

    void siteTitles_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<QStringList>("titles");
        const QString country = QStringLiteral("جمهورية الواحة");
        // The vendor site has three empty titles. The other rows give the country line, the
        // ministry or authority line and the site line in the patterns their names describe.
        QTest::newRow("vendor") << int(TKelSite::KelSoft) << QStringList{QString(), QString(), QString()};
        QTest::newRow("pattern a") << int(TKelSite::CityArchive)
                                   << QStringList{country, QStringLiteral("دار الوثائق البلدية"), QStringLiteral("قسم الأرشيف والتوثيق")};
        QTest::newRow("pattern b: the site is the third line")
            << int(TKelSite::NationalArchive)
            << QStringList{country, QStringLiteral("وزارة الثقافة"), QStringLiteral("مديرية الوثائق الوطنية")};
        QTest::newRow("pattern c") << int(TKelSite::NoorFoundation)
                                   << QStringList{QString(), QString(), QStringLiteral("مؤسسة النور للتوثيق - الأرشيف المركزي")};
        QTest::newRow("own site from settings") << int(TKelSite::OwnSite)
                                                << QStringList{QStringLiteral("س1"), QStringLiteral("س2"), QStringLiteral("س3")};
    }

    void siteTitles()
    {
        QFETCH(int, site);
        QFETCH(QStringList, titles);
        TKelDest dest;
        // OwnName and OwnTitles are filled for every row. Only the OwnSite row may show them,
        // which proves the fixed sites ignore them.
        dest.OwnName = QStringLiteral("موقعنا");
        dest.OwnTitles = {QStringLiteral("س1"), QStringLiteral("س2"), QStringLiteral("س3")};
        dest.setDestId(static_cast<TKelSite>(site));
        QCOMPARE((QStringList{dest.Title1(), dest.Title2(), dest.Title3()}), titles);
        // Every site reports three title lines and a non-empty Dest, even when all three titles
        // are empty.
        QCOMPARE(dest.TitleCO(), 3);
        QVERIFY(!dest.Dest.isEmpty());
    }
};

// Runs the tests under a TKelApplication instance. qtSpeaksArabic checks that the running
// application object has this type.
KEL_TEST_MAIN_WITH(TestLog, TKelApplication)

#include "tst_log.moc"
