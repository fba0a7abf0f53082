#include "pages/field_page_settings.h"

#include "pages/pending_capture_choice.h"

namespace qm::pages {

FieldPageSettings& GetFieldPageSettings()
{
    static FieldPageSettings settings;
    return settings;
}

PendingCaptureChoice& GetPendingCaptureChoice()
{
    static PendingCaptureChoice choice;
    return choice;
}

}  // namespace qm::pages
