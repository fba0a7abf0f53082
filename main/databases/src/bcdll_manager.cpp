/*
 * Keeps one process-wide manager pointer, swapped and read atomically, null until one is
 * installed.
 */
#include "databases/bcdll_manager.h"

#include <atomic>

namespace {
std::atomic<IBCDLLManager*> g_manager{nullptr};
}

void KRMInstallBCDLLManager(IBCDLLManager* manager)
{
    g_manager.store(manager);
}

IBCDLLManager* KRMGetBCDLLManager()
{
    return g_manager.load();
}
