/*
 * Sets up and times the workspace's project switch. KelBenchConnectApp makes the schema and then
 * connects the application. KelBenchProject generates a project and finds its key. TKelBenchSwitch
 * times Locate plus repaint against the same three list queries run through KelBareRead.
 */
#include "bench/KelBenchSwitchU.h"

#include "archive/sample/LargeArchiveU.h"
#include "bench/KelBareReadU.h"
#include "bench/KelBenchU.h"
#include "core/KelSetU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"

#include <QSqlQuery>

void KelBenchConnectApp(TKelApp& app, const TKelBenchDatabase& database)
{
    app.AppData.setDbmgruser(TKelSchemaNames().manager); // the schema the database is made with
    {
        // This is its own connection, closed at the block's end before the application connects.
        TKelConnection prepare(QStringLiteral("bench_prepare"));
        prepare.open(TKelServiceAddress::parse(database.service()), QString(), QString());
        TKelSchema::upgrade(prepare);
    }
    if (!app.DB->Connect(QString(), QString(), database.service()))
        throw EKelError(QStringLiteral("cannot connect to ") + database.service());
}

qlonglong KelBenchProject(TKelConnection& db, int documents)
{
    TKelLargeArchiveShape shape;
    shape.documents = documents;
    shape.documentsPerProject = documents;
    shape.filesPerDocument = 3;
    shape.contentBytes = 64;
    KelGenerateLargeArchive(db, shape);
    QSqlQuery query = db.exec(
        QStringLiteral(
            "SELECT PROJID FROM {archive}.VYPROJ_DOCS GROUP BY PROJID HAVING count(*) = ? ORDER BY PROJID DESC"),
        {documents});
    if (!query.next())
        throw EKelError(QStringLiteral("the generated project is missing"));
    return query.value(0).toLongLong();
}

// m_start is generated before m_screen is built, since members initialise in declaration order.
TKelBenchSwitch::TKelBenchSwitch(TKelConnection& db) : m_db(db), m_start(KelBenchProject(db, 1))
{
    m_screen.resize(1400, 900);
    m_screen.InitScreen();
    m_screen.PrepareScreen();
    m_screen.show();
}

void TKelBenchSwitch::Check(qlonglong project, int documents)
{
    Switch(project);
    if (m_screen.vyq2->RecordCount() != documents || m_screen.VyQFolders->RecordCount() != 3)
        throw EKelError(QStringLiteral("the switch did not fill the lists"));
}

double TKelBenchSwitch::Switch(qlonglong project)
{
    // This step is untimed. Moving to the start project first makes the timed Locate change
    // record, so the lists load anew.
    m_screen.VyQ->Locate(QStringLiteral("ID"), m_start);
    return KelSeconds([&] {
        m_screen.VyQ->Locate(QStringLiteral("ID"), project);
        m_screen.repaint();
    });
}

// The documents of the project, the folders and files of its first document, the versions of that
// document's first file.
double TKelBenchSwitch::Bare(qlonglong project)
{
    const auto read = [&](TKelSet* set, qlonglong key) {
        return KelBareRead(m_db, m_db.render(set->CommandText()), {{QStringLiteral("pid"), key}});
    };
    return KelSeconds([&] {
        const TKelBareRows documents = read(m_screen.vyq2, project);
        // Each key comes from the previous result: the first document's, then its first file's; an
        // empty list gives 0.
        const TKelBareRows files = read(m_screen.VyQFolders, documents.firstInteger());
        read(m_screen.qVersions, files.firstInteger());
    });
}
