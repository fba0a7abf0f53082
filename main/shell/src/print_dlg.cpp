/*
 * Holds the IShellPrinting pointer last installed, null before that, without owning it.
 */
#include "shell/print_dlg.h"

namespace {
IShellPrinting* g_printing = nullptr;
}  // namespace

IShellPrinting* GetShellPrinting() { return g_printing; }
void InstallShellPrinting(IShellPrinting* printing) { g_printing = printing; }
