/*
 * Keeps a scanned stack's pages in order, with each document break stored as a flag on the page it
 * comes before. Append marks a blank page as starting a document. The break edits, DropPage and
 * TurnPage check the index first and answer false rather than throw. Breaks and Documents rebuild
 * their answers by scanning the flags in page order.
 */
#include "archive/stack/PageStackU.h"

TPageTest KelTestPage(const TDibGraphic& page)
{
    TPageTest test;
    test.Statistics = ComputePageStatistics(page);
    test.Blank = IsBlankPage(test.Statistics);
    return test;
}

TPageTest TPageStack::Append(std::unique_ptr<TDibGraphic> page)
{
    const TPageTest test = KelTestPage(*page);
    return Append(std::move(page), test);
}

TPageTest TPageStack::Append(std::unique_ptr<TDibGraphic> page, const TPageTest& test)
{
    TStackPage added;
    added.Image = std::move(page);
    added.Blank = test.Blank;
    // The blank page stays in the stack as the new document's first page.
    added.StartsDocument = test.Blank;
    m_pages.push_back(std::move(added));
    return test;
}

QList<int> TPageStack::Breaks() const
{
    QList<int> breaks;
    for (int index = 0; index < Count(); ++index) {
        if (Page(index).StartsDocument)
            breaks << index;
    }
    return breaks;
}

bool TPageStack::AddBreak(int index)
{
    if (!Holds(index) || Page(index).StartsDocument)
        return false;
    m_pages[size_t(index)].StartsDocument = true;
    return true;
}

bool TPageStack::RemoveBreak(int index)
{
    if (!Holds(index) || !Page(index).StartsDocument)
        return false;
    m_pages[size_t(index)].StartsDocument = false;
    return true;
}

bool TPageStack::MoveBreak(int from, int to)
{
    // The target is checked before RemoveBreak runs, so a refused move leaves the original break
    // where it was.
    if (!Holds(to) || Page(to).StartsDocument || !RemoveBreak(from))
        return false;
    m_pages[size_t(to)].StartsDocument = true;
    return true;
}

bool TPageStack::DropPage(int index)
{
    if (!Holds(index))
        return false;
    const bool started = Page(index).StartsDocument;
    m_pages.erase(m_pages.begin() + index);
    // The page that slides into this index takes over the break; dropping the last page loses the
    // break along with it.
    if (started && Holds(index))
        m_pages[size_t(index)].StartsDocument = true;
    return true;
}

bool TPageStack::TurnPage(int index)
{
    if (!Holds(index))
        return false;
    TStackPage& page = m_pages[size_t(index)];
    // The modulo keeps the count between 0 and 3, so a fourth turn brings the page back to 0.
    page.QuarterTurns = (page.QuarterTurns + 1) % 4;
    return true;
}

QList<QList<int>> TPageStack::Documents() const
{
    // The first list is always there, even when empty: four pages with breaks at 0 and 2 give [],
    // [0,1], [2,3].
    QList<QList<int>> documents(1);
    for (int index = 0; index < Count(); ++index) {
        if (Page(index).StartsDocument)
            documents.append(QList<int>());
        documents.last() << index;
    }
    return documents;
}
