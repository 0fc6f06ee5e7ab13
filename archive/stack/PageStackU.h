#pragma once
// A stack of pages split into documents: the blank-page test puts the breaks, a review may change them.

#include "imaging/formats/DibGraphicU.h"
#include "imaging/scan/BlankPageU.h"

#include <QList>

#include <memory>
#include <vector>

// What the blank-page test says of one page.
struct TPageTest {
    TPageStatistics Statistics;
    bool Blank = false;
};
TPageTest KelTestPage(const TDibGraphic& page);

struct TStackPage {
    std::unique_ptr<TDibGraphic> Image; // as it arrived; turned only when stored
    bool Blank = false;                 // the blank-page test's outcome, kept for the review's marks
    bool StartsDocument = false;        // a break before this page
    int QuarterTurns = 0;               // clockwise, 0 to 3
};

// The pages of one stack in order, each possibly starting a document.  A blank page starts one
// as it arrives (and becomes its first page, as in a scan); the pages before the first break
// belong to the document that was current when the stack began.
class TPageStack {
public:
    // Tests the page and appends it; its test's outcome is returned.
    TPageTest Append(std::unique_ptr<TDibGraphic> page);
    // Appends a page already tested.
    TPageTest Append(std::unique_ptr<TDibGraphic> page, const TPageTest& test);

    int Count() const { return int(m_pages.size()); }
    const TStackPage& Page(int index) const { return m_pages.at(size_t(index)); }
    QList<int> Breaks() const;

    // The review's changes.  Indexes out of range, a break added where one is, or removed or moved
    // from where none is, change nothing and answer false.
    bool AddBreak(int index);
    bool RemoveBreak(int index);
    bool MoveBreak(int from, int to);
    // The page leaves the stack; a document it started starts at the next page instead.
    bool DropPage(int index);
    // A quarter turn clockwise.
    bool TurnPage(int index);

    // The pages of each document: first those of the current document (perhaps none), then one
    // list for each break, in order.
    QList<QList<int>> Documents() const;

private:
    bool Holds(int index) const { return index >= 0 && index < Count(); }

    std::vector<TStackPage> m_pages;
};
