// Archive tables, views, routines and triggers on the backend under test:
// the project view and its writes, ancestor paths, version copies, audit
// stamps, the file count and keys drawn from the one sequence.
#include "KelTestMainU.h"
#include "KelTestDbU.h"

#include "db/KelErrorsU.h"

#include <QSet>
#include <QSqlRecord>

namespace {
// Runs the named query "session.next_id" and returns the first column of its first row. Every
// helper here draws its keys this way, which is what keysAreUniqueAcrossTables relies on.
qlonglong nextId(TKelConnection& connection)
{
    QSqlQuery query = connection.run(QStringLiteral("session.next_id"));
    query.next();
    return query.value(0).toLongLong();
}

// Takes the key from the caller so tests can build cycles, where a row names itself or a
// not-yet-inserted row as parent. parent is a QVariant so a null parent, meaning a root project,
// can be passed.
void addProjectWithId(TKelConnection& connection, qlonglong id, const QVariant& parent, const QString& name)
{
    connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (?, ?, ?)"),
                    {id, parent, name});
}

// Draws a key from the sequence first, then inserts with it, and returns that key for use as a
// later row's parent.
qlonglong addProject(TKelConnection& connection, const QVariant& parent, const QString& name)
{
    const qlonglong id = nextId(connection);
    addProjectWithId(connection, id, parent, name);
    return id;
}

// New documents get status 1 and ISDELETED 'no'. Callers may pass project 0, which names no
// project row; fileCountFollowsFileRows and versionNamesTheUserItWasMadeFor do this.
qlonglong addDocument(TKelConnection& connection, qlonglong project)
{
    const qlonglong id = nextId(connection);
    connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME, ZSTATUSID, ISDELETED) "
                                   "VALUES (?, ?, 'Auto', 1, 'no')"),
                    {id, project});
    return id;
}

// isFolder 1 makes a folder row, which the file count must skip. PROJID starts at 0, and the name,
// path, notes, MIME type and extension are fixed values. versionCopyKeepsContentAndDescription
// expects exactly these values in the copy. content goes into BIN_ON_DB and defaults to empty.
qlonglong addFileRow(TKelConnection& connection, qlonglong document, int isFolder, const QByteArray& content = {})
{
    const qlonglong id = nextId(connection);
    connection.exec(QStringLiteral(
                        "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, NOTES, "
                        "FILE_OR_LOB, FILE_MIME, FILE_EXT, BIN_ON_DB) VALUES (?, 0, ?, ?, 'page.tif', 'ضمن قاعدة البيانات', "
                        "'ملاحظة', 1, 'image/tiff', 'tif', ?)"),
                    {id, document, isFolder, content});
    return id;
}

// Reads the stored FILE_CO column rather than counting rows. The tests therefore see the value the
// database keeps up to date, not one they compute themselves.
qlonglong fileCount(TKelConnection& connection, qlonglong document)
{
    return KelScalar(connection, QStringLiteral("SELECT FILE_CO FROM {archive}.VYPROJ_DOCS WHERE ID = ?"), {document}).toLongLong();
}
} // namespace

// Each test opens its own database through KEL_TEST_DATABASE and a connection named "archive". SQL
// is written with the {archive} and {now} placeholders instead of a schema name or a backend clock
// function.
class TestDbArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTableHasItsColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("projects") << "VYPROJECTS" << "ID, PRNT, NAME";
        QTest::newRow("project view") << "V_PROJECTS" << "ID, PRNT, NAME, PRNTID, NodeName, lvl";
        QTest::newRow("documents") << "VYPROJ_DOCS"
                                   << "ID, PROJID, NAME, NO, NOTES, ZSTATUSID, ZSECRETID, ISDELETED, ISACTIVE, ZTMPLTID, "
                                      "FILE_CO, VIEWCO, FULLTEXT, VYCRT_USER, VYCRT_DAT, VYUPDT_USER, VYUPDT_DAT";
        QTest::newRow("status") << "ZDOC_STATUS" << "ID, NAME";
        QTest::newRow("secrecy") << "ZDOC_SECRET" << "ID, NAME";
        QTest::newRow("folders") << "VYPROJ_DOCS_FOLDERS"
                                 << "ID, PROJID, DOCID, ISFOLDER, NAME, PATH, PRNT, NOTES, FILE_ON_SERVER, FILE_OR_LOB, "
                                    "FILE_MIME, FILE_EXT, BIN_ON_DB, VYCRT_USER, VYCRT_DAT, VYUPDT_USER, VYUPDT_DAT";
        QTest::newRow("versions") << "VYPROJ_DOCS_FILES_VERSION"
                                  << "ID, PROJID, DOCID, FILEID, FILENAME, NOTE, FILELINK, FILEFORMAT, VIEWCO, DOWNLOADCO, "
                                     "ISDELETED, ISACTIVE, FILE_MIME, FDATA, VYCRT_USER, VYCRT_DAT, VYUPDT_USER, VYUPDT_DAT";
        QTest::newRow("annotations") << "VYPROJ_DOCS_FILES_ANNOTATION"
                                     << "ID, DOC_FILEID, ZANNOTATION_TYPE_ID, LEFTX, TOPX, RIGHTX, BOTTOMX, VISIBLEX, "
                                        "ANNOTATION_COLOR, TEXT, TEXT_LENGTH, FONT_NAME, FONT_NAME_LENGTH, FONT_SIZE, "
                                        "FONT_COLOR, ISBOLD, ISITALIC, ISUNDERLINE, ISSTRIKEOUT, ISHIGHLIGHT, ISFILLED, "
                                        "PENWIDTH, LINE_SIZE, LINE_ORIENTATION, IMAGE_TRANSPARENT, FDATA, PAGE_NO";
        QTest::newRow("templates") << "T_METADATA" << "ID, PROJID, PARENTID, OBJ, TABLE_NAME, TABLE_NAME_AR";
        QTest::newRow("template fields") << "T_METADATA_FLDS" << "ID, METAID, NAME, NAME_AR";
        QTest::newRow("full text") << "FULLSEARCH_MASTER" << "ID, MTNAME, MTEXT, MASTERID";
        QTest::newRow("roles") << "VYPROJ_ROLES"
                               << "ID, PROJID, ROLEID, CANMANAGEPRIV, CANREAD, CANINS, CANUPDT, CANDEL, CANADDFILES, "
                                  "CANSCAN, CANANNOT, CANOCR, CANPRINT, FILEREAD, FILEINS, FILEUPDT, FILEDEL, "
                                  "FILEADDFOLDER, FIELDADDALL";
        // Both role-field tables must have the same eight columns, so one list serves both rows.
        const char* fieldRights = "ID, PROJID, PROJ_ROLEID, FILEDID, FIELDNAME, CANREAD, CANWRITE, ISREQUIRED";
        QTest::newRow("role fields") << "VYPROJ_ROLES_FIELDS" << fieldRights;
        QTest::newRow("role detail fields") << "VYPROJ_ROLES_DTL_FIELDS" << fieldRights;
        QTest::newRow("mail") << "MAIL"
                              << "ID, MAILFROM, MAILTO, MAILTILE, MAILSUBJECT, MAILDATE, MAILATTACHEMENT, MAILISREAD, "
                                 "MAILISIMPORTANT, MAILISMARKED";
    }
    void everyTableHasItsColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        // WHERE 1 = 0 returns no rows, but the record still describes the selected columns. For
        // example, "ID, PRNT, NAME" splits into 3 names, so the record must have 3 fields.
        QSqlQuery query = connection.exec(QStringLiteral("SELECT %1 FROM {archive}.%2 WHERE 1 = 0").arg(columns, table));
        QCOMPARE(qsizetype(query.record().count()), columns.split(QLatin1Char(',')).size());
    }

    void lookupsAreSeeded_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("status") << "ZDOC_STATUS";
        QTest::newRow("secrecy") << "ZDOC_SECRET";
    }
    void lookupsAreSeeded()
    {
        QFETCH(QString, table);
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        QSqlQuery query = connection.exec(QStringLiteral("SELECT NAME FROM {archive}.%1").arg(table));
        int rows = 0;
        while (query.next()) {
            ++rows;
            // The first character of every NAME must be in Arabic script.
            QCOMPARE(query.value(0).toString().at(0).script(), QChar::Script_Arabic);
        }
        // Each lookup table needs at least three seeded rows. The status table must also contain
        // ID 1, because addDocument inserts documents with status 1.
        QVERIFY(rows >= 3);
        // New documents get status 1.
        QCOMPARE(KelScalar(connection, QStringLiteral("SELECT count(*) FROM {archive}.ZDOC_STATUS WHERE ID = 1")).toInt(), 1);
    }

    void projectInsertedAndDeletedThroughView()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        const qlonglong parent = addProject(connection, QVariant(), QStringLiteral("الأرشيف"));
        const qlonglong id = nextId(connection);
        // The shape of the workspace's generated insert: every column but NodeName.
        connection.exec(QStringLiteral("INSERT INTO {archive}.V_PROJECTS (ID, PRNT, NAME, PRNTID, lvl) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {id, parent, QStringLiteral("العقود"), parent, QVariant()});
        QCOMPARE(KelScalar(connection, QStringLiteral("SELECT PRNT FROM {archive}.VYPROJECTS WHERE ID = ?"), {id}).toLongLong(), parent);
        QCOMPARE(KelScalar(connection, QStringLiteral("SELECT NAME FROM {archive}.VYPROJECTS WHERE ID = ?"), {id}).toString(),
                 QStringLiteral("العقود"));
        connection.exec(QStringLiteral("DELETE FROM {archive}.V_PROJECTS WHERE ID = ?"), {id});
        QCOMPARE(KelScalar(connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJECTS WHERE ID = ?"), {id}).toInt(), 0);
        // Deleting through the view removes only the child. The parent made at the start is the
        // one row left.
        QCOMPARE(KelScalar(connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJECTS")).toInt(), 1);
    }

    void levelAndParentKey()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        const qlonglong root = addProject(connection, QVariant(), QStringLiteral("أ"));
        const qlonglong child = addProject(connection, root, QStringLiteral("ب"));
        const qlonglong grandchild = addProject(connection, child, QStringLiteral("ج"));
        // A parent that no longer exists: shown at the top instead of vanishing.
        const qlonglong orphan = addProject(connection, 987654, QStringLiteral("د"));
        // Each tuple holds ID, PRNTID and lvl. For example, grandchild's parent is child, which
        // sits under root, so PRNTID is child and lvl is 3. NodeName must equal NAME in every row.
        const QList<std::tuple<qlonglong, qlonglong, int>> expected = {
            {root, 0, 1}, {child, root, 2}, {grandchild, child, 3}, {orphan, 0, 1}};
        QSqlQuery query = connection.exec(QStringLiteral("SELECT * FROM {archive}.V_PROJECTS ORDER BY ID"));
        for (const auto& [id, prntid, lvl] : expected) {
            QVERIFY(query.next());
            QCOMPARE(query.value(QStringLiteral("ID")).toLongLong(), id);
            QCOMPARE(query.value(QStringLiteral("PRNTID")).toLongLong(), prntid);
            QCOMPARE(query.value(QStringLiteral("lvl")).toInt(), lvl);
            QCOMPARE(query.value(QStringLiteral("NodeName")).toString(), query.value(QStringLiteral("NAME")).toString());
        }
        // The view must list exactly these four rows, in ID order, with no extra ones.
        QVERIFY(!query.next());
    }

    void projectParentsRootFirst()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        const qlonglong root = addProject(connection, QVariant(), QStringLiteral("وزارة المالية"));
        const qlonglong child = addProject(connection, root, QStringLiteral("مديرية الموازنة"));
        const qlonglong grandchild = addProject(connection, child, QStringLiteral("ملفات 2023"));
        // A second branch under root. It must not appear in any of the three paths checked below.
        addProject(connection, root, QStringLiteral("فرع آخر"));
        const QList<std::pair<qlonglong, QString>> expected = {
            {root, QStringLiteral("وزارة المالية")},
            {child, QStringLiteral("وزارة المالية / مديرية الموازنة")},
            {grandchild, QStringLiteral("وزارة المالية / مديرية الموازنة / ملفات 2023")}};
        for (const auto& [project, text] : expected) {
            // project_parents returns one row whose first column joins ancestor names root first
            // with " / ", ending with the project's own name. For child that is root's name, " /
            // ", then child's name.
            QSqlQuery query = connection.run(QStringLiteral("archive.project_parents"), {{QStringLiteral("project"), project}});
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), text);
        }
    }

    void projectsInACycleAreListedOnceAtTheTop()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        const qlonglong root = addProject(connection, QVariant(), QStringLiteral("أ"));
        const qlonglong self = nextId(connection);
        // A project that names itself as parent: a one-row cycle.
        addProjectWithId(connection, self, self, QStringLiteral("ذاتي"));
        const qlonglong first = nextId(connection);
        const qlonglong second = addProject(connection, first, QStringLiteral("ثان"));
        // first's key was drawn before second was inserted with first as parent. Inserting first
        // with parent second now closes a two-row cycle.
        addProjectWithId(connection, first, second, QStringLiteral("أول"));
        // below and deeper hang under a cycle member. They must still nest normally under first
        // rather than be lifted to the top.
        const qlonglong below = addProject(connection, first, QStringLiteral("تحت"));
        const qlonglong deeper = addProject(connection, below, QStringLiteral("أعمق"));
        // id, PRNTID, lvl, path
        const QList<std::tuple<qlonglong, qlonglong, int, QString>> expected = {
            {root, 0, 1, QStringLiteral("أ")},
            {self, 0, 1, QStringLiteral("ذاتي")},
            {first, 0, 1, QStringLiteral("أول")},
            {second, 0, 1, QStringLiteral("ثان")},
            {below, first, 2, QStringLiteral("أول / تحت")},
            {deeper, below, 3, QStringLiteral("أول / تحت / أعمق")}};
        QSqlQuery query = connection.exec(QStringLiteral("SELECT * FROM {archive}.V_PROJECTS ORDER BY ID"));
        QList<qlonglong> listed;
        while (query.next())
            listed << query.value(QStringLiteral("ID")).toLongLong();
        // Each row appears exactly once, in ID order. The cycle neither drops rows nor repeats
        // them.
        QCOMPARE(listed, (QList<qlonglong>{root, self, first, second, below, deeper}));
        for (const auto& [id, prntid, lvl, path] : expected) {
            QSqlQuery row = connection.exec(QStringLiteral("SELECT * FROM {archive}.V_PROJECTS WHERE ID = ?"), {id});
            QVERIFY(row.next());
            QCOMPARE(row.value(QStringLiteral("PRNTID")).toLongLong(), prntid);
            QCOMPARE(row.value(QStringLiteral("lvl")).toInt(), lvl);
            // The parents walk stops where the tree puts the cycle: at the top.
            QSqlQuery parents = connection.run(QStringLiteral("archive.project_parents"), {{QStringLiteral("project"), id}});
            QVERIFY(parents.next());
            QCOMPARE(parents.value(0).toString(), path);
        }
    }

    void versionCopyKeepsContentAndDescription()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        const qlonglong project = addProject(connection, QVariant(), QStringLiteral("أ"));
        const qlonglong document = addDocument(connection, project);
        QByteArray content;
        for (int i = 0; i < 3000; ++i)
            content.append(char(i * 7 % 256));
        const qlonglong file = addFileRow(connection, document, 0, content);
        // PROJID is moved from 0 to the real project, so the copied PROJID proves it was read from
        // the file row.
        connection.exec(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET PROJID = ? WHERE ID = ?"),
                        {project, file});
        // The application user differs from puser. VYCRT_USER being puser's value shows that a
        // named user takes precedence.
        connection.setApplicationUser(QStringLiteral("مستخدم آخر"));
        connection.run(QStringLiteral("archive.copy_file_to_versions"),
                       {{QStringLiteral("pid"), file}, {QStringLiteral("puser"), QStringLiteral("سارة")}});
        QSqlQuery version = connection.exec(QStringLiteral(
            "SELECT * FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE FILEID = ?"), {file});
        QVERIFY(version.next());
        QCOMPARE(version.value(QStringLiteral("FDATA")).toByteArray(), content);
        QCOMPARE(version.value(QStringLiteral("FILENAME")).toString(), QStringLiteral("page.tif"));
        QCOMPARE(version.value(QStringLiteral("FILE_MIME")).toString(), QStringLiteral("image/tiff"));
        QCOMPARE(version.value(QStringLiteral("FILEFORMAT")).toString(), QStringLiteral("tif"));
        QCOMPARE(version.value(QStringLiteral("FILELINK")).toString(), QStringLiteral("ضمن قاعدة البيانات"));
        QCOMPARE(version.value(QStringLiteral("NOTE")).toString(), QStringLiteral("ملاحظة"));
        QCOMPARE(version.value(QStringLiteral("PROJID")).toLongLong(), project);
        QCOMPARE(version.value(QStringLiteral("DOCID")).toLongLong(), document);
        QCOMPARE(version.value(QStringLiteral("VYCRT_USER")).toString(), QStringLiteral("سارة"));
        const qlonglong versionId = version.value(QStringLiteral("ID")).toLongLong();
        // The version gets a new key drawn after the file's, so it is larger.
        QVERIFY(versionId > file);
        QVERIFY(!version.next());
        // The next key drawn is past the version's: the routine used the same sequence.
        QVERIFY(nextId(connection) > versionId);
    }

    void versionNamesTheUserItWasMadeFor_data()
    {
        QTest::addColumn<QString>("madeFor");
        QTest::addColumn<QString>("applicationUser");
        QTest::addColumn<QString>("creator");
        QTest::newRow("a named user") << "سارة"
                                      << "خالد"
                                      << "سارة";
        // An empty puser makes the routine fall back to the connection's application user.
        QTest::newRow("no one: the application's user") << ""
                                                        << "خالد"
                                                        << "خالد";
    }

    void versionNamesTheUserItWasMadeFor()
    {
        QFETCH(QString, madeFor);
        QFETCH(QString, applicationUser);
        QFETCH(QString, creator);
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        const qlonglong file = addFileRow(connection, addDocument(connection, 0), 0, QByteArrayLiteral("x"));
        connection.setApplicationUser(applicationUser);
        const QDateTime before = KelScalar(connection, QStringLiteral("SELECT {now}")).toDateTime();
        connection.run(QStringLiteral("archive.copy_file_to_versions"),
                       {{QStringLiteral("pid"), file}, {QStringLiteral("puser"), madeFor}});
        QSqlQuery version = connection.exec(
            QStringLiteral("SELECT VYCRT_USER, VYCRT_DAT FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE FILEID = ?"),
            {file});
        QVERIFY(version.next());
        QCOMPARE(version.value(0).toString(), creator);
        // The creation time must fall within 60 seconds after the database clock reading taken
        // just before the call.
        QVERIFY(version.value(1).toDateTime() >= before);
        QVERIFY(version.value(1).toDateTime() <= before.addSecs(60));
    }

    void auditColumnsNameTheApplicationUser_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("documents") << "VYPROJ_DOCS" << "NAME";
        QTest::newRow("files") << "VYPROJ_DOCS_FOLDERS" << "NAME";
        QTest::newRow("versions") << "VYPROJ_DOCS_FILES_VERSION" << "FILENAME";
    }
    void auditColumnsNameTheApplicationUser()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        const QString select = QStringLiteral("SELECT VYCRT_USER, VYCRT_DAT, VYUPDT_USER, VYUPDT_DAT FROM {archive}.%1 WHERE ID = ?")
                                   .arg(table);
        connection.setApplicationUser(QStringLiteral("سارة"));
        const qlonglong id = nextId(connection);
        // On insert, the audit columns must record the current application user and a creation
        // time, and leave both update columns null.
        connection.exec(QStringLiteral("INSERT INTO {archive}.%1 (ID, %2) VALUES (?, 'أ')").arg(table, column),
                        {id});
        QSqlQuery created = connection.exec(select, {id});
        QVERIFY(created.next());
        QCOMPARE(created.value(0).toString(), QStringLiteral("سارة"));
        QVERIFY(!created.value(1).isNull());
        QVERIFY(created.value(2).isNull());

        connection.setApplicationUser(QStringLiteral("خالد"));
        // The update also tries to overwrite VYCRT_USER. The creator must stay "سارة", while
        // VYUPDT_USER becomes the new application user and VYUPDT_DAT is filled in.
        connection.exec(QStringLiteral("UPDATE {archive}.%1 SET %2 = 'ب', VYCRT_USER = 'مزور' WHERE ID = ?")
                            .arg(table, column),
                        {id});
        QSqlQuery updated = connection.exec(select, {id});
        QVERIFY(updated.next());
        QCOMPARE(updated.value(0).toString(), QStringLiteral("سارة"));
        QCOMPARE(updated.value(2).toString(), QStringLiteral("خالد"));
        QVERIFY(!updated.value(3).isNull());
    }

    void fileCountFollowsFileRows()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        const qlonglong document = addDocument(connection, 0);
        const qlonglong other = addDocument(connection, 0);
        QCOMPARE(fileCount(connection, document), 0);
        // One folder row and three file rows. Only the three file rows count, so FILE_CO becomes
        // 3, not 4.
        addFileRow(connection, document, 1);
        const qlonglong first = addFileRow(connection, document, 0);
        const qlonglong second = addFileRow(connection, document, 0);
        addFileRow(connection, document, 0);
        QCOMPARE(fileCount(connection, document), 3);
        connection.exec(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = ?"), {first});
        QCOMPARE(fileCount(connection, document), 2);
        // Moving a file row to another document must lower the old document's count from 2 to 1
        // and raise the other's from 0 to 1.
        connection.exec(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET DOCID = ? WHERE ID = ?"),
                        {other, second});
        QCOMPARE(fileCount(connection, document), 1);
        QCOMPARE(fileCount(connection, other), 1);
        // A document row written back with a stale count keeps the true one.
        connection.exec(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS SET FILE_CO = 7, NAME = 'x' WHERE ID = ?"),
                        {document});
        QCOMPARE(fileCount(connection, document), 1);
    }

    void keysAreUniqueAcrossTables()
    {
        KEL_TEST_DATABASE(db);
        TKelConnection connection(QStringLiteral("archive"));
        db.open(connection);
        const qlonglong project = addProject(connection, QVariant(), QStringLiteral("أ"));
        const qlonglong document = addDocument(connection, project);
        const qlonglong file = addFileRow(connection, document, 0, QByteArrayLiteral("x"));
        connection.run(QStringLiteral("archive.copy_file_to_versions"),
                       {{QStringLiteral("pid"), file}, {QStringLiteral("puser"), QStringLiteral("سارة")}});
        // These tables take an insert that supplies only ID. Each key still comes from the shared
        // sequence.
        for (const char* table : {"T_METADATA", "MAIL", "FULLSEARCH_MASTER", "VYPROJ_ROLES"})
            connection.exec(QStringLiteral("INSERT INTO {archive}.%1 (ID) VALUES (?)").arg(QLatin1String(table)),
                            {nextId(connection)});
        QSqlQuery all = connection.exec(QStringLiteral(
            "SELECT ID FROM {archive}.VYPROJECTS UNION ALL SELECT ID FROM {archive}.VYPROJ_DOCS "
            "UNION ALL SELECT ID FROM {archive}.VYPROJ_DOCS_FOLDERS UNION ALL SELECT ID FROM {archive}.VYPROJ_DOCS_FILES_VERSION "
            "UNION ALL SELECT ID FROM {archive}.T_METADATA UNION ALL SELECT ID FROM {archive}.MAIL "
            "UNION ALL SELECT ID FROM {archive}.FULLSEARCH_MASTER UNION ALL SELECT ID FROM {archive}.VYPROJ_ROLES "
            "UNION ALL SELECT ID FROM {archive}.ZDOC_STATUS UNION ALL SELECT ID FROM {archive}.ZDOC_SECRET"));
        QSet<qlonglong> seen;
        int rows = 0;
        while (all.next()) {
            ++rows;
            seen.insert(all.value(0).toLongLong());
        }
        // This run creates 8 rows: a project, a document, a file, a version and four ID-only rows.
        // The index row for the file's name makes 9. The remaining 8 come from the seeded
        // ZDOC_STATUS and ZDOC_SECRET tables, whose keys must not clash with sequence keys.
        QCOMPARE(rows, 17); // the file's name is a row of the search index too, with a key of its own
        // The set matches the row count only if no ID repeats in any of the ten tables.
        QCOMPARE(seen.size(), rows);
    }
};

KEL_TEST_GUILESS_MAIN(TestDbArchive)
#include "tst_db_archive.moc"
