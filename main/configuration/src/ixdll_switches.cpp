#include "configuration/ixdll_switches.h"

namespace {

class NoCaptureSwitches : public ICaptureSwitches {
public:
    void SetAll(BOOL) override {}
    BOOL Set(const char*, BOOL) override { return FALSE; }
    BOOL Save() override { return FALSE; }
    BOOL Load(const char*) override { return FALSE; }
};

NoCaptureSwitches g_noCaptureSwitches;
ICaptureSwitches* g_installedCaptureSwitches = nullptr;

}  // namespace

ICaptureSwitches& GetCaptureSwitches() { return g_installedCaptureSwitches ? *g_installedCaptureSwitches : g_noCaptureSwitches; }

void InstallCaptureSwitches(ICaptureSwitches* switches) { g_installedCaptureSwitches = switches; }
