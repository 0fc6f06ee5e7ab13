#pragma once
// A piece of a statement (a where text, say) with its named placeholders'
// values, handed from a builder to the one that composes the statement.
#include <QString>
#include <QVariantMap>

struct TKelSqlFragment {
    QString text;
    QVariantMap values;
};
