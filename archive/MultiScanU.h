#pragma once
// The multi-page scan: every page of a stack written to one output file and stored as a file row of the
// current document, a blank sheet starting a new document.

#include "archive/stack/PageStackU.h"
#include "archive/stack/StackStoreU.h"
#include "db/KelConnectionU.h"
#include "imaging/scan/ScannerU.h"

#include <functional>

class QWidget;

// Hands the pages of one acquisition to `onPage`, one at a time: the scanner's, or pages from memory.
using TPageAcquirer = std::function<void(TScanInfo& info, const TScannedPageEvent& onPage, QObject* context)>;

// The process's scanner set for the multi-page scan (its own interface off, 200 dpi, black and white),
// its source opened for the acquisition and closed after it, also when it fails.
TPageAcquirer KelScannerAcquirer();

class TMultiPageScan {
public:
    // Raised for an error in the middle of a stack: %1 the page, %2 the cause.
    static const QString PageFailure;

    // Pages go to `document` of `project` until a blank page starts a new one; with no document,
    // the first page starts one.
    TMultiPageScan(TKelConnection& connection, const QVariant& project, const QVariant& document);

    // Scans into `outputFile` (TIFF or PDF by its name, replaced when it exists) with `window`
    // disabled until the acquisition ends, on every path.  `progress`(pages stored) is asked after
    // every page; false stops the scan there.  Pages stored before an error stay stored.
    void Run(const QString& outputFile, QWidget* window, const TPageAcquirer& acquire,
             const std::function<bool(int pages)>& progress = {});

    // One page: appended to the output file, tested for blank, and stored as a JPEG file row (in a
    // transaction of its own), or, under review, kept in Stack().
    void HandlePage(std::unique_ptr<TDibGraphic> page, double xResolution, double yResolution, TScanInfo& info);

    // Under review nothing is stored while the stack is scanned: the pages wait in Stack() until
    // StoreReviewed stores them as the review left them, in one transaction.
    bool Review = false;
    TPageStack& Stack() { return m_stack; }
    void StoreReviewed() { m_store.StoreStack(m_stack); }

    QVariant Document() const { return m_store.Document(); }
    // The documents the scan started, in order.
    const QList<qlonglong>& NewDocuments() const { return m_store.NewDocuments(); }
    // The counters of the last page and its outcome.
    TPageStatistics Statistics;
    bool Blank = false;

private:
    void OpenOutput(TScanInfo& info, const QString& fileName) const;
    void WriteOutputPage(const TDibGraphic& page, double xResolution, double yResolution, TScanInfo& info) const;

    TKelConnection& m_connection;
    TStackStore m_store;
    TPageStack m_stack;
};
