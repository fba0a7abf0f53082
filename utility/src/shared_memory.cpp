#include "utility/shared_memory.h"

#include <cstring>

#include "utility/translator.h"

COSPSharedMemory::COSPSharedMemory(const char* name, BOOL useMutex)
    : m_blockName(name && *name ? name : "MISCmemoryKEY"), m_useMutex(useMutex)
{
    m_mutexName.Format("%sMutex", m_blockName.GetString());
    if (m_useMutex) {
        auto mutex = std::make_unique<qm::platform::NamedMutex>();
        if (mutex->Open(m_mutexName))
            m_mutex = std::move(mutex);
    }
}

COSPSharedMemory::~COSPSharedMemory()
{
    Close();
    m_mutex.reset();
}

void* COSPSharedMemory::Create(DWORD size)
{
    Close();
    auto mapping = std::make_unique<qm::platform::SharedMemoryRegion>();
    if (!mapping->Create(m_blockName, size)) {
        OSPSetLastErrorFormatted("Unable to create shared memory");
        return nullptr;
    }
    if (!mapping->Data()) {
        OSPSetLastErrorFormatted("Unable to open shared memory");
        return nullptr;
    }
    m_view = mapping->Data();
    m_size = static_cast<DWORD>(mapping->Size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : mapping->Size());
    m_mapping = std::move(mapping);
    return m_view;
}

void* COSPSharedMemory::Open()
{
    Close();
    auto mapping = std::make_unique<qm::platform::SharedMemoryRegion>();
    if (!mapping->Open(m_blockName)) {
        OSPSetLastErrorFormatted("Unable to map shared memory");
        return nullptr;
    }
    if (!mapping->Data()) {
        OSPSetLastErrorFormatted("Unable to open shared memory");
        return nullptr;
    }
    m_view = mapping->Data();
    m_size = static_cast<DWORD>(mapping->Size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : mapping->Size());
    m_mapping = std::move(mapping);
    return m_view;
}

void COSPSharedMemory::Close()
{
    m_mapping.reset();
    m_view = nullptr;
    m_size = 0;
}

BOOL COSPSharedMemory::Lock(DWORD timeout)
{
    m_timedOut = FALSE;
    if (!m_useMutex || !m_mutex)
        return TRUE;
    const DWORD result = m_mutex->Wait(timeout);
    if (result == WAIT_TIMEOUT)
        m_timedOut = TRUE;
    // An abandoned mutex is ours all the same; its previous owner has ended.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void COSPSharedMemory::Unlock()
{
    if (m_useMutex && m_mutex)
        m_mutex->Release();
    m_timedOut = FALSE;
}

BOOL COSPSharedMemory::InRange(DWORD offset, DWORD length) const
{
    return offset <= m_size && length <= m_size - offset;
}

BOOL COSPSharedMemory::ReadAt(DWORD offset, void* destination, DWORD length, DWORD timeout)
{
    if (!m_view || !InRange(offset, length) || (length && !destination) || !Lock(timeout))
        return FALSE;
    if (length)
        std::memcpy(destination, static_cast<const BYTE*>(m_view) + offset, length);
    Unlock();
    return TRUE;
}

BOOL COSPSharedMemory::WriteAt(DWORD offset, const void* source, DWORD length, DWORD timeout)
{
    if (!m_view || !InRange(offset, length) || (length && !source) || !Lock(timeout))
        return FALSE;
    if (length)
        std::memcpy(static_cast<BYTE*>(m_view) + offset, source, length);
    Unlock();
    return TRUE;
}

BOOL COSPSharedMemory::Read(void* destination, DWORD length, DWORD timeout)
{
    return ReadAt(0, destination, length, timeout);
}

BOOL COSPSharedMemory::Write(const void* source, DWORD length, DWORD timeout)
{
    return WriteAt(0, source, length, timeout);
}
