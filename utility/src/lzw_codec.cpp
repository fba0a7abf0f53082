#include "utility/lzw_codec.h"

#include <cstring>
#include <new>

COSPLzwCodec::COSPLzwCodec() = default;
COSPLzwCodec::~COSPLzwCodec() = default;

BOOL COSPLzwCodec::PrepareDictionary() {
    m_sectionState = kSectionNotStarted;
    m_stackCount = 0;
    m_rack = 0;
    m_mask = 0x80;
    m_writeFailed = FALSE;
    m_decodeState = DecodeState::Running;
    if (m_allocated) {
        std::memset(m_stack.get(), 0, kStackSize);
        return TRUE;
    }
    m_stack.reset(new (std::nothrow) BYTE[kStackSize]());
    bool ok = m_stack != nullptr;
    for (int bank = 0; ok && bank < kBankCount; ++bank) {
        m_banks[bank].reset(new (std::nothrow) Entry[kBankSize]());
        ok = m_banks[bank] != nullptr;
    }
    if (!ok) {
        for (auto& bank : m_banks)
            bank.reset();
        m_stack.reset();
        return FALSE;
    }
    m_allocated = TRUE;
    return TRUE;
}

void COSPLzwCodec::InitializeDictionary() {
    if (m_allocated) {
        for (auto& bank : m_banks)
            for (int slot = 0; slot < kBankSize; ++slot)
                bank[slot].code = -1;
    }
    m_nextCode = kFirstCode;
    m_width = kFirstWidth;
    m_bumpLimit = kFirstBumpLimit;
}

// Open addressing over the first kHashSize entries; a slot answers when it
// is free or holds the same string.
int COSPLzwCodec::FindSlot(int stringCode, BYTE character) {
    int index = (static_cast<int>(character) << 7) ^ stringCode;
    const int offset = index == 0 ? 1 : kHashSize - index;
    for (;;) {
        const Entry& entry = EntryAt(index);
        if (entry.code == -1 || (entry.parent == stringCode && entry.character == character))
            return index;
        index -= offset;
        if (index < 0)
            index += kHashSize;
    }
}

BOOL COSPLzwCodec::EmitCode(int code, int width, COSPLzwByteSink& sink) {
    for (int bit = width - 1; bit >= 0; --bit) {
        if ((code >> bit) & 1)
            m_rack |= m_mask;
        m_mask >>= 1;
        if (m_mask == 0) {
            const BYTE full = m_rack;
            m_rack = 0;
            m_mask = 0x80;
            if (!sink.PutByte(full)) {
                m_writeFailed = TRUE;
                return FALSE;
            }
            ++m_compressedBytes;
        }
    }
    return TRUE;
}

BOOL COSPLzwCodec::FlushPartialByte(COSPLzwByteSink& sink) {
    if (m_mask == 0x80)
        return TRUE;
    const BYTE partial = m_rack;
    m_rack = 0;
    m_mask = 0x80;
    if (!sink.PutByte(partial)) {
        m_writeFailed = TRUE;
        return FALSE;
    }
    return TRUE;
}

UINT COSPLzwCodec::Encode(const BYTE* bytes, UINT count, COSPLzwByteSink& sink) {
    if (bytes == nullptr || count == 0 || !m_allocated)
        return 0;
    // After a broken write, or once the end code is out, further bytes could
    // never be decoded: take none.
    if (m_writeFailed || m_sectionState == kSectionFinished)
        return 0;
    UINT taken = 0;
    if (m_sectionState == kSectionNotStarted) {
        m_rack = 0;
        m_mask = 0x80;
        m_stringCode = bytes[0];
        m_sectionState = kSectionActive;
        InitializeDictionary();
        taken = 1;
    }
    for (; taken < count; ++taken) {
        const BYTE c = bytes[taken];
        Entry& slot = EntryAt(FindSlot(m_stringCode, c));
        if (slot.code != -1) {
            m_stringCode = slot.code;
            continue;
        }
        slot.code = m_nextCode++;
        slot.parent = m_stringCode;
        slot.character = c;
        if (!EmitCode(m_stringCode, m_width, sink))
            return taken;
        m_stringCode = c;
        if (m_nextCode > kFlushAbove) {
            if (!EmitCode(kFlushCode, m_width, sink))
                return taken + 1;
            InitializeDictionary();
        } else if (m_nextCode > m_bumpLimit) {
            if (!EmitCode(kBumpCode, m_width, sink))
                return taken + 1;
            ++m_width;
            m_bumpLimit = m_bumpLimit * 2 + 1;
        }
    }
    return taken;
}

BOOL COSPLzwCodec::FinishSection(COSPLzwByteSink& sink) {
    if (m_sectionState == kSectionFinished)
        return !m_writeFailed;
    const bool wroteBytes = m_sectionState == kSectionActive;
    m_sectionState = kSectionFinished;
    if (m_writeFailed || !m_allocated)
        return FALSE;
    if (wroteBytes && !EmitCode(m_stringCode, m_width, sink))
        return FALSE;
    if (!EmitCode(kEndCode, wroteBytes ? m_width : kFirstWidth, sink))
        return FALSE;
    return FlushPartialByte(sink);
}

BOOL COSPLzwCodec::EndSection(COSPLzwByteSink& sink) {
    const bool wroteBytes = m_sectionState == kSectionActive;
    m_sectionState = kSectionFinished;
    if (m_writeFailed)
        return FALSE;
    if (wroteBytes && !EmitCode(m_stringCode, m_width, sink))
        return FALSE;
    return FlushPartialByte(sink);
}

UINT COSPLzwCodec::Decode(BYTE* buffer, UINT count, COSPLzwByteSource& source) {
    if (buffer == nullptr || count == 0 || !m_allocated)
        return 0;
    UINT delivered = 0;
    for (;;) {
        while (m_stackCount > 0 && delivered < count)
            buffer[delivered++] = m_stack[--m_stackCount];
        if (delivered == count)
            break;
        if (!DecodeStep(source) || m_stackCount == 0)
            break;
    }
    return delivered;
}

BOOL COSPLzwCodec::DecodeStep(COSPLzwByteSource& source) {
    if (m_decodeState != DecodeState::Running)
        return FALSE;
    if (m_sectionState == kSectionNotStarted) {
        m_sectionState = kSectionActive;
        m_rack = 0;
        m_mask = 0x80;
        InitializeDictionary();
        return ReadFirstCode(source);
    }
    for (;;) {
        int code = 0;
        if (!ReadCode(m_width, code, source))
            return FALSE;
        if (code == kEndCode) {
            m_decodeState = DecodeState::EndReached;
            return TRUE;
        }
        if (code == kBumpCode) {
            if (m_width >= kMaxWidth) {
                MarkDamaged();
                return FALSE;
            }
            ++m_width;
            continue;
        }
        if (code == kFlushCode) {
            InitializeDictionary();
            return ReadFirstCode(source);
        }
        if (code > m_nextCode || m_nextCode >= kEntryCount) {
            MarkDamaged();
            return FALSE;
        }
        if (code == m_nextCode) {
            // The string being defined right now: the previous one plus its
            // own first byte.
            if (!Push(m_character) || !PushString(m_oldCode))
                return FALSE;
        } else if (!PushString(code)) {
            return FALSE;
        }
        m_character = m_stack[m_stackCount - 1];
        Entry& entry = EntryAt(m_nextCode++);
        entry.parent = m_oldCode;
        entry.character = m_character;
        m_oldCode = code;
        return TRUE;
    }
}

// The first code of a section or after a flush has no predecessor to extend,
// so only a literal byte or the end code can stand there.
BOOL COSPLzwCodec::ReadFirstCode(COSPLzwByteSource& source) {
    int code = 0;
    if (!ReadCode(m_width, code, source))
        return FALSE;
    m_oldCode = code;
    if (code == kEndCode) {
        m_decodeState = DecodeState::EndReached;
        return TRUE;
    }
    if (code > 255) {
        MarkDamaged();
        return FALSE;
    }
    m_character = static_cast<BYTE>(code);
    return Push(m_character);
}

BOOL COSPLzwCodec::ReadCode(int width, int& code, COSPLzwByteSource& source) {
    code = 0;
    for (int bit = width - 1; bit >= 0; --bit) {
        if (m_mask == 0x80 && !source.GetByte(m_rack)) {
            MarkDamaged();  // the stream stopped before its end code
            return FALSE;
        }
        if (m_rack & m_mask)
            code |= 1 << bit;
        m_mask >>= 1;
        if (m_mask == 0)
            m_mask = 0x80;
    }
    return TRUE;
}

BOOL COSPLzwCodec::PushString(int code) {
    while (code > 255) {
        if (code < kFirstCode || code >= m_nextCode || code >= kEntryCount) {
            MarkDamaged();
            return FALSE;
        }
        const Entry& entry = EntryAt(code);
        if (!Push(entry.character))
            return FALSE;
        code = entry.parent;
    }
    if (code < 0) {
        MarkDamaged();
        return FALSE;
    }
    return Push(static_cast<BYTE>(code));
}

BOOL COSPLzwCodec::Push(BYTE value) {
    if (m_stackCount >= kStackSize) {
        MarkDamaged();
        return FALSE;
    }
    m_stack[m_stackCount++] = value;
    return TRUE;
}
