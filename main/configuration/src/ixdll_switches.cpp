#include "configuration/ixdll_switches.h"

namespace {

class NoCaptureSwitches : public ICaptureSwitches {
public:
    void SetAll(BOOL) override {}
    BOOL Set(const char*, BOOL) override { return FALSE; }
    BOOL Save() override { return FALSE; }
    BOOL Load(const char*) override { return FALSE; }
};

NoCaptureSwitches g_none;
ICaptureSwitches* g_installed = nullptr;

}  // namespace

ICaptureSwitches& GetCaptureSwitches() { return g_installed ? *g_installed : g_none; }

void InstallCaptureSwitches(ICaptureSwitches* switches) { g_installed = switches; }
