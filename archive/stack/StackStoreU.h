#pragma once
// Pages of a stack stored as JPEG file rows of their documents, a break starting a new document.

#include "db/KelConnectionU.h"

#include <QList>
#include <QVariant>

class TDibGraphic;
class TPageStack;

class TStackStore {
public:
    // Pages go to `document` of `project` until a break starts a new one ("Auto", status 1, not
    // deleted); with no document, the first page starts one.
    TStackStore(TKelConnection& connection, const QVariant& project, const QVariant& document);

    // One page as a file row of the current document, after making a new document current when it
    // starts one.  Runs inside the caller's transaction.
    void StorePage(const TDibGraphic& page, bool startsDocument);
    // Every page of the stack, turned as the review left it, in one transaction: all or nothing.
    void StoreStack(const TPageStack& stack);

    QVariant Document() const { return m_document; }
    // The documents started, in order.
    const QList<qlonglong>& NewDocuments() const { return m_newDocuments; }

private:
    void StartDocument();

    TKelConnection& m_connection;
    QVariant m_project;
    QVariant m_document;
    QList<qlonglong> m_newDocuments;
};
