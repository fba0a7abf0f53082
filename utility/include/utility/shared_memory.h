// COSPSharedMemory: a named block of shared memory between processes of one
// computer, optionally guarded by a named mutex, with copies in and out that
// take the mutex with a time-out.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/shared_memory.h"

class COSPSharedMemory {
public:
    // An empty name gives the block "MISCmemoryKEY"; the mutex is named after
    // the block with "Mutex" appended.
    COSPSharedMemory(const char* name, BOOL useMutex);
    ~COSPSharedMemory();
    COSPSharedMemory(const COSPSharedMemory&) = delete;
    COSPSharedMemory& operator=(const COSPSharedMemory&) = delete;

    // The view, or null with OSPLastError set. When the block exists already
    // it is opened with its present size.
    void* Create(DWORD size);
    void* Open();
    void Close();

    // TRUE when the mutex was acquired within the time-out (ms), also when its
    // previous owner ended while holding it; TRUE at once without a mutex.
    BOOL Lock(DWORD timeout);
    void Unlock();

    // FALSE when nothing is mapped, the range does not lie inside the block,
    // or Lock fails.
    BOOL ReadAt(DWORD offset, void* destination, DWORD length, DWORD timeout);
    BOOL WriteAt(DWORD offset, const void* source, DWORD length, DWORD timeout);
    BOOL Read(void* destination, DWORD length, DWORD timeout);
    BOOL Write(const void* source, DWORD length, DWORD timeout);

    // Set when the last wait for the mutex ran out.
    BOOL HasTimedOut() const { return m_timedOut; }
    const CString& GetBlockName() const { return m_blockName; }
    const CString& GetMutexName() const { return m_mutexName; }
    DWORD GetSize() const { return m_size; }
    BOOL HasMutex() const { return m_mutex != nullptr; }

private:
    BOOL InRange(DWORD offset, DWORD length) const;

    std::unique_ptr<qm::platform::SharedMemoryRegion> m_mapping;
    void* m_view = nullptr;
    CString m_blockName;
    CString m_mutexName;
    BOOL m_useMutex;
    BOOL m_timedOut = FALSE;
    std::unique_ptr<qm::platform::NamedMutex> m_mutex;
    DWORD m_size = 0;
};
