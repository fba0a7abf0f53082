// DICOMDIR files: the record tree taken from the items of (0004,1220) by
// their offsets, the file image written with the offsets filled in, and the
// directory exports.
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Ko/DicomDirectory.h"
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/byte_swap.h"
#include "kodicom/charset.h"
#include "kodicom/dataset_writer.h"
#include "kodicom/directory.h"
#include "kodicom/element.h"
#include "kodicom/element_header.h"
#include "kodicom/errors.h"
#include "kodicom/file_meta.h"
#include "kodicom/stream_reader.h"
#include "kodicom/transfer_syntax.h"
#include "kodicom/vr.h"
#include "path.h"
#include "platform/codepage.h"

namespace ko::dicom {

// Reads value 0 as 32 raw bits: unsigned as it is, signed and float by their bit pattern, so a
// stored -1 comes back as 4294967295 and a float 1.0 as 0x3F800000. A missing tag, an empty value
// or another value type throws, so a returned 0 was really stored, and callers take it to mean
// that no record is linked.
uint32_t read_offset(const Vu::Dicom::Dataset& dataset, uint32_t tag)
{
    const Vu::Dicom::Element* element = dataset.FindElement(tag);
    if (!element)
        throw std::range_error("No such tag");
    const element_value& value = element->Value();
    if (value.empty())
        throw bad_value_access();
    if (const uint32_t* u = value.at<uint32_t>(0))
        return *u;
    if (const int32_t* s = value.at<int32_t>(0))
        return static_cast<uint32_t>(*s);
    if (const float* f = value.at<float>(0)) {
        uint32_t bits;
        std::memcpy(&bits, f, 4);
        return bits;
    }
    throw bad_value_access();
}

// Moves out the item whose recorded position equals offset. The search starts at hint, so records
// linked in file order are found at the first step, and any other order costs at most one full
// pass. Each slot gives up its item once, which bounds the whole walk by the number of items.
Ko::Handle<Vu::Dicom::Dataset> take_item_at(element_value& items, uint32_t offset, size_t& hint)
{
    value_array<item_slot>& slots = items.values<item_slot>();
    const size_t count = slots.size();
    for (size_t step = 0; step < count; ++step) {
        // With 5 slots and hint 4 the order is 4, 0, 1, 2, 3. After the last slot was taken hint
        // equals count, and the remainder brings it back to 0. With no slots the loop body, and so
        // the division, is not reached.
        const size_t at = (hint + step) % count;
        item_slot& slot = slots[at];
        if (!slot.Get())
            continue;  // taken already: an offset that names it again is a loop
        if (read_offset(*slot.Get(), kItemTag) != offset)
            continue;
        Ko::Handle<Vu::Dicom::Dataset> item = std::move(slot);
        // The null slot is the mark the test above relies on, so it is set outright and not left
        // to the state after the move.
        slot = item_slot();
        item->Take(kItemTag);
        hint = at + 1;
        return item;
    }
    throw_error(errc::invalid_message_encoding);
}

}  // namespace ko::dicom

namespace Vu::Dicom {
namespace {

using ko::dicom::element_value;
using ko::dicom::item_slot;
using ko::dicom::value_type;
namespace vr = ko::dicom::vr;

constexpr uint32_t kFirstRootOffset = 0x00041200;
constexpr uint32_t kLastRootOffset = 0x00041202;
constexpr uint32_t kConsistencyFlag = 0x00041212;
constexpr uint32_t kRecordSequence = 0x00041220;
constexpr uint32_t kNextOffset = 0x00041400;
constexpr uint32_t kInUse = 0x00041410;
constexpr uint32_t kLowerOffset = 0x00041420;
constexpr uint32_t kReferencedFileId = 0x00041500;

// Items inside a record (code sequences, icons) carry the reader's position
// elements too; they are bookkeeping of the read, not attributes.
void StripPositions(Dataset& top)
{
    // Borrowed pointers: nested datasets stay owned by the items that hold them. Deep nesting
    // lengthens this list instead of the call stack.
    std::vector<Dataset*> work{&top};
    while (!work.empty()) {
        Dataset* dataset = work.back();
        work.pop_back();
        // Done before the elements are walked, because taking one out during the loop would change
        // the range being iterated.
        dataset->Take(ko::dicom::kItemTag);
        for (const Dataset::ElementHandle& element : dataset->Elements())
            if (element->Value().type() == value_type::items)
                for (const item_slot& item : element->Value().span<item_slot>())
                    if (item.Get())
                        work.push_back(item.Get());
    }
}

}  // namespace

// Needs the sequence as the reader left it, each item still carrying its position. The first root
// offset must be present even for an empty directory, where it is 0 and the sequence is not looked
// at.
void Directory::TakeRecordsFromDataset()
{
    Dataset& dataset = Data();
    const uint32_t first = ko::dicom::read_offset(dataset, kFirstRootOffset);
    if (first != 0) {
        Element* sequence = dataset.FindElement(kRecordSequence);
        if (!sequence)
            throw std::range_error("No such tag");
        element_value& items = sequence->Value();
        size_t hint = 0;
        // Siblings follow their next offsets; each record's children wait
        // on a work list instead of a deeper call, so that no chain of
        // lower-level offsets, however long, runs the stack out.
        struct Pending {
            RecordList* list;
            uint32_t offset;
        };
        std::vector<Pending> work{{&m_roots, first}};
        while (!work.empty()) {
            // A copy, since the push_back below may move the vector's storage.
            const Pending pending = work.back();
            work.pop_back();
            for (uint32_t offset = pending.offset; offset != 0;) {
                Ko::Handle<Dataset> item = ko::dicom::take_item_at(items, offset, hint);
                // Both links are read before the item is moved into its record. A record lacking
                // either element throws.
                const uint32_t next = ko::dicom::read_offset(*item.Get(), kNextOffset);
                const uint32_t lower = ko::dicom::read_offset(*item.Get(), kLowerOffset);
                StripPositions(*item.Get());
                RecordHandle record = DirectoryRecord::Create(std::move(item));
                if (!record.Get())
                    throw std::bad_alloc();
                // The pointer is taken while the handle is still held here. Moving the handle into
                // the list does not move the record itself, so the pointer stays good while the
                // lists grow.
                if (lower != 0)
                    work.push_back({&record->Children(), lower});
                pending.list->push_back(std::move(record));
                offset = next;
            }
        }
    }
    // Removed even when no root was named: from here on the tree alone holds the records, and
    // WriteDirectoryImage builds the sequence anew from it.
    dataset.Take(kRecordSequence);
    StripPositions(dataset);

    // A second walk over the finished tree notes the first component of each file ID: the values
    // DISC and IM1 add DISC. A record without a file ID adds nothing, but its children are still
    // visited.
    std::vector<const RecordList*> lists{&m_roots};
    while (!lists.empty()) {
        const RecordList* list = lists.back();
        lists.pop_back();
        for (auto record = list->rbegin(); record != list->rend(); ++record) {
            const Element* fileId = (*record)->Data().FindElement(kReferencedFileId);
            if (fileId && fileId->Value().type() == value_type::text && !fileId->Value().empty())
                m_used.insert(fileId->Value().values<std::string>()[0]);
            lists.push_back(&(*record)->Children());
        }
    }
}

namespace {

// Makes an element with one number. US narrows the value to 16 bits, so it must not exceed 65535;
// any other code is stored as 32 bits.
Ko::Handle<Element> Numbers(uint32_t tag, uint16_t code, uint32_t value)
{
    Ko::Handle<Element> element;
    if (code == vr::US) {
        element_value v(value_type::uint16, 1);
        v.values<uint16_t>()[0] = static_cast<uint16_t>(value);
        element = Element::CreateWithValue(tag, code, std::move(v));
    } else {
        element_value v(value_type::uint32, 1);
        v.values<uint32_t>()[0] = value;
        element = Element::CreateWithValue(tag, code, std::move(v));
    }
    if (!element.Get())
        throw std::bad_alloc();
    return element;
}

// The output of the directory writer: a growing block, every offset the
// position of an item tag counted from the preamble's first byte.
class DirectoryBytes {
public:
    std::vector<uint8_t> bytes;

    uint32_t Position() const
    {
        // Offsets are 32-bit fields. Without this check a position of 4294967296 would be cut to
        // 0, which reads as no link.
        if (bytes.size() > std::numeric_limits<uint32_t>::max())
            ko::dicom::throw_error(ko::dicom::errc::invalid_field_length);
        return static_cast<uint32_t>(bytes.size());
    }
    // Overwrites four bytes already written. The place is an index and not a pointer because the
    // block moves as it grows, and the caller must make sure that it is the start of a UL value.
    void Patch(size_t at, uint32_t value) { ko::dicom::store32(bytes.data() + at, value, false); }
    // Writes an 8-byte header without a VR, the form of items and delimiters: group, element,
    // length. Tag 0xFFFEE000 goes out as FFFE, then E000.
    void Tag(uint32_t tag, uint32_t length)
    {
        uint8_t header[8];
        ko::dicom::store16(header, static_cast<uint16_t>(tag >> 16), false);
        ko::dicom::store16(header + 2, static_cast<uint16_t>(tag), false);
        ko::dicom::store32(header + 4, length, false);
        bytes.insert(bytes.end(), header, header + 8);
    }
    // Elements in a fresh context: each record or run chooses its own
    // character set from its own (0008,0005).
    void Elements(std::span<const Dataset::ElementHandle> elements)
    {
        ko::dicom::write_context context;
        context.flags = ko::dicom::write_context::kDelimitSequences;
        context.encoding = &ko::dicom::explicit_vr_little_endian();
        context.characterSet = &ko::dicom::ascii_charset();
        ko::dicom::append_elements(bytes, elements, context);
    }
};

// A view of the elements with tags from first to last, both included. It points into the dataset
// and holds only while that is unchanged.
std::span<const Dataset::ElementHandle> Between(const Dataset& dataset, uint32_t first, uint32_t last)
{
    const size_t from = dataset.LowerBound(first);
    // For 0xFFFFFFFF, last + 1 would wrap to 0 and the range would come out empty, so the end of
    // the dataset is used.
    const size_t to = last == 0xFFFFFFFF ? dataset.Size() : dataset.LowerBound(last + 1);
    return dataset.Elements().subspan(from, to > from ? to - from : 0);
}

}  // namespace

// Writes the image in one pass: each offset goes out as 0 and is patched once the item it names is
// about to be written. The directory itself is only read.
std::vector<uint8_t> WriteDirectoryImage(const Directory& directory)
{
    const Dataset& dataset = directory.Data();
    DirectoryBytes out;
    out.bytes.assign(128, 0);
    out.bytes.insert(out.bytes.end(), {'D', 'I', 'C', 'M'});

    // File meta information: the dataset's own group 0002, completed.
    Ko::Handle<Dataset> meta = Dataset::Create();
    if (!meta.Get())
        throw std::bad_alloc();
    // The group length is left behind, as it describes the group before its completion.
    for (const Dataset::ElementHandle& element : dataset.GetGroup(0x0002))
        if (element->Tag() != 0x00020000)
            meta->Put(element);
    CompleteFileMeta(*meta.Get(), dataset);
    {
        ko::dicom::write_context context;
        context.encoding = &ko::dicom::explicit_vr_little_endian();
        context.characterSet = &ko::dicom::ascii_charset();
        ko::dicom::append_meta(out.bytes, meta->Elements(), context);
    }

    out.Elements(Between(dataset, 0x00030000, 0x000411FF));
    Ko::Handle<Dataset> offsets = Dataset::Create();
    if (!offsets.Get())
        throw std::bad_alloc();
    // Zeros hold the places of the offsets. In an empty directory they stay, and
    // TakeRecordsFromDataset reads a first root of 0 as no records.
    offsets->Put(Numbers(kFirstRootOffset, vr::UL, 0));
    offsets->Put(Numbers(kLastRootOffset, vr::UL, 0));
    offsets->Put(Numbers(kConsistencyFlag, vr::US, 0));
    // If 400 bytes stand here, the first offset's value is at 408 and its element ends at 412; the
    // second value follows its own 8-byte header at 420, which is 408 + 12.
    const size_t firstRoot = out.bytes.size() + 8;  // behind an 8-byte UL header
    const size_t lastRoot = firstRoot + 12;
    out.Elements(offsets->Elements());
    out.Elements(Between(dataset, kConsistencyFlag + 1, kRecordSequence - 1));

    const RecordList& roots = directory.Roots();
    if (!roots.empty()) {
        // Twelve bytes: tag, SQ, two zero bytes and an undefined length, which the sequence
        // delimiter after the loop closes. The next byte is the first item's tag, so its position
        // can be patched in at once.
        static const uint8_t sequence[] = {0x04, 0x00, 0x20, 0x12, 'S', 'Q', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        out.bytes.insert(out.bytes.end(), sequence, sequence + sizeof sequence);
        out.Patch(firstRoot, out.Position());

        Ko::Handle<Dataset> links = Dataset::Create();
        if (!links.Get())
            throw std::bad_alloc();
        // One set of link elements serves all records, because the offsets are patched in the
        // written bytes and not here. A 0 left in place marks the last sibling or a record without
        // children.
        links->Put(Numbers(kNextOffset, vr::UL, 0));
        links->Put(Numbers(kInUse, vr::US, 0xFFFF));
        links->Put(Numbers(kLowerOffset, vr::UL, 0));

        // Depth-first pre-order without recursion: each level remembers
        // where the item before stands waiting for its next sibling's offset.
        struct Level {
            const RecordList* list;
            size_t index;
            size_t nextPatch;  // 0: none waiting
        };
        std::vector<Level> levels{{&roots, 0, 0}};
        while (!levels.empty()) {
            Level& level = levels.back();
            // A sibling's position is known only when the whole subtree before it is written. For
            // roots A and C with B below A, the order is A, B, C: B's level runs out and is
            // popped, then A's next offset gets the position where C begins.
            if (level.nextPatch != 0 && level.index < level.list->size())
                out.Patch(level.nextPatch, out.Position());
            level.nextPatch = 0;
            if (level.index == level.list->size()) {
                levels.pop_back();
                continue;
            }
            const DirectoryRecord& record = *(*level.list)[level.index++].Get();
            const uint32_t at = out.Position();
            // Each root overwrites this, so the last one written remains.
            if (levels.size() == 1)
                out.Patch(lastRoot, at);
            out.Tag(ko::dicom::kItemTag, ko::dicom::kUndefinedLength);
            // With the item tag at 1000 the links begin at 1008. The next offset's value is at
            // 1016; its element takes 12 bytes and the in-use flag 10, so the lower offset's
            // header is at 1030 and its value at 1038.
            const size_t next = out.bytes.size() + 8, lower = out.bytes.size() + 12 + 10 + 8;
            out.Elements(links->Elements());
            // Starts above the lower offset, so link elements that a record kept from reading are
            // not written a second time.
            out.Elements(Between(record.Data(), kLowerOffset + 1, 0xFFFFFFFF));
            out.Tag(ko::dicom::kItemDelimitationTag, 0);
            // Set before the push below, which may move the levels and leave the reference
            // dangling.
            level.nextPatch = next;
            if (!record.Children().empty()) {
                out.Patch(lower, out.Position());
                levels.push_back({&record.Children(), 0, 0});
            }
        }
        out.Tag(ko::dicom::kSequenceDelimitationTag, 0);
    }
    out.Elements(Between(dataset, kRecordSequence + 1, 0xFFFFFFFF));
    out.Position();  // the offsets must fit
    // A member of a local is not moved by a plain return, and the whole image would be copied.
    return std::move(out.bytes);
}

// Calls next until it returns 0. Each call sets the pointer to a block and returns its size.
void ReadDirectory(Directory& directory, const std::function<size_t(const uint8_t*&)>& next)
{
    ko::dicom::stream_reader reader;
    reader.reset(3);
    const uint8_t* bytes = nullptr;
    for (size_t got = next(bytes); got != 0; got = next(bytes))
        reader.feed(bytes, got);
    // Input that ends inside an element is refused before the directory's dataset is cleared, so
    // its elements are still there after this error.
    if (!reader.at_element_boundary())
        ko::dicom::throw_insufficient_size();
    directory.Data().Clear();
    reader.build(directory.Data(), false);
    directory.TakeRecordsFromDataset();
}

}  // namespace Vu::Dicom

KO_API HRESULT Ko_CreateDicomDirectory(Ko::IPath* folder, Ko::Dicom::IDirectory** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (folder) {
        std::u16string text;
        if (const HRESULT reached = Vu::Path::TextOf(folder, text); FAILED(reached))
            return reached;
        if (!folder->IsDirectory())
            return Vu::SetError(E_INVALIDARG);
    }
    return Vu::Guarded([&] {
        Ko::Path root(folder);
        *out = Vu::Dicom::HandOut<Ko::Dicom::IDirectory>(Vu::Dicom::Directory::Create(std::move(root)));
        return S_OK;
    });
}

KO_API HRESULT Ko_ReadDicomDirectory(Ko::IPath* path, Ko::Dicom::IDirectory** out)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    std::u16string text;
    if (const HRESULT reached = Vu::Path::TextOf(path, text); FAILED(reached))
        return reached;
    return Vu::Guarded([&] {
        std::ifstream file(qm::platform::Utf16ToUtf8(text), std::ios::binary);
        if (!file)
            return Vu::SetError(static_cast<HRESULT>(0x80070002u));
        // The records keep the folder of the file set: files added later go
        // beside the DICOMDIR, and file IDs are relative to it.
        Ko::Path folder;
        path->GetParent(folder.ReleaseAndGetAddressOf());
        Ko::Handle<Vu::Dicom::Directory> directory = Vu::Dicom::Directory::Create(std::move(folder));
        if (!directory.Get())
            return S_OK;  // E_OUTOFMEMORY recorded
        // A file of 150000 bytes arrives as 65536, 65536 and 18928 bytes, then 0, which ends the
        // reading. The block is overwritten by the next call, so the pointer handed out is good
        // only until then.
        std::vector<char> chunk(65536);
        ReadDirectory(*directory.Get(), [&](const uint8_t*& bytes) -> size_t {
            file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            bytes = reinterpret_cast<const uint8_t*>(chunk.data());
            return static_cast<size_t>(file.gcount());
        });
        *out = Vu::Dicom::HandOut<Ko::Dicom::IDirectory>(directory);
        return S_OK;
    });
}

KO_API HRESULT Ko_WriteDicomDirectory(Ko::Dicom::IDirectory* directory, Ko::IBuffer** out)
{
    if (!directory || !out)
        return Vu::SetError(E_INVALIDARG);
    Ko::Handle<Vu::Dicom::Directory> own;
    if (const HRESULT found = Vu::Dicom::Directory::From(directory, own); FAILED(found))
        return found;
    return Vu::Guarded([&] {
        const std::vector<uint8_t> bytes = Vu::Dicom::WriteDirectoryImage(*own.Get());
        // The buffer needs its own copy, since the vector ends with this block.
        Ko::Handle<Vu::Buffer> buffer;
        *buffer.ReleaseAndGetAddressOf() = Vu::Buffer::CreateCopy(bytes.data(), bytes.size());
        *out = Vu::Dicom::HandOut<Ko::IBuffer>(buffer);  // null with E_OUTOFMEMORY recorded when short
        return S_OK;
    });
}
