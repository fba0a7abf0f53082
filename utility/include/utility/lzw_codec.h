// The LZW coder and decoder of the compressed container: variable code width
// from 9 to 15 bits, codes packed most-significant bit first, and the control
// codes 256 (end of stream), 257 (one bit wider) and 258 (dictionary flush).
// The codec moves code bytes through the sink and source given to each call.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win_types.h"

class COSPLzwByteSink {
public:
    virtual ~COSPLzwByteSink() = default;
    virtual BOOL PutByte(BYTE value) = 0;
};

class COSPLzwByteSource {
public:
    virtual ~COSPLzwByteSource() = default;
    virtual BOOL GetByte(BYTE& value) = 0;
};

class COSPLzwCodec {
public:
    static constexpr int kEndCode = 256;
    static constexpr int kBumpCode = 257;
    static constexpr int kFlushCode = 258;
    static constexpr int kFirstCode = 259;
    static constexpr int kFirstBumpLimit = 511;
    static constexpr int kFirstWidth = 9;
    static constexpr int kMaxWidth = 15;
    static constexpr int kFlushAbove = 32767;
    static constexpr int kBankCount = 137;
    static constexpr int kBankSize = 256;
    static constexpr int kEntryCount = kBankCount * kBankSize;  // 35072
    static constexpr int kHashSize = 35023;
    static constexpr int kStackSize = 35023;

    // Where the decoder stands.
    enum class DecodeState {
        Running,     // more codes may follow
        EndReached,  // the end code was read
        Damaged,     // the stream broke a rule or ran out before its end code
    };

    COSPLzwCodec();
    COSPLzwCodec(const COSPLzwCodec&) = delete;
    COSPLzwCodec& operator=(const COSPLzwCodec&) = delete;
    ~COSPLzwCodec();

    // Starts a new section (dictionary emptied at its first byte, bit buffer
    // at a byte boundary); allocates the dictionary the first time. FALSE when
    // it cannot be allocated.
    BOOL PrepareDictionary();
    // Every entry free, next code 259, width 9, bump limit 511.
    void InitializeDictionary();

    // Coder: consumes bytes, writing completed code bytes to the sink; returns
    // how many input bytes were taken (fewer when a byte write failed).
    UINT Encode(const BYTE* bytes, UINT count, COSPLzwByteSink& sink);
    // Ends the section: pending code, the end code, the partly filled byte.
    BOOL FinishSection(COSPLzwByteSink& sink);
    // Ends the section without end code: pending code, partly filled byte.
    BOOL EndSection(COSPLzwByteSink& sink);
    // Marks the section finished without writing (the reading side).
    void CloseSection() { m_sectionState = kSectionFinished; }

    // Decoder: delivers up to count bytes, reading code bytes from the source.
    UINT Decode(BYTE* buffer, UINT count, COSPLzwByteSource& source);
    DecodeState GetDecodeState() const { return m_decodeState; }

    void ResetCompressedByteCount() { m_compressedBytes = 0; }
    uint64_t GetCompressedByteCount() const { return m_compressedBytes; }

private:
    struct Entry {
        int32_t code;    // coder: code value of the slot, -1 when free
        int32_t parent;  // code of the string without its last byte
        BYTE character;  // last byte of the string
    };
    static_assert(sizeof(Entry) == 12, "dictionary entries are 12 bytes");

    static constexpr int kSectionNotStarted = 1;
    static constexpr int kSectionActive = 0;
    static constexpr int kSectionFinished = -1;

    Entry& EntryAt(int index) { return m_banks[index / kBankSize][index % kBankSize]; }
    int FindSlot(int stringCode, BYTE character);

    BOOL EmitCode(int code, int width, COSPLzwByteSink& sink);
    BOOL FlushPartialByte(COSPLzwByteSink& sink);

    BOOL DecodeStep(COSPLzwByteSource& source);
    BOOL ReadFirstCode(COSPLzwByteSource& source);
    BOOL ReadCode(int width, int& code, COSPLzwByteSource& source);
    BOOL PushString(int code);
    BOOL Push(BYTE value);
    void MarkDamaged() { m_decodeState = DecodeState::Damaged; }

    std::unique_ptr<Entry[]> m_banks[kBankCount];
    std::unique_ptr<BYTE[]> m_stack;
    BOOL m_allocated = FALSE;
    int m_sectionState = kSectionNotStarted;
    int m_stackCount = 0;
    int m_nextCode = kFirstCode;
    int m_oldCode = 0;
    int m_width = kFirstWidth;
    int m_bumpLimit = kFirstBumpLimit;
    int m_stringCode = 0;
    BYTE m_character = 0;
    BYTE m_rack = 0;
    BYTE m_mask = 0x80;
    uint64_t m_compressedBytes = 0;
    BOOL m_writeFailed = FALSE;
    DecodeState m_decodeState = DecodeState::Running;
};
