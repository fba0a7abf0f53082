#include "utility/critical_processes.h"

#include "utility/scoped_lock.h"
#include "utility/translator.h"

namespace {

bool IsDefaultName(const char* name)
{
    return !name || !*name;
}

}  // namespace

COSPCriticalProcessManagerNamedProcess* COSPCriticalProcessManager::FindLocked(const char* name, int* index)
{
    if (IsDefaultName(name))
        return nullptr;
    for (size_t i = 0; i < m_processes.size(); ++i) {
        if (m_processes[i]->m_name.Compare(name) == 0) {
            if (index)
                *index = static_cast<int>(i);
            return m_processes[i].get();
        }
    }
    return nullptr;
}

void COSPCriticalProcessManager::Begin(const char* name)
{
    COSPCriticalSectionLock guard(this);
    if (IsDefaultName(name)) {
        ++m_default.m_count;
        return;
    }
    COSPCriticalProcessManagerNamedProcess* process = FindLocked(name, nullptr);
    if (!process) {
        m_processes.push_back(std::make_unique<COSPCriticalProcessManagerNamedProcess>(name));
        process = m_processes.back().get();
    }
    ++process->m_count;
}

void COSPCriticalProcessManager::End(const char* name)
{
    COSPCriticalSectionLock guard(this);
    if (IsDefaultName(name)) {
        if (m_default.m_count > 0)
            --m_default.m_count;
        return;
    }
    int index = -1;
    COSPCriticalProcessManagerNamedProcess* process = FindLocked(name, &index);
    if (!process)
        return;
    if (process->m_count > 0)
        --process->m_count;
    if (process->m_count == 0)
        m_processes.erase(m_processes.begin() + index);
}

BOOL COSPCriticalProcessManager::IsAnyActive(CString* name)
{
    COSPCriticalSectionLock guard(this);
    if (m_default.m_count != 0) {
        if (name)
            *name = OSPTranslate("Default Process");
        return TRUE;
    }
    for (const auto& process : m_processes) {
        if (process->m_count > 0) {
            if (name)
                *name = process->m_name;
            return TRUE;
        }
    }
    return FALSE;
}

COSPCriticalProcessManagerNamedProcess* COSPCriticalProcessManager::FindProcess(const char* name, int* index)
{
    COSPCriticalSectionLock guard(this);
    return FindLocked(name, index);
}

void COSPCriticalProcessManager::RemoveAll()
{
    COSPCriticalSectionLock guard(this);
    m_processes.clear();
}

int COSPCriticalProcessManager::GetCount(const char* name)
{
    COSPCriticalSectionLock guard(this);
    if (IsDefaultName(name))
        return m_default.m_count;
    const COSPCriticalProcessManagerNamedProcess* process = FindLocked(name, nullptr);
    return process ? process->m_count : 0;
}

COSPCriticalProcessManager& OSPGetCriticalProcessManager()
{
    static COSPCriticalProcessManager manager;
    return manager;
}

COSPCriticalProcess::COSPCriticalProcess(const char* name) : m_name(name)
{
    OSPGetCriticalProcessManager().Begin(m_name);
    m_active = TRUE;
}

COSPCriticalProcess::~COSPCriticalProcess()
{
    if (m_active)
        OSPGetCriticalProcessManager().End(m_name);
}
