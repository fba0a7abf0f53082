// The keyed byte-stream cipher of the enciphered files: an RC4-shaped
// generator over a state of a power-of-two number of byte entries. With 256
// entries it is standard RC4 (used for the key-check block of enciphered
// import files); the container itself runs with a larger state so that its
// keystream never repeats the one guarding the well-known check pattern.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win_types.h"

// A heap copy of key material that is overwritten with zeros before its memory
// goes back to the allocator.
class COSPKeyCopy {
public:
    COSPKeyCopy() = default;
    COSPKeyCopy(const COSPKeyCopy&) = delete;
    COSPKeyCopy& operator=(const COSPKeyCopy&) = delete;
    ~COSPKeyCopy() { Clear(); }

    // Replaces the copy (the old one wiped first); FALSE and left empty when
    // the memory cannot be had. No bytes or a length of 0 just clears.
    BOOL Assign(const BYTE* key, UINT length);
    void Clear();

    const BYTE* GetData() const { return m_bytes; }
    UINT GetLength() const { return m_length; }
    bool IsEmpty() const { return m_bytes == nullptr; }

private:
    BYTE* m_bytes = nullptr;
    UINT m_length = 0;
};

// Called with every block of key material just before it is freed (after the
// wipe); lets diagnostics confirm that no secret reaches free memory.
typedef void (*OSPKeyReleaseObserver)(const BYTE* bytes, size_t length);
void OSPSetKeyReleaseObserver(OSPKeyReleaseObserver observer);

// Overwrites memory in a way the optimiser cannot drop.
void OSPWipeMemory(void* bytes, size_t length);

class COSPStreamCipher {
public:
    static constexpr UINT kRc4StateSize = 256;
    static constexpr UINT kContainerStateSize = 512;

    // stateSize must be a power of two from 2 up.
    explicit COSPStreamCipher(UINT stateSize);
    COSPStreamCipher(const COSPStreamCipher&) = delete;
    COSPStreamCipher& operator=(const COSPStreamCipher&) = delete;
    ~COSPStreamCipher();

    // Drops the old key; with a key of at least one byte, copies it and runs
    // the key schedule. Both indices restart at 0 in any case. FALSE (and no
    // key) when the copy cannot be allocated.
    BOOL SetKey(const BYTE* key, UINT length);
    BOOL HasKey() const { return !m_key.IsEmpty(); }
    UINT GetStateSize() const { return m_stateSize; }

    BYTE NextKeystreamByte();
    // XORs count bytes in place with the keystream (needs a key).
    void Apply(BYTE* bytes, size_t count);

private:
    void WipeState();

    UINT m_stateSize;
    UINT m_indexMask;
    COSPKeyCopy m_key;
    std::vector<BYTE> m_state;
    std::vector<BYTE> m_schedule;
    UINT m_i = 0;
    UINT m_j = 0;
};
