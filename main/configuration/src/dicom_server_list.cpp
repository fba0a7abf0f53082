/*
 * Gives the program one access point to its list of DICOM servers. GetDicomServerList returns the
 * installed list or, while there is none, an empty one that refuses every change, so callers need
 * no null check.
 */
#include "configuration/dicom_server_list.h"

namespace {

// No list is installed: nothing is known, nothing can be changed.
class NoServerList : public IDicomServerList {
public:
    std::vector<CDicomServerDefinition> GetDefinitions() const override { return {}; }
    int FindByName(const char*) const override { return -1; }
    BOOL SetForwarding(int, BOOL) override { return FALSE; }
    BOOL GetForwarding(int) const override { return FALSE; }
    BOOL Add(const CDicomServerDefinition&) override { return FALSE; }
    BOOL Update(int, const CDicomServerDefinition&) override { return FALSE; }
    BOOL Load(const char*) override { return FALSE; }
    BOOL Save() override { return FALSE; }
};

NoServerList g_none;
IDicomServerList* g_installed = nullptr;

}  // namespace

IDicomServerList& GetDicomServerList() { return g_installed ? *g_installed : g_none; }

// The pointer is kept but not owned: the list must outlive its use here, and installing null
// brings back the empty one.
void InstallDicomServerList(IDicomServerList* list) { g_installed = list; }
