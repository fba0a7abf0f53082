// The mark that a store into the image database is a local copy of images
// retrieved for viewing: raised around the stores of View while "Save and
// keep retrieved images in the local database" or "Add retrieved images to
// the ToStore database" is off. One flag for the program, user-interface
// thread only. Nothing below the pages reads it; the query page itself
// stores every copy under it without queueing it for forwarding and hands
// its UID to the main dialog's clean-up, which deletes it when the patient
// is left and when the program closes.
#pragma once

#include "platform/afx.h"

namespace qm::pages {

BOOL IsStoringRetrievedCopies();

class RetrievedCopiesMark {
public:
    explicit RetrievedCopiesMark(BOOL raise);
    ~RetrievedCopiesMark();
    RetrievedCopiesMark(const RetrievedCopiesMark&) = delete;
    RetrievedCopiesMark& operator=(const RetrievedCopiesMark&) = delete;
    BOOL IsRaised() const { return m_raised; }

private:
    BOOL m_raised;
    BOOL m_previous;
};

}  // namespace qm::pages
