#include "pages/retrieved_copies.h"

namespace qm::pages {

namespace {

BOOL& Mark()
{
    static BOOL mark = FALSE;
    return mark;
}

}  // namespace

BOOL IsStoringRetrievedCopies() { return Mark(); }

RetrievedCopiesMark::RetrievedCopiesMark(BOOL raise) : m_raised(raise), m_previous(Mark())
{
    if (raise)
        Mark() = TRUE;
}

RetrievedCopiesMark::~RetrievedCopiesMark() { Mark() = m_previous; }

}  // namespace qm::pages
