/*
 * Holds one pending capture choice, created on first use and shared by reference.
 */
#include "pages/field_page_settings.h"

#include "pages/pending_capture_choice.h"

namespace qm::pages {

PendingCaptureChoice& GetPendingCaptureChoice()
{
    static PendingCaptureChoice choice;
    return choice;
}

}  // namespace qm::pages
