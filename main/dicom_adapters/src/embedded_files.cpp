#include "dicom_adapters/embedded_files.h"

#include <cstring>

#include "dicom_adapters/dicom_values.h"
#include "utility/string_array.h"

namespace {

constexpr uint32_t kEmbeddedFileSequence = 0xC0000008;
constexpr uint32_t kEmbeddedFile = 0xC0000009;
constexpr uint32_t kEmbeddedFileInfo = 0xC000000A;
constexpr uint16_t kEmbeddedFilesVrUN = qm::dicom::VrCode("UN");

// Little-endian reads over the raw block that never pass its end.
class RawReader {
public:
    RawReader(const BYTE* bytes, size_t length) : m_bytes(bytes), m_length(length) {}
    size_t Remaining() const { return m_length - m_position; }
    bool Word(uint16_t& value) { return Take(&value, 2); }
    bool Long(uint32_t& value) { return Take(&value, 4); }
    bool Skip(size_t count)
    {
        if (Remaining() < count)
            return false;
        m_position += count;
        return true;
    }
    bool Take(void* destination, size_t count)
    {
        if (Remaining() < count)
            return false;
        std::memcpy(destination, m_bytes + m_position, count);
        m_position += count;
        return true;
    }

private:
    const BYTE* m_bytes;
    size_t m_length;
    size_t m_position = 0;
};

bool ReadTag(RawReader& reader, uint32_t expected)
{
    uint16_t group = 0, element = 0;
    return reader.Word(group) && reader.Word(element) && ((uint32_t{group} << 16) | element) == expected;
}

}  // namespace

CString tagDICOMEmbeddedFileEntry::GetName() const
{
    const char* text = reinterpret_cast<const char*>(header);
    return CString(text, static_cast<int>(strnlen(text, kEmbeddedFileHeaderSize)));
}

void CKoDicomEmbeddedFiles::ParseRawBlock(const BYTE* bytes, size_t length,
                                          std::vector<tagDICOMEmbeddedFileEntry>& entries)
{
    if (!bytes)
        return;
    RawReader reader(bytes, length);
    for (;;) {
        uint16_t itemGroup = 0;
        uint32_t dataLength = 0;
        if (!reader.Word(itemGroup) || itemGroup != 0xFFFE || !reader.Skip(6) || !ReadTag(reader, kEmbeddedFile) ||
            !reader.Long(dataLength) || dataLength == 0 || reader.Remaining() < dataLength)
            return;
        tagDICOMEmbeddedFileEntry entry;
        // The length was checked against the bytes left before anything is allocated.
        entry.data.reset(new BYTE[dataLength]);
        entry.size = dataLength;
        uint32_t headerLength = 0;
        if (!reader.Take(entry.data.get(), dataLength) || !ReadTag(reader, kEmbeddedFileInfo) ||
            !reader.Long(headerLength) || headerLength != kEmbeddedFileHeaderSize ||
            !reader.Take(entry.header, kEmbeddedFileHeaderSize))
            return;
        entries.push_back(std::move(entry));
    }
}

void CKoDicomEmbeddedFiles::Parse()
{
    m_parsed = true;
    const Ko::Dicom::Element block = FindDicomElement(m_dataset, kEmbeddedFileSequence);
    if (!block)
        return;
    if (block.GetVR() == kEmbeddedFilesVrUN) {
        UINT length = 0;
        const std::unique_ptr<BYTE[]> bytes = GetElementBytesCopy(block, length);
        ParseRawBlock(bytes.get(), length, m_entries);
        return;
    }
    const UINT items = block.GetCount();
    for (UINT i = 0; i < items; ++i) {
        const Ko::Dicom::Dataset item = block.GetItem(i);
        if (!item)
            continue;
        const Ko::Dicom::Element info = FindDicomElement(item, kEmbeddedFileInfo);
        const Ko::Dicom::Element file = FindDicomElement(item, kEmbeddedFile);
        const uint8_t* header = nullptr;
        UINT headerLength = 0;
        const uint8_t* bytes = nullptr;
        UINT length = 0;
        if (!info || !info.GetBytes(header, headerLength) || headerLength != kEmbeddedFileHeaderSize || !header)
            continue;
        if (!file || !file.GetBytes(bytes, length) || length == 0 || !bytes)
            continue;
        tagDICOMEmbeddedFileEntry entry;
        std::memcpy(entry.header, header, kEmbeddedFileHeaderSize);
        entry.data.reset(new BYTE[length]);
        std::memcpy(entry.data.get(), bytes, length);
        entry.size = length;
        m_entries.push_back(std::move(entry));
    }
}

const std::vector<tagDICOMEmbeddedFileEntry>& CKoDicomEmbeddedFiles::GetEntries()
{
    if (!m_parsed)
        Parse();
    return m_entries;
}

BOOL DatasetHasEmbeddedFiles(const Ko::Dicom::Dataset& dataset)
{
    return !!FindDicomElement(dataset, kEmbeddedFileSequence);
}

BOOL DatasetHasEmbeddedFile(const Ko::Dicom::Dataset& dataset, const char* fileName)
{
    CKoDicomEmbeddedFiles files(dataset);
    for (const tagDICOMEmbeddedFileEntry& entry : files.GetEntries()) {
        if (entry.GetName().CompareNoCase(fileName ? fileName : "") == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL ListEmbeddedFileNames(const Ko::Dicom::Dataset& dataset, CStringArray& names)
{
    names.RemoveAll();
    CKoDicomEmbeddedFiles files(dataset);
    for (const tagDICOMEmbeddedFileEntry& entry : files.GetEntries())
        OSPAddUniqueString(entry.GetName(), names, FALSE);
    return names.GetSize() > 0;
}
