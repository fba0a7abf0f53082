#include "shell/ixdll_manager.h"

namespace {
IShellIXDLLManager* g_manager = nullptr;
}  // namespace

IShellIXDLLManager* GetShellIXDLLManager() { return g_manager; }
void InstallShellIXDLLManager(IShellIXDLLManager* manager) { g_manager = manager; }
