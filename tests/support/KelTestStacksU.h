#pragma once
// Stacks of scanned sheets from memory, handed over page by page as the scanner's feeder does.
#include "tests/imaging/ImagingTestSupport.h"

#include "archive/MultiScanU.h"
#include "imaging/ImagingErrorU.h"

#include <QList>
#include <QWidget>

// A 200 dpi black-and-white sheet, as the scanner gives it.
inline std::unique_ptr<TDibGraphic> KelScannedSheet(bool blank)
{
    auto page = StripedSheet(160, 80, blank);
    page->SetResolution(200, 200);
    return page;
}

// A stack of `count` sheets; the numbers in `blank` (from 1) are blank sheets.  With `failAt`, that
// sheet jams instead of arriving.  Counts in `enabledDuring` the sheets that arrived while the
// scanning window could be used.
inline TPageAcquirer KelStackFromMemory(int count, QList<int> blank, int failAt = 0, int* enabledDuring = nullptr)
{
    return [=](TScanInfo& info, const TScannedPageEvent& onPage, QObject* context) {
        for (int sheet = 1; sheet <= count; ++sheet) {
            if (sheet == failAt)
                throw EImagingError(QStringLiteral("Document feeder jammed"));
            if (enabledDuring && qobject_cast<QWidget*>(context)->isEnabled())
                ++*enabledDuring;
            onPage(context, KelScannedSheet(blank.contains(sheet)), 200, info, 200);
        }
    };
}
