/*
 * Hands out one shared StartPageTools, built on the first call.
 */
#include "shell/start_page_tools.h"

namespace qm::shell {

StartPageTools& GetStartPageTools()
{
    static StartPageTools tools;
    return tools;
}

}  // namespace qm::shell
