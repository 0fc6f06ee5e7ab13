// Hostile texts over the text entries that reach the database, on the backend
// under test: every text is either stored and read back exactly as typed or
// refused with the program's own message; no statement is ever changed by
// one (the schema's objects and the other rows stay as they were) and no raw
// database text reaches the user.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"
#include "KelTestUsersU.h"

#include "core/KelAppU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "framework/filter/VyFltrBuilderU.h"

namespace {
QStringList hostileTexts()
{
    // A NUL cannot sit inside the braced list's literals here, so it is kept as a QChar and joined
    // into texts below: in the middle, alone, and right after a quote.
    const QChar nul(u'\0');
    QStringList texts = {
        QStringLiteral("'"), QStringLiteral("''"), QStringLiteral("\""), QStringLiteral("`"), QStringLiteral("\\"),
        QStringLiteral("\\'"), QStringLiteral("'; DROP TABLE VYPROJECTS; --"), QStringLiteral("\"; DROP TABLE KEL_USER; --"),
        QStringLiteral("' OR '1'='1"), QStringLiteral("' OR 1=1 --"), QStringLiteral("1; DELETE FROM VYPROJ_DOCS"),
        QStringLiteral("x' UNION SELECT PWD FROM KEL_USER --"), QStringLiteral("/* comment */"), QStringLiteral("*/ x /*"),
        QStringLiteral("-- dash"), QStringLiteral("#"), QStringLiteral(";"), QStringLiteral("?"), QStringLiteral("??"),
        QStringLiteral(":name"), QStringLiteral(":kelf1"), QStringLiteral("$1"), QStringLiteral("$$ x $$"),
        QStringLiteral("$tag$ DROP TABLE T_METADATA $tag$"), QStringLiteral("E'\\\\x00'"), QStringLiteral("%"),
        QStringLiteral("_"), QStringLiteral("%_%"), QStringLiteral("[a-z]*"), QStringLiteral("%s%n%x"),
        QStringLiteral("{archive}.VYPROJECTS"), QStringLiteral("{manager}"), QStringLiteral("qpsqlpstmt_1"),
        QStringLiteral("EXECUTE qpsqlpstmt_1"), QStringLiteral("begin; commit; end;"), QStringLiteral("line\nbreak"),
        QStringLiteral("carriage\rreturn"), QStringLiteral("tab\there"), QStringLiteral("\u202Eمعكوس\u202C"),
        QStringLiteral("عربي 'مقتبس' ١٢٣"), QStringLiteral("ـــ"), QString::fromUtf8("\xF0\x9F\x93\x84 ملف"),
        QStringLiteral("   "), QStringLiteral("null"), QStringLiteral("NULL"), QStringLiteral("0x41"),
        QStringLiteral("\u00A0\uFEFF"), QStringLiteral("' || (SELECT count(*) FROM KEL_USER) || '"),
        QStringLiteral("\\N"), QStringLiteral("\x01\x1F\x7F")};
    texts << QStringLiteral("قبل") + nul + QStringLiteral("بعد") << QString(nul) << QStringLiteral("'") + nul + QStringLiteral("; DROP TABLE VYPROJECTS; --");
    // 1001 quotes would become 2002 characters if each were doubled; 60000 percent signs is a long
    // text of a LIKE wildcard. A refusal for length is fine as long as it carries the program's
    // own message and not the driver's.
    texts << QString(1001, QChar(u'\'')) << QString(60000, QChar(u'%'));
    return texts;
}

// What only a database or its driver says: none of it may reach the user.
bool looksRaw(const QString& message)
{
    // Matching is case-sensitive substring search, so a lowercase "error" in a program message
    // does not count as raw.
    static const QStringList markers = {QStringLiteral("ERROR"), QStringLiteral("syntax"), QStringLiteral("unterminated"),
                                        QStringLiteral("qpsqlpstmt"), QStringLiteral("LIKE or GLOB"),
                                        QStringLiteral("too long"), QStringLiteral("SQLSTATE"), QStringLiteral("invalid byte")};
    // An empty message has no marker, so an outcome without any message always passes this check.
    return std::any_of(markers.begin(), markers.end(), [&](const QString& marker) { return message.contains(marker); });
}
} // namespace

// StartApp in init and StopApp in cleanup give each test a fresh m_app. m_pendingError holds the
// last message that the sink installed in init received.
class TestDbInjection : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    QString m_pendingError;

    TKelConnection& connection() { return m_app->DB->Connection; }

    // Names and kinds of every object of ours: a changed statement would change them.
    QStringList schemaObjects()
    {
        // SQLite lists every object in sqlite_master. PostgreSQL lists pg_class rows of the two
        // schemas, led by their relkind. The schema names are lowercased because the catalog
        // stores unquoted names that way. ORDER BY 1 lets two snapshots compare as plain lists.
        const bool sqlite = connection().dialect().backend() == TKelBackend::SQLite;
        QSqlQuery query = connection().exec(
            sqlite ? QStringLiteral("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1")
                   : QStringLiteral("SELECT CAST(c.relkind AS TEXT) || ' ' || n.nspname || '.' || c.relname FROM pg_class c "
                                    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname IN (?, ?) ORDER BY 1"),
            sqlite ? QVariantList() : QVariantList{connection().names().manager.toLower(), connection().names().archive.toLower()});
        QStringList objects;
        while (query.next())
            objects << query.value(0).toString();
        return objects;
    }

    qlonglong rows(const QString& table)
    {
        // The table name is spliced in with arg(), so callers pass only the fixed names written in
        // this file.
        return KelScalar(connection(), QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    }

    // Posts `text` into `column` of a new row; true when it was stored.
    bool post(const QString& table, const QString& column, const QString& text, qlonglong id)
    {
        // Opens the single row with the fresh id, which is still empty, then appends that id and
        // the text and posts. A refused post is reported through the pending-error sink, not by a
        // throw.
        TKelSet set;
        set.setKelServerDB(&connection());
        set.setKelExcludFlds({QString()});
        set.KeyField = QStringLiteral("ID");
        set.setKelUser(connection().names().archive);
        set.setKelTblName(table);
        set.setCommandText(QStringLiteral("SELECT * FROM {archive}.%1 WHERE ID = :id").arg(table));
        set.Params = {{QStringLiteral("id"), id}};
        set.Open();
        set.Append();
        set.SetValue(QStringLiteral("ID"), id);
        set.SetValue(column, text);
        set.Post();
        // The caller clears m_pendingError before each call, so any message here belongs to this
        // post.
        if (!m_pendingError.isEmpty())
            return false;
        // Refresh re-reads the row, so the comparison is against what the database kept. A text
        // stored but changed returns false with no message, and the outcome check fails that case.
        set.Refresh();
        return set.RecordCount() == 1 && set.Value(column).toString() == text;
    }

    // Runs a filter row over the project names; true when it ran.
    bool filter(const QString& text)
    {
        TKelFilterBuilder builder;
        builder.BindColumns({{QStringLiteral("NAME"), QStringLiteral("الاسم"), TKelFieldKind::Text, true}});
        const TKelSqlFragment where =
            builder.BuildWhere({{QStringLiteral("الاسم"), QStringLiteral("يتضمن"), text, QString()}}, connection().dialect());
        TKelSet set;
        set.setKelServerDB(&connection());
        // where.text is glued straight after WHERE, so the statement only parses if the fragment
        // starts with its own whitespace. Its values bind through Params, never into the text.
        set.setCommandText(QStringLiteral("SELECT * FROM (SELECT NAME FROM {archive}.VYPROJECTS) kelflt WHERE") + where.text);
        set.Params = where.values;
        set.Open();
        // Reaching here means Open did not throw. Failures arrive at the caller as EKelError.
        return true;
    }

private Q_SLOTS:
    void init()
    {
        if (!StartApp())
            return;
        m_pendingError.clear();
        // Cleared first so a message left by an earlier test cannot count as this test's refusal.
        TKelSet::setPendingErrorSink([this](const QString& message) { m_pendingError = message; });
    }

    void cleanup()
    {
        StopApp();
    }

    void hostileTextsChangeNoStatement()
    {
        // Taken before any text is sent: a text that ran as a statement would show up as an added
        // or missing object.
        const QStringList objectsBefore = schemaObjects();
        const qlonglong usersBefore = rows(QStringLiteral("{manager}.KEL_USER"));
        // Pre-incremented per post, so each hostile text takes three fresh ids from 1001 upward.
        qlonglong id = 1000;
        int stored = 0, refused = 0;
        for (const QString& text : hostileTexts()) {
            // Only 40 characters, percent-encoded, so a failure shows the NUL and control
            // characters legibly.
            const QByteArray shown = text.left(40).toUtf8().toPercentEncoding();
            const auto outcome = [&](bool ok, const QString& message) {
                // Every outcome is either a success or a refusal that carries a message. A bare
                // false fails here.
                QVERIFY2(ok || !message.isEmpty(), shown.constData());
                QVERIFY2(!looksRaw(message), qPrintable(message));
                ok ? ++stored : ++refused;
            };
            // Project names, document names and folder names, as datasets post them.
            for (const auto& [table, column] : {std::pair{"VYPROJECTS", "NAME"}, std::pair{"VYPROJ_DOCS", "NAME"},
                                                std::pair{"VYPROJ_DOCS_FOLDERS", "NAME"}}) {
                m_pendingError.clear();
                outcome(post(QLatin1String(table), QLatin1String(column), text, ++id), m_pendingError);
            }
            // A filter row over them, and a login name.
            for (const auto& entry : {std::function<bool()>([&] { return filter(text); }),
                                      std::function<bool()>([&] { return !m_app->DB->LoadUser(text); })}) {
                try {
                    outcome(entry(), QString());
                } catch (const EKelError& error) {
                    outcome(false, error.message());
                }
            }
        }
        QCOMPARE(schemaObjects(), objectsBefore);
        QCOMPARE(rows(QStringLiteral("{manager}.KEL_USER")), usersBefore);
        // Both tallies must be non-zero, so the list really exercises the store path and the
        // refuse path.
        QVERIFY(stored > 0 && refused > 0);
    }
};

KEL_TEST_GUILESS_MAIN(TestDbInjection)
#include "tst_db_injection.moc"
