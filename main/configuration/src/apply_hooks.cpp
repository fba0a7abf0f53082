/*
 * Hands every caller the same hooks object, built on first call.
 */
#include "configuration/apply_hooks.h"

CConfigurationApplyHooks& GetConfigurationApplyHooks()
{
    static CConfigurationApplyHooks hooks;
    return hooks;
}
