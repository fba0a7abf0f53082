// COSPCriticalSectionLock: the scoped lock with which shared objects guard
// their state. It enters the critical section it is given (none is allowed
// and does nothing) and leaves it when the guarded block ends.
#pragma once

#include "platform/sync.h"

class COSPCriticalSectionLock {
public:
    explicit COSPCriticalSectionLock(CCriticalSection* section) : m_section(section)
    {
        if (m_section != nullptr)
            m_section->Lock();
    }
    ~COSPCriticalSectionLock() { Unlock(); }
    COSPCriticalSectionLock(const COSPCriticalSectionLock&) = delete;
    COSPCriticalSectionLock& operator=(const COSPCriticalSectionLock&) = delete;

    // Leaves the section early; the end of the block then leaves nothing.
    void Unlock()
    {
        if (m_section != nullptr) {
            m_section->Unlock();
            m_section = nullptr;
        }
    }

private:
    CCriticalSection* m_section;
};
