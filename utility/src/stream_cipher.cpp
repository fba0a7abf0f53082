#include "utility/stream_cipher.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

namespace {
std::atomic<OSPKeyReleaseObserver> g_keyReleaseObserver{nullptr};
}

void OSPSetKeyReleaseObserver(OSPKeyReleaseObserver observer) {
    g_keyReleaseObserver.store(observer);
}

void OSPWipeMemory(void* bytes, size_t length) {
    if (bytes != nullptr && length != 0)
        explicit_bzero(bytes, length);
}

BOOL COSPKeyCopy::Assign(const BYTE* key, UINT length) {
    Clear();
    if (key == nullptr || length == 0)
        return TRUE;
    m_bytes = new (std::nothrow) BYTE[length];
    if (m_bytes == nullptr)
        return FALSE;
    std::memcpy(m_bytes, key, length);
    m_length = length;
    return TRUE;
}

void COSPKeyCopy::Clear() {
    if (m_bytes == nullptr)
        return;
    OSPWipeMemory(m_bytes, m_length);
    if (OSPKeyReleaseObserver observer = g_keyReleaseObserver.load())
        observer(m_bytes, m_length);
    delete[] m_bytes;
    m_bytes = nullptr;
    m_length = 0;
}

COSPStreamCipher::COSPStreamCipher(UINT stateSize)
    : m_stateSize(stateSize), m_indexMask(stateSize - 1), m_state(stateSize), m_schedule(stateSize) {
    assert(stateSize >= 2 && (stateSize & (stateSize - 1)) == 0);
}

COSPStreamCipher::~COSPStreamCipher() {
    WipeState();
}

void COSPStreamCipher::WipeState() {
    OSPWipeMemory(m_state.data(), m_state.size());
    OSPWipeMemory(m_schedule.data(), m_schedule.size());
}

BOOL COSPStreamCipher::SetKey(const BYTE* key, UINT length) {
    m_key.Clear();
    WipeState();
    m_i = 0;
    m_j = 0;
    if (key == nullptr || length == 0)
        return TRUE;
    if (!m_key.Assign(key, length))
        return FALSE;

    for (UINT k = 0; k < m_stateSize; ++k) {
        m_state[k] = static_cast<BYTE>(k);
        m_schedule[k] = key[k % length];
    }
    UINT j = 0;
    for (UINT k = 0; k < m_stateSize; ++k) {
        j = (j + m_schedule[k] + m_state[k]) & m_indexMask;
        std::swap(m_state[k], m_state[j]);
    }
    // The schedule is the key repeated; it has done its work.
    OSPWipeMemory(m_schedule.data(), m_schedule.size());
    return TRUE;
}

BYTE COSPStreamCipher::NextKeystreamByte() {
    m_i = (m_i + 1) & m_indexMask;
    m_j = (m_j + m_state[m_i]) & m_indexMask;
    std::swap(m_state[m_i], m_state[m_j]);
    return m_state[(m_state[m_i] + m_state[m_j]) & m_indexMask];
}

void COSPStreamCipher::Apply(BYTE* bytes, size_t count) {
    for (size_t k = 0; k < count; ++k)
        bytes[k] ^= NextKeystreamByte();
}
