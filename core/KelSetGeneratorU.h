#pragma once
// The statements a dataset writes back with: one INSERT, UPDATE or DELETE per
// changed row, every value bound.  Two shapes: by key (the generator screens
// get by giving an exclusion list: the key column alone in the WHERE clause)
// and by every original value (the standard resolver, which also notices a
// row changed by someone else).
#include "core/KelSetU.h"

#include <optional>

class TKelUpdateGenerator {
public:
    // Refuses (EKelDBError, in Arabic) a dataset that names no table to write:
    // without one every statement would be malformed.
    TKelUpdateGenerator(const TKelSet& dataset, const QString& target);

    static const QString NoTableMessage;

    // Nothing to write gives no statement.
    std::optional<TKelStatement> insert(const QVariantList& values) const;
    std::optional<TKelStatement> update(const QVariantList& oldValues, const QVariantList& newValues) const;
    TKelStatement remove(const QVariantList& oldValues) const;

private:
    bool writable(int field) const;
    QString whereClause(const QVariantList& oldValues, QVariantList& values) const;
    QVariant keyValue(const QVariantList& oldValues) const;

    const TKelSet& m_dataset;
    QString m_target;
};
