// The critical process manager: counts the runs of long operations that must
// not be interrupted ("Processing Images", for example). Before starting
// another action the program asks whether any critical process runs.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/sync.h"

class COSPCriticalProcessManagerNamedProcess {
public:
    explicit COSPCriticalProcessManagerNamedProcess(const char* name = "") : m_name(name) {}

    CString m_name;
    int m_count = 0;  // never below 0
};

// Every operation holds the manager's own critical section.
class COSPCriticalProcessManager : public CCriticalSection {
public:
    COSPCriticalProcessManager() = default;
    virtual ~COSPCriticalProcessManager() = default;
    COSPCriticalProcessManager(const COSPCriticalProcessManager&) = delete;
    COSPCriticalProcessManager& operator=(const COSPCriticalProcessManager&) = delete;

    // One more run; an empty or null name means the default process.
    void Begin(const char* name = nullptr);
    // One run less (never below 0); a named entry whose count reaches 0 is removed.
    void End(const char* name = nullptr);
    // TRUE when any process has runs; name receives the translated "Default
    // Process" or the first active named process (in order of first use).
    BOOL IsAnyActive(CString* name = nullptr);
    // The entry with exactly that name, null when absent.
    COSPCriticalProcessManagerNamedProcess* FindProcess(const char* name, int* index = nullptr);
    void RemoveAll();

    // Run count of the named (or default) process, 0 when it is not listed.
    int GetCount(const char* name = nullptr);

private:
    COSPCriticalProcessManagerNamedProcess* FindLocked(const char* name, int* index);

    std::vector<std::unique_ptr<COSPCriticalProcessManagerNamedProcess>> m_processes;
    COSPCriticalProcessManagerNamedProcess m_default;
};

// The process-wide manager.
COSPCriticalProcessManager& OSPGetCriticalProcessManager();

// Marks one run of a critical process for its lifetime.
class COSPCriticalProcess {
public:
    explicit COSPCriticalProcess(const char* name);
    ~COSPCriticalProcess();
    COSPCriticalProcess(const COSPCriticalProcess&) = delete;
    COSPCriticalProcess& operator=(const COSPCriticalProcess&) = delete;

    CString m_name;
    BOOL m_active = FALSE;
};
