// CIXDLLOnOffList: which capture plug-ins this computer uses, kept in
// "<Configs>/<NAME>_IXDLLOnOff.CFG" as a 32-bit count followed by one
// 1024-byte record per plug-in. A plug-in without a record counts as on.
#pragma once

#include <cstdint>
#include <vector>

#include "configuration/ixdll_switches.h"
#include "platform/afx.h"

struct _IXDLLOnOffEntry {
    int32_t state;  // 1 on, 0 off
    char fileName[1020];  // "Sensor.IXDLL", compared without regard to case
};
static_assert(sizeof(_IXDLLOnOffEntry) == 1024);

namespace qm::capture {

class CIXDLLManager;

class CIXDLLOnOffList {
public:
    // The manager names the installed plug-ins (synchronising, summaries).
    explicit CIXDLLOnOffList(CIXDLLManager& manager) : m_manager(manager) {}

    // The file of a folder's "Configs" sibling, named for this workstation.
    static CString GetFilePath();

    BOOL LoadFrom(const char* folder);
    // Whatever the file holds, complete records only; then synchronised.
    // Always TRUE.
    BOOL Read(const char* path);
    // Replaces the file at once (readers see the old or the new list);
    // FALSE with the old file untouched when that fails.
    BOOL Write(const char* path) const;
    BOOL Save() const;
    // One record per installed plug-in: new ones switched on in the
    // manager's order, records of removed ones dropped.
    void Synchronize();

    BOOL IsEnabled(const char* fileName) const;
    BOOL IsDisabled(const char* fileName) const;
    void SetState(const char* fileName, int32_t state);
    void EnableAll();
    void DisableAll();
    void Enable(const CStringArray& names);
    void Disable(const CStringArray& names);
    CString GetEnabledSummary() const;
    CString GetDisabledSummary() const;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const _IXDLLOnOffEntry& GetEntry(int index) const { return m_entries[static_cast<size_t>(index)]; }
    void SetEntryState(int index, int32_t state) { m_entries[static_cast<size_t>(index)].state = state; }
    void Clear() { m_entries.clear(); }

private:
    _IXDLLOnOffEntry* Find(const char* fileName);
    const _IXDLLOnOffEntry* Find(const char* fileName) const;
    CString SummaryName(const _IXDLLOnOffEntry& entry) const;

    CIXDLLManager& m_manager;
    std::vector<_IXDLLOnOffEntry> m_entries;
};

// The configuration's view of the switches (site defaults, default records).
class CCaptureSwitchesOverOnOffList : public ICaptureSwitches {
public:
    explicit CCaptureSwitchesOverOnOffList(CIXDLLOnOffList& list) : m_list(list) {}
    void SetAll(BOOL on) override;
    BOOL Set(const char* name, BOOL on) override;
    BOOL Save() override;
    BOOL Load(const char* path) override;

private:
    CIXDLLOnOffList& m_list;
};

}  // namespace qm::capture
