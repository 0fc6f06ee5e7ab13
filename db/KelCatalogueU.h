#pragma once
// The statement catalogue: every fixed SQL text of the program, keyed by name.
// A common file holds the texts both backends share; a backend's own file
// overrides a key where its dialect differs.  Texts are kept with their
// tokens ({manager}, {archive}, {now}); the connection renders them.
#include "db/KelDialectU.h"

#include <QHash>
#include <QStringList>

class TKelStatementCatalogue {
public:
    static const TKelStatementCatalogue& of(TKelBackend backend);

    // Parses "-- name: key" sections; what follows a key up to the next one is its text.
    static QHash<QString, QString> parse(const QString& fileText);

    bool contains(const QString& key) const { return m_texts.contains(key); }
    // The raw text of a key; throws EKelError naming a key that does not exist.
    QString text(const QString& key) const;
    QStringList keys() const;
    // Every key that any backend's files define.
    static QStringList allKeys();

private:
    explicit TKelStatementCatalogue(TKelBackend backend);
    QHash<QString, QString> m_texts;
};
