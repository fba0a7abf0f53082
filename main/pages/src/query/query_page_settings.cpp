#include "pages/query_page_settings.h"

namespace qm::pages {

QueryPageSettings& GetQueryPageSettings()
{
    static QueryPageSettings settings;
    return settings;
}

}  // namespace qm::pages
