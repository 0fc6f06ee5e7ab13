#pragma once
// What database test classes set up in init() and take down in cleanup(): a
// fresh database with one connection, or with the application object on it.
#include "KelScriptedDialogsU.h"
#include "KelTestDbU.h"
#include "KelTestUsersU.h"

#include "core/KelAppU.h"
#include "core/kelDbU.h"
#include "core/VyLogU.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// A fresh database and one connection of the given name on it.
class TKelConnectionFixture {
protected:
    // False when the database could not be made: the test is then skipped (or
    // failed in CI) and init() returns.  Without `withSchema` the database is empty.
    bool OpenDatabase(const QString& connectionName, bool withSchema = true)
    {
        m_db = std::make_unique<TKelTestDatabase>();
        if (!KelDatabaseAvailable(*m_db))
            return false;
        m_connection = std::make_unique<TKelConnection>(connectionName);
        m_db->open(*m_connection, withSchema);
        return true;
    }
    void CloseDatabase()
    {
        m_connection.reset();
        m_db.reset();
    }

    std::unique_ptr<TKelTestDatabase> m_db;
    std::unique_ptr<TKelConnection> m_connection;
};

// A fresh database, scripted dialogs, and the application object (of class App)
// connected to the database, its log on the status bar and its error file in a
// folder of the test's own.
template <typename App = TKelApp> class TKelAppFixture {
protected:
    // `configure` sees the application before it connects (its program name, Init()).
    // False when the database could not be made, as TKelConnectionFixture::OpenDatabase.
    bool StartApp(const std::function<void(App&)>& configure = {})
    {
        m_db = std::make_unique<TKelTestDatabase>();
        if (!KelDatabaseAvailable(*m_db))
            return false;
        m_dialogs = std::make_unique<TKelScriptedDialogs>();
        m_app = std::make_unique<App>();
        if (configure)
            configure(*m_app);
        m_app->Log->Switches = TKelLog::StatusBarOut;
        m_app->Log->ErrorFile = m_dir.filePath(QStringLiteral("errors.log"));
        KelConnectApp(*m_app, *m_db);
        return true;
    }
    void StopApp()
    {
        m_app.reset();
        m_dialogs.reset();
        m_db.reset();
    }
    TKelConnection& db() { return m_app->DB->Connection; }

    QTemporaryDir m_dir;
    std::unique_ptr<TKelTestDatabase> m_db;
    std::unique_ptr<TKelScriptedDialogs> m_dialogs;
    std::unique_ptr<App> m_app;
};
