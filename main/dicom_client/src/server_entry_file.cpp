// The entry records of the definitions file: the current record and the two
// older layouts that are still read. All counts are checked against the
// bytes left in the file before anything is allocated for them.
#include <cstring>

#include "dicom_client/server_entry.h"
#include "utility/buffered_file.h"
#include "utility/memory_file.h"
#include "utility/translator.h"
#include "utility/last_error.h"

namespace {

constexpr uint32_t kReservedBlockSize = 28;

class EntryReader {
public:
    explicit EntryReader(COSPBufferedFile& file) : m_file(file)
    {
        const DWORD size = OSPStatFileSize(file.GetFileName());
        m_size = size;
    }

    bool U32(uint32_t& value)
    {
        unsigned int read = 0;
        if (!m_file.Read(read))
            return false;
        value = read;
        return true;
    }
    bool Flag(BOOL& value)
    {
        uint32_t read = 0;
        if (!U32(read))
            return false;
        value = static_cast<BOOL>(read);
        return true;
    }
    bool U64(uint64_t& value)
    {
        ULONGLONG read = 0;
        if (!m_file.Read(read))
            return false;
        value = read;
        return true;
    }
    bool U16(uint16_t& value)
    {
        unsigned short read = 0;
        if (!m_file.Read(read))
            return false;
        value = read;
        return true;
    }
    bool Text(CString& value) { return m_file.ReadString(value) != FALSE; }
    bool Skip(uint32_t count) { return m_file.Skip(count) == static_cast<int>(count); }
    bool OptionIfSet(uint64_t& options, uint64_t option)
    {
        uint32_t value = 0;
        if (!U32(value))
            return false;
        if (value != 0)
            options |= option;
        return true;
    }
    bool ShortOptionIfSet(uint64_t& options, uint64_t option)
    {
        uint16_t value = 0;
        if (!U16(value))
            return false;
        if (value != 0)
            options |= option;
        return true;
    }

    // A count of items of at least unitSize bytes each; a count the rest of
    // the file cannot hold is damage, not a reason to allocate.
    bool Count(uint32_t unitSize, uint32_t& count)
    {
        if (!U32(count))
            return false;
        const int position = m_file.GetPosition();
        const uint64_t left = position >= 0 && m_size > static_cast<uint64_t>(position) ? m_size - position : 0;
        return static_cast<uint64_t>(count) * unitSize <= left;
    }
    bool Tags(std::vector<uint32_t>& tags)
    {
        uint32_t count = 0;
        if (!Count(4, count))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t tag = 0;
            if (!U32(tag))
                return false;
            tags.push_back(tag);
        }
        return true;
    }
    bool SkipRecords(uint32_t recordSize)
    {
        uint32_t count = 0;
        return Count(recordSize, count) && Skip(count * recordSize);
    }
    // Rules stored as sized blocks (current) or as raw records (older).
    bool Rules(std::vector<_KoDICOMTagValuePair>& rules, bool sized)
    {
        uint32_t count = 0;
        if (!Count(sized ? 4 : sizeof(_KoDICOMTagValuePair), count))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            _KoDICOMTagValuePair pair{};
            const bool ok = sized ? m_file.ReadSizedBlock(&pair, sizeof(pair)) != FALSE
                                  : m_file.ReadBytes(&pair, sizeof(pair)) == static_cast<int>(sizeof(pair));
            if (!ok)
                return false;
            // The writer terminates the value; a damaged file may not.
            pair.value[sizeof(pair.value) - 1] = '\0';
            rules.push_back(pair);
        }
        return true;
    }
    bool Encryption(uint32_t& encryption)
    {
        uint32_t code = 0;
        if (!U32(code))
            return false;
        switch (code) {
        case 0xABCD0001: encryption = CKoDicomServerEntry::GeneralSsl; break;
        case 0xABCD0002: encryption = CKoDicomServerEntry::Tls; break;
        default: encryption = CKoDicomServerEntry::NoEncryption; break;
        }
        return true;
    }

private:
    COSPBufferedFile& m_file;
    uint64_t m_size = 0;
};

// The fields the two older layouts share at their start.
bool ReadOlderStart(EntryReader& in, CKoDicomServerEntry& entry)
{
    return in.Flag(entry.m_enabled) && in.Text(entry.m_name) && in.Text(entry.m_serverAeTitle) &&
           in.Text(entry.m_host) && in.U32(entry.m_port) && in.Text(entry.m_clientAeTitle) &&
           in.U32(entry.m_clientPort) && in.Encryption(entry.m_encryption) && in.Skip(12) &&
           in.Text(entry.m_certificateFile) && in.Text(entry.m_nameFormat);
}

}  // namespace

BOOL CKoDicomServerEntry::Read(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion)
{
    Reset();
    if (listMagic == kFirstListMagic)
        return ReadFirstFormat(file, listMagic, listVersion);
    if (listMagic == kListMagic && listVersion <= 9)
        return ReadSecondFormat(file, listMagic, listVersion);
    return ReadEntryRecord(file);
}

BOOL CKoDicomServerEntry::ReadCurrent(COSPBufferedFile& file)
{
    Reset();
    return ReadEntryRecord(file);
}

BOOL CKoDicomServerEntry::ReadFirstFormat(COSPBufferedFile& file, uint32_t, uint32_t version)
{
    m_temporary = FALSE;
    EntryReader in(file);
    if (!ReadOlderStart(in, *this) || !in.SkipRecords(8) || !in.Tags(m_tagsToRemove))
        return FALSE;
    if (version <= 1)
        return TRUE;
    uint32_t kind = 0;
    if (!in.U32(kind))
        return FALSE;
    m_serverType = kind == 1 ? Worklist : DataStorage | DataRetrieval;
    if (version <= 2)
        return TRUE;
    if (!in.Text(m_institutionName) || !in.Text(m_institutionAddress) || !in.Text(m_departmentName) ||
        !in.U32(m_overwriteInstitution))
        return FALSE;
    if (version <= 3)
        return TRUE;
    if (!in.Skip(kReservedBlockSize))
        return FALSE;
    if (version <= 4)
        return TRUE;
    if (!in.OptionIfSet(m_options, AutoStorageCommitment))
        return FALSE;
    if (version <= 5)
        return TRUE;
    if (!in.Tags(m_mandatoryTags))
        return FALSE;
    if (version <= 6)
        return TRUE;
    if (!in.Skip(64))
        return FALSE;
    if (version <= 7)
        return TRUE;
    if (!in.OptionIfSet(m_options, DentalModalitiesAsCr))
        return FALSE;
    if (version <= 8)
        return TRUE;
    return in.OptionIfSet(m_options, SplitMultiFrame);
}

BOOL CKoDicomServerEntry::ReadSecondFormat(COSPBufferedFile& file, uint32_t, uint32_t version)
{
    m_temporary = FALSE;
    EntryReader in(file);
    if (!ReadOlderStart(in, *this) || !in.SkipRecords(160) || !in.Tags(m_tagsToRemove) ||
        !in.U32(m_serverType) || !in.Text(m_institutionName) || !in.Text(m_institutionAddress) ||
        !in.Text(m_departmentName) || !in.U32(m_overwriteInstitution) || !in.Skip(kReservedBlockSize) ||
        !in.OptionIfSet(m_options, AutoStorageCommitment) || !in.Tags(m_mandatoryTags) ||
        !in.U32(m_maximumPduLength))
        return FALSE;
    if (version < 2)
        return TRUE;
    if (!in.Flag(m_forwardingTarget) || !in.Rules(m_routingRules, false))
        return FALSE;
    if (version < 3)
        return TRUE;
    if (!in.ShortOptionIfSet(m_options, GenericMoveAddresses) || !in.ShortOptionIfSet(m_options, GenericMoveAeTitles))
        return FALSE;
    if (version < 4)
        return TRUE;
    if (!in.OptionIfSet(m_options, DentalModalitiesAsCr))
        return FALSE;
    if (version < 5)
        return TRUE;
    return in.OptionIfSet(m_options, RemoveCustomTags) && in.OptionIfSet(m_options, SplitMultiFrame);
}

BOOL CKoDicomServerEntry::ReadEntryRecord(COSPBufferedFile& file)
{
    m_temporary = FALSE;
    EntryReader in(file);
    uint32_t preamble = 0, entryVersion = 0;
    if (!in.U32(preamble) || !in.U32(entryVersion)) {
        OSPLastError = OSPTranslate("Unable to read definition preamble.");
        return FALSE;
    }
    if (preamble != kListMagic) {
        OSPLastError = OSPTranslate("New, unsupported version of the DICOM servers definition detected.  Unable to "
                                    "read the DICOM server definition.");
        return FALSE;
    }
    char reserved[kReservedBlockSize];
    return in.U32(m_serverType) && in.U64(m_options) && in.U64(m_reservedOptions) && in.Flag(m_enabled) &&
           in.Flag(m_forwardingTarget) && in.Text(m_name) && in.Text(m_serverAeTitle) && in.Text(m_host) &&
           in.U32(m_port) && in.Text(m_clientAeTitle) && in.U32(m_clientPort) && in.U32(m_encryption) &&
           in.Text(m_certificateFile) && in.Text(m_nameFormat) && in.U32(m_maximumPduLength) &&
           in.Text(m_institutionName) && in.Text(m_institutionAddress) && in.Text(m_departmentName) &&
           in.U32(m_overwriteInstitution) && file.ReadSizedBlock(reserved, sizeof(reserved)) &&
           in.Tags(m_tagsToRemove) && in.Tags(m_mandatoryTags) && in.Rules(m_routingRules, true);
}

BOOL CKoDicomServerEntry::Write(COSPMemoryFile& out) const
{
    const auto u32 = [&](uint32_t value) { return out.Write(static_cast<unsigned int>(value)) != FALSE; };
    const auto u64 = [&](uint64_t value) { return out.Write(static_cast<ULONGLONG>(value)) != FALSE; };
    const auto text = [&](const CString& value) { return out.WriteString(value) != FALSE; };
    const auto tags = [&](const std::vector<uint32_t>& list) {
        if (!u32(static_cast<uint32_t>(list.size())))
            return false;
        for (uint32_t tag : list) {
            if (!u32(tag))
                return false;
        }
        return true;
    };
    const char reserved[kReservedBlockSize] = {};
    if (!(u32(kListMagic) && u32(kCurrentVersion) && u32(m_serverType) && u64(m_options) && u64(m_reservedOptions) &&
          u32(static_cast<uint32_t>(m_enabled)) && u32(static_cast<uint32_t>(m_forwardingTarget)) && text(m_name) &&
          text(m_serverAeTitle) && text(m_host) && u32(m_port) && text(m_clientAeTitle) && u32(m_clientPort) &&
          u32(m_encryption) && text(m_certificateFile) && text(m_nameFormat) && u32(m_maximumPduLength) &&
          text(m_institutionName) && text(m_institutionAddress) && text(m_departmentName) &&
          u32(m_overwriteInstitution) && out.WriteSizedBlock(reserved, sizeof(reserved)) && tags(m_tagsToRemove) &&
          tags(m_mandatoryTags) && u32(static_cast<uint32_t>(m_routingRules.size()))))
        return FALSE;
    for (const _KoDICOMTagValuePair& rule : m_routingRules) {
        // Bytes after the terminator carry no meaning; they are written as zeros.
        _KoDICOMTagValuePair clean{};
        clean.tag = rule.tag;
        std::strncpy(clean.value, rule.value, sizeof(clean.value) - 1);
        if (!out.WriteSizedBlock(&clean, sizeof(clean)))
            return FALSE;
    }
    return TRUE;
}
