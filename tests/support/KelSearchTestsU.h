#pragma once
// What the search tests share: the search screen fixture (the application
// started, the archive filled by the test, the screen made and prepared) and
// the documents the general search finds for a typed text.
#include "KelTestFixturesU.h"

#include "archive/search/SearchQueryU.h"

#include <QStringList>

// The documents (their keys, in text order) whose searchable texts hold `typed`.
inline QStringList KelDocumentsFound(TKelConnection& connection, const QString& typed)
{
    const TSearchStatement search = KelFullSearchStatement(connection, typed);
    QSqlQuery query = connection.prepare(search.text);
    for (auto it = search.params.cbegin(); it != search.params.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), connection.toDatabase(it.value()));
    connection.execPrepared(query);
    QStringList documents;
    while (query.next())
        documents << query.value(QStringLiteral("DOCID")).toString();
    return documents;
}

// A search screen of class Screen on a fresh archive.
template <typename Screen> class TKelSearchScreenFixture : public TKelAppFixture<> {
protected:
    // Starts the application, lets `fill` write the archive, then makes and
    // prepares the screen.  False when the database could not be made (see StartApp).
    bool OpenScreen(const std::function<void()>& fill = {})
    {
        if (!StartApp())
            return false;
        if (fill)
            fill();
        m_screen = std::make_unique<Screen>();
        m_screen->InitScreen();
        m_screen->PrepareScreen();
        return true;
    }
    void CloseScreen()
    {
        m_screen.reset();
        StopApp();
    }
    void run(const QString& statement, const QVariantList& values = {}) { db().exec(statement, values); }

    std::unique_ptr<Screen> m_screen;
};
