/*
 * Reads a DICOM stream that arrives in pieces of any size and turns it into nested datasets. The
 * reader is a state machine: feed moves from step to step, keeps half-read header fields between
 * calls, and holds the open elements, items and sequences on a stack of frames. Finished values go
 * to the sink, which decodes them into a flat list of records in stream order. After the last
 * piece, build walks that list and nests it. A reader must be reset before its first feed, and
 * build moves the values out of the records, so it serves once per reset.
 */
#include "kodicom/stream_reader.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "kodicom/byte_swap.h"
#include "kodicom/dataset_reader.h"
#include "kodicom/dictionary.h"
#include "kodicom/element_header.h"
#include "kodicom/errors.h"

namespace ko::dicom {
namespace {

// Values up to this size are gathered whole in the stage buffer, and just these are shown to
// Inspect; longer ones go to the sink piece by piece. The buffer must be at least this large.
constexpr size_t kStageSize = 144;

// These tags carry no VR in the stream, even in an explicit VR syntax, and have a 32-bit length.
bool IsStructure(uint32_t tag) noexcept
{
    return tag == kItemTag || tag == kItemDelimitationTag || tag == kSequenceDelimitationTag;
}

// Skips leading spaces and stops at the first character that isn't a digit, so " 12 " gives 12 and
// an empty value gives 0.
uint32_t Decimal(const uint8_t* bytes, size_t length) noexcept
{
    uint32_t value = 0;
    size_t i = 0;
    while (i < length && bytes[i] == ' ')
        ++i;
    for (; i < length && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint32_t>(bytes[i] - '0');
    return value;
}

}  // namespace

// ---- element sink --------------------------------------------------------

namespace {
// The most room taken for a value before its bytes have arrived.
constexpr size_t kReservedValue = size_t{1} << 30;
// From this size the room's pages are made ahead of the bytes, a window at a
// time in one call: taking them one fault every 4 KiB as the bytes are
// copied costs about as much again as the copy.
constexpr size_t kPopulatedValue = size_t{4} << 20;
constexpr size_t kPopulateWindow = size_t{2} << 20;
constexpr uintptr_t kPage = 4096;

// Makes the room's pages up to `end` and a window beyond (within the room);
// how far the room is made now. A refusal (an older system) ends the trying.
size_t PopulateAhead(const uint8_t* room, size_t capacity, size_t populated, size_t end) noexcept
{
    // If the bytes will reach 64 KiB, pages are made up to 2 MiB + 64 KiB, and the next call comes
    // when the bytes pass that point.
    const size_t upTo = std::min(capacity, end + kPopulateWindow);
    const auto start = reinterpret_cast<uintptr_t>(room);
    // madvise needs a page-aligned start and the vector's storage needn't have one, so the range
    // is widened to whole pages. Populating leaves the contents of pages already in use as they
    // are.
    const uintptr_t from = (start + populated) & ~(kPage - 1);
    const uintptr_t to = (start + upTo + kPage - 1) & ~(kPage - 1);
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0)
        return capacity;
    return upTo;
}
}  // namespace

element_sink::element_sink() { reset(); }

void element_sink::reset()
{
    m_records.clear();
    m_records.reserve(256);
    m_collected.clear();
    m_fragments.clear();
    // The first entry describes the outermost dataset. It must stay in place, since Store and the
    // frame size read the last entry without a test.
    m_levels.assign(1, geometry{});
    m_whole = nullptr;
    m_wholeLength = 0;
}

void element_sink::begin_element(uint64_t offset, uint32_t tag, uint16_t vr, uint32_t length)
{
    // An undefined length can't be checked against the limit here. A negative limit turns the
    // check off.
    if (m_sizeLimit >= 0 && length != kUndefinedLength && offset + length > static_cast<uint64_t>(m_sizeLimit))
        throw_error(errc::invalid_field_length);
    m_collected.clear();
    m_declared = length == kUndefinedLength ? 0 : length;
    m_whole = nullptr;
    m_wholeLength = 0;
    // A sequence gets a geometry of its own, so the rows and columns of a nested icon image don't
    // change how the outer pixel data is cut into frames. sequence_end drops it again.
    if (vr == vr::SQ) {
        m_records.push_back({tag, vr::SQ, element_value(value_type::items)});
        m_levels.push_back(geometry{});
    }
}

void element_sink::value_piece(const uint8_t* bytes, size_t length, bool whole)
{
    if (whole) {
        // Borrowed, not copied: the bytes must stay valid until end_element, which feed reaches
        // before it takes any further input.
        m_whole = bytes;
        m_wholeLength = length;
    } else {
        // Room for the whole declared value at its first piece: growing by
        // doubling would copy a large value once more on the way and touch
        // twice its pages. The room is address space only until the bytes
        // arrive (a peer that declares more than it sends costs no memory
        // beyond the window made ahead);
        // beyond kReservedValue the vector grows as it fills.
        if (m_collected.empty() && m_declared > m_collected.capacity()) {
            m_collected.reserve(std::min<size_t>(m_declared, kReservedValue));
            // New room has no pages made yet. Room kept from an earlier value isn't reserved again
            // and keeps its count.
            m_populated = 0;
        }
        const size_t end = m_collected.size() + length;
        // When the bytes won't fit the present room, the insert moves to a new block, and pages
        // made in the old one would be wasted.
        if (m_collected.capacity() >= kPopulatedValue && end > m_populated && end <= m_collected.capacity())
            m_populated = PopulateAhead(m_collected.data(), m_collected.capacity(), m_populated, end);
        m_collected.insert(m_collected.end(), bytes, bytes + length);
    }
}

void element_sink::end_element(uint32_t tag, uint16_t vr, const charset* set, bool bigEndian, bool encapsulated,
                               bool nested)
{
    const uint8_t* bytes = m_whole ? m_whole : m_collected.data();
    const size_t length = m_whole ? m_wholeLength : m_collected.size();
    if (tag == 0x00000000) {
        // the command group length is not kept
    } else if (tag == 0x7FE00008 || tag == 0x7FE00009 || tag == 0x7FE00010) {
        // Collected bytes can be moved into the record; borrowed ones belong to the caller or the
        // stage buffer and have to be copied, so null is passed for them.
        PixelData(tag, vr, bytes, length, bigEndian, encapsulated, nested, m_whole ? nullptr : &m_collected);
    } else {
        Store(tag, vr, bytes, length, set, bigEndian);
    }
    m_collected.clear();
    m_whole = nullptr;
    m_wholeLength = 0;
}

void element_sink::begin_fragment() { m_fragments.emplace_back(); }

void element_sink::fragment_piece(const uint8_t* bytes, size_t length)
{
    m_fragments.back().append(bytes, length);
}

void element_sink::end_fragment() {}

// Records where the item starts, as a 32-bit number. build puts it into the item's dataset for
// kind 3 and drops it otherwise.
void element_sink::item_start(uint64_t offset)
{
    element_value position(value_type::uint32);
    const uint32_t value = static_cast<uint32_t>(offset);
    position.append_numbers(std::span<const uint32_t>(&value, 1));
    m_records.push_back({kItemTag, vr::UL, std::move(position)});
}

void element_sink::item_end() { m_records.push_back({kItemDelimitationTag, vr::UL, element_value()}); }

void element_sink::sequence_end()
{
    m_records.push_back({kSequenceDelimitationTag, vr::UL, element_value()});
    if (m_levels.size() > 1)
        m_levels.pop_back();
}

// Decodes a value into a record and notes the image attributes that pixel data depends on. This
// relies on the stream's rising tag order, which brings group 0028 before the pixel data.
void element_sink::Store(uint32_t tag, uint16_t vr, const uint8_t* bytes, size_t length, const charset* set, bool big)
{
    stream_record record{tag, vr, element_value(value_storage_kind(tag, vr))};
    decode_value(bytes, length, vr, record.value, set, big, m_wide);
    geometry& level = m_levels.back();
    if ((tag >> 16) == 0x0028) {
        // Null means there is no 16-bit value. It counts as 0, and FrameSize then reports no size
        // if it was the rows, columns or bits.
        const auto* first = record.value.at<uint16_t>(0);
        switch (tag) {
        case 0x00280002: level.samples = first ? *first : 0; break;
        case 0x00280010: level.rows = first ? *first : 0; break;
        case 0x00280011: level.columns = first ? *first : 0; break;
        case 0x00280100: level.bitsAllocated = first ? *first : 0; break;
        // The number of frames is stored as decimal text, so it is read from the raw bytes. A
        // missing or zero count is taken as one frame.
        case 0x00280008: level.frames = std::max<uint32_t>(1, Decimal(bytes, length)); break;
        default: break;
        }
    }
    m_records.push_back(std::move(record));
}

// Bytes in one uncompressed frame, or 0 when the geometry doesn't tell. 512 x 512 with one 16-bit
// sample gives 524288. Below 8 bits the pixels are packed and the last byte is rounded up: 10 x 3
// pixels of 1 bit are 30 bits, so 4 bytes.
size_t element_sink::FrameSize() const noexcept
{
    const geometry& g = m_levels.back();
    if (g.rows == 0 || g.columns == 0)
        return 0;
    const size_t pixels = static_cast<size_t>(g.rows) * g.columns;
    if (g.bitsAllocated >= 8)
        return g.samples == 0 ? 0 : pixels * g.samples * g.bitsAllocated / 8;
    if (g.bitsAllocated == 1 || g.bitsAllocated == 2 || g.bitsAllocated == 4) {
        const size_t perByte = 8 / g.bitsAllocated;
        return (pixels + perByte - 1) / perByte;
    }
    return 0;
}

void element_sink::PixelData(uint32_t tag, uint16_t vr, const uint8_t* bytes, size_t length, bool big,
                             bool encapsulated, bool nested, std::vector<uint8_t>* collected)
{
    stream_record record{tag, vr, element_value(value_type::fragments)};
    size_t frameSize = FrameSize();
    const geometry& g = m_levels.back();
    if (encapsulated) {
        std::vector<fragment> fragments = std::move(m_fragments);
        // A moved-from vector has no guaranteed contents, so it is emptied for the next pixel
        // data.
        m_fragments.clear();
        size_t first = 0;
        // The table holds one 32-bit offset per frame, so with 10 frames a first fragment of 40
        // bytes is taken for it and left out. An empty table never gets this far, as feed makes no
        // fragment for a length of 0.
        if (!nested && frameSize != 0 && !fragments.empty() && fragments[0].size() == 4u * g.frames)
            first = 1;  // the basic offset table
        for (size_t i = first; i < fragments.size(); ++i)
            record.value.append_fragment(std::move(fragments[i]));
        m_records.push_back(std::move(record));
        return;
    }
    fragment all = collected ? fragment(std::move(*collected)) : fragment(bytes, bytes + length);
    if (collected)
        collected->clear();
    if (big && vr == vr::OW)
        swap_each(all.own().data(), all.size(), 2);
    const size_t pixels = static_cast<size_t>(g.rows) * g.columns;
    // Three samples per pixel are declared but the bytes suffice for one, with perhaps a pad byte:
    // a 5 x 3 image with 15 or 16 bytes. The frame is then cut at one byte per pixel.
    if (g.samples == 3 && g.bitsAllocated == 8 && (length == pixels || length == pixels + 1))
        frameSize = pixels;
    // With no known frame size, or fewer bytes than one frame, the value is kept whole as a single
    // fragment.
    if (frameSize == 0 || length < frameSize) {
        record.value.append_fragment(std::move(all));
    } else if (length / frameSize == 1) {
        // One frame (and perhaps a pad byte past it): the bytes stay where
        // they are, cut to the frame.
        all.own().resize(frameSize);
        record.value.append_fragment(std::move(all));
    } else {
        // Copies whole frames and leaves out what remains: 250 bytes with a frame size of 100 give
        // two fragments, and the last 50 bytes are dropped.
        for (size_t at = 0; at + frameSize <= all.size(); at += frameSize)
            record.value.append_fragment(fragment(all.begin() + static_cast<std::ptrdiff_t>(at),
                                                  all.begin() + static_cast<std::ptrdiff_t>(at + frameSize)));
    }
    m_records.push_back(std::move(record));
}

// ---- tokenizer -----------------------------------------------------------

void stream_reader::reset(int kind, const transfer_syntax* syntax)
{
    m_kind = kind;
    m_sink.reset();
    // Kinds 1 and 3 start with 128 bytes of preamble and the DICM prefix; other kinds start at the
    // first element.
    m_step = kind == 1 || kind == 3 ? step::preamble : step::element;
    m_remaining = 128;
    m_staged = 0;
    m_total = 0;
    m_fixed = false;
    m_current = nullptr;
    // For kind 2 the caller supplies the syntax. Otherwise it stays null until Inspect meets the
    // transfer syntax element.
    m_dataset = kind == 2 ? syntax : nullptr;
    m_encapsulated = false;
    m_frames.clear();
    // The root frame stands for the outermost dataset and is never removed. It holds the character
    // set and the sample sign that top-level elements use.
    frame root;
    root.set = &ascii_charset();
    m_frames.push_back(root);
}

// True when the input could end here. An open item, sequence or counted group keeps more than the
// root frame on the stack, and a partly read field keeps the step or the staged count from
// matching.
bool stream_reader::at_element_boundary() const noexcept
{
    return m_step == step::element && m_staged == 0 && m_frames.size() == 1;
}

// Gathers `count` bytes across calls to feed. If a 4-byte tag arrives as 3 + 1 bytes, the first
// call stages 3 and returns false, and the next completes it. After true the caller must set
// m_staged to 0, or the next field would start in the wrong place.
bool stream_reader::Stage(size_t count)
{
    const size_t take = std::min(count - m_staged, m_length - m_position);
    std::memcpy(m_stage + m_staged, m_input + m_position, take);
    m_staged += take;
    m_position += take;
    m_total += take;
    return m_staged == count;
}

// Group 0000 is read as implicit and group 0002 as explicit VR little endian until the first
// element of another group. From then on the dataset's syntax holds for every group, with explicit
// little endian if none was named. Inside an unknown-VR sequence of undefined length, implicit
// little endian overrides all of this.
const transfer_syntax& stream_reader::ElementSyntax(uint32_t tag)
{
    for (const frame& f : m_frames)
        if (f.implicitItems)
            return implicit_vr_little_endian();
    const uint16_t group = static_cast<uint16_t>(tag >> 16);
    if (!m_fixed) {
        if (group == 0x0000)
            return implicit_vr_little_endian();
        if (group == 0x0002)
            return explicit_vr_little_endian();
        if (group != 0xFFFE)
            m_fixed = true;
    }
    return m_dataset ? *m_dataset : explicit_vr_little_endian();
}

// Takes in all the bytes or throws. Each pass handles one step, and a step that lacks bytes leaves
// its state in the members for the next call.
size_t stream_reader::feed(const uint8_t* bytes, size_t length)
{
    m_input = bytes;
    m_position = 0;
    m_length = length;
    while (m_position < m_length) {
        switch (m_step) {
        case step::preamble: {
            const size_t skip = static_cast<size_t>(std::min<uint64_t>(m_remaining, m_length - m_position));
            m_position += skip;
            m_total += skip;
            m_remaining -= skip;
            if (m_remaining == 0)
                m_step = step::prefix;
            break;
        }
        case step::prefix:
            if (!Stage(4))
                break;
            m_staged = 0;
            if (std::memcmp(m_stage, "DICM", 4) != 0) {
                // No preamble: the bytes are the first elements.
                if (m_position < 132)
                    throw_error(errc::invalid_preamble);
                // Going back works within the present input only, so a stream without a preamble
                // must deliver its first 132 bytes in one call.
                m_position -= 132;
                m_total -= 132;
            }
            m_step = step::element;
            break;
        case step::element: {
            // The frame is opened when at least one more byte is there, which is why a finished
            // stream still rests at an element boundary. It inherits what its holder knows, so
            // items in a sequence start with the outer character set.
            frame next;
            next.set = m_frames.back().set;
            next.pixelRepresentation = m_frames.back().pixelRepresentation;
            next.lutEntries = m_frames.back().lutEntries;
            m_frames.push_back(next);
            m_step = step::tag;
            break;
        }
        case step::tag: {
            if (!Stage(4))
                break;
            m_staged = 0;
            // The group, read little-endian, decides the encoding; a
            // big-endian body is only met once the dataset syntax is fixed.
            m_current = &ElementSyntax(static_cast<uint32_t>(load_le16(m_stage)) << 16);
            const bool big = Big();
            frame& f = m_frames.back();
            f.tag = static_cast<uint32_t>(load16(m_stage, big)) << 16 | load16(m_stage + 2, big);
            f.header = 4;
            if (IsStructure(f.tag)) {
                f.vr = vr::UL;
                m_step = step::length32;
            } else if (m_current->is_explicit_vr()) {
                m_step = step::vr;
            } else {
                f.vr = implicit_vr(f.tag);
                // With OB, BeginValue still opens an undefined length as a sequence, but doesn't
                // mark its items implicit; the stream around them already is.
                if (f.vr == vr::UN)
                    f.vr = vr::OB;
                m_step = step::length32;
            }
            break;
        }
        case step::vr: {
            if (!Stage(2))
                break;
            m_staged = 0;
            frame& f = m_frames.back();
            f.vr = load_le16(m_stage);
            f.header += 2;
            // VRs with a 2-byte length have it right behind the VR; those with a 4-byte length
            // have two reserved bytes in between.
            switch (vr_length_class(f.vr)) {
            case 2: m_step = step::length16; break;
            case 4: m_step = step::reserved; break;
            default: throw_error(errc::invalid_vr);
            }
            break;
        }
        case step::reserved:
            if (!Stage(2))
                break;
            m_staged = 0;
            m_frames.back().header += 2;
            m_step = step::length32;
            break;
        case step::length32:
            if (!Stage(4))
                break;
            m_staged = 0;
            m_frames.back().length = load32(m_stage, Big());
            m_frames.back().header += 4;
            // Needs the length just read, and must come before BeginValue, which chooses its path
            // by the VR.
            ResolveImplicitVr();
            BeginValue();
            break;
        case step::length16:
            if (!Stage(2))
                break;
            m_staged = 0;
            m_frames.back().length = load16(m_stage, Big());
            m_frames.back().header += 2;
            BeginValue();
            break;
        case step::value: {
            const frame& f = m_frames.back();
            if (f.length <= kStageSize) {
                if (!Stage(f.length))
                    break;
                m_staged = 0;
                m_sink.value_piece(m_stage, f.length, true);
                // Must run before EndElement, which removes the frame Inspect looks at and picks
                // up the group length it leaves in m_remaining.
                Inspect(m_stage, f.length);
                EndElement();
                break;
            }
            const size_t take = static_cast<size_t>(std::min<uint64_t>(m_remaining, m_length - m_position));
            // True if the whole value lies in this input, which the sink can then use in place. If
            // 600 of 1000 bytes are here, they are collected and the other 400 follow in later
            // pieces.
            const bool whole = take == f.length;
            m_sink.value_piece(m_input + m_position, take, whole);
            m_position += take;
            m_total += take;
            m_remaining -= take;
            if (m_remaining == 0)
                EndElement();
            break;
        }
        case step::fragment_header: {
            if (!Stage(8))
                break;
            m_staged = 0;
            const bool big = Big();
            const uint32_t tag = static_cast<uint32_t>(load16(m_stage, big)) << 16 | load16(m_stage + 2, big);
            const uint32_t length = load32(m_stage + 4, big);
            // The sequence delimiter ends encapsulated pixel data. Before it, just items of known
            // length are accepted.
            if (tag == kSequenceDelimitationTag) {
                EndElement();
            } else if (tag != kItemTag || length == kUndefinedLength) {
                throw_error(errc::invalid_message_encoding);
            } else if (length != 0) {
                m_sink.begin_fragment();
                m_remaining = length;
                m_step = step::fragment_bytes;
            }
            break;
        }
        case step::fragment_bytes: {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(m_remaining, m_length - m_position));
            m_sink.fragment_piece(m_input + m_position, take);
            m_position += take;
            m_total += take;
            m_remaining -= take;
            if (m_remaining == 0) {
                m_sink.end_fragment();
                m_step = step::fragment_header;
            }
            break;
        }
        }
    }
    return m_position;
}

// Settles tags whose VR depends on other elements, using the sample sign and table size that
// Inspect stored in the holder's frame. Explicit VR streams and tags unknown to the dictionary
// keep the VR they have.
void stream_reader::ResolveImplicitVr()
{
    frame& f = m_frames.back();
    if (m_current->is_explicit_vr() || IsStructure(f.tag) || m_frames.size() < 2)
        return;
    const uint16_t known = implicit_vr(f.tag);
    if (known == vr::UN)
        return;
    const frame& holder = m_frames[m_frames.size() - 2];
    read_context context;
    context.pixelRepresentation = holder.pixelRepresentation;
    context.lutEntries = holder.lutEntries;
    f.vr = resolve_implicit_vr(f.tag, known, f.length, context);
}

// Runs once the header is complete and decides what follows. Delimiters close frames, items and
// sequences stay open on the stack while their contents are read as further elements, and plain
// values move on to the value step.
void stream_reader::BeginValue()
{
    frame& f = m_frames.back();
    f.valueStart = m_total;
    m_step = step::element;
    size_t sequences = 0;
    for (const frame& open : m_frames)
        sequences += open.vr == vr::SQ ? 1 : 0;

    if (f.tag == kItemTag) {
        // m_total is already past the header, so taking off the header's size gives the offset
        // where the item's tag starts.
        m_sink.item_start(m_total - f.header);
        if (f.length == 0) {
            m_sink.item_end();
            Pop();
            CloseFinished();
        }
        return;
    }
    if (f.tag == kItemDelimitationTag) {
        // From here `f` refers to a removed frame, so the code below looks at the top of the stack
        // instead.
        Pop();  // the delimiter
        if (m_frames.back().tag != kItemTag)
            throw_error(errc::invalid_message_encoding);
        m_sink.item_end();
        Pop();  // the item
        CloseFinished();
        return;
    }
    if (f.tag == kSequenceDelimitationTag) {
        Pop();
        if (m_frames.back().tag == kItemTag) {  // the item lacks its delimiter
            m_sink.item_end();
            Pop();
        }
        if (m_frames.back().vr != vr::SQ)
            throw_error(errc::invalid_message_encoding);
        m_sink.sequence_end();
        Pop();
        CloseFinished();
        return;
    }
    // Must come before the next test, which would turn pixel data with VR OB and undefined length
    // into a sequence.
    if (f.tag == kPixelDataTag && f.length == kUndefinedLength) {
        m_sink.begin_element(m_total - f.header, f.tag, f.vr, f.length);
        m_encapsulated = true;
        m_step = step::fragment_header;
        return;
    }
    if (f.length == kUndefinedLength && (f.vr == vr::OB || f.vr == vr::UN)) {
        f.implicitItems = f.vr == vr::UN;  // PS3.5 6.2.2: implicit VR little endian inside
        f.vr = vr::SQ;
    }
    if (f.vr == vr::SQ) {
        if (sequences + 1 > static_cast<size_t>(kMaxNestingDepth))
            throw_invalid_file();
        m_sink.begin_element(m_total - f.header, f.tag, f.vr, f.length);
        // An empty sequence has no contents or delimiter to close it, so it is closed at once.
        if (f.length == 0) {
            m_sink.sequence_end();
            Pop();
            CloseFinished();
        }
        return;
    }
    if (f.length == kUndefinedLength)
        throw_error(errc::invalid_message_encoding);
    m_sink.begin_element(m_total - f.header, f.tag, f.vr, f.length);
    m_encapsulated = false;
    m_remaining = f.length;
    // An empty value is finished here because feed runs a step only while bytes remain; as the
    // last element of a stream it would otherwise stay open.
    if (f.length == 0) {
        Inspect(nullptr, 0);
        EndElement();
        return;
    }
    m_step = step::value;
}

// Looks at the few values that change how later elements are read and stores them in the reader or
// in the holder's frame.
void stream_reader::Inspect(const uint8_t* bytes, size_t length)
{
    const frame& f = m_frames.back();
    // The first transfer syntax found counts. Later ones are ignored, as are those in a kind 2
    // stream, whose syntax came from the caller.
    if (f.tag == kTransferSyntaxUidTag && m_kind != 2 && !m_dataset) {
        if (length == 0) {
            m_dataset = &explicit_vr_little_endian();
            return;
        }
        const char* text = reinterpret_cast<const char*>(bytes);
        size_t size = length;
        // UIDs are padded to an even length with a zero byte: 1.2.840.10008.1.2 has 17 characters
        // and takes 18 bytes.
        if (text[size - 1] == '\0')
            --size;
        const transfer_syntax* found = find_transfer_syntax(text, size);
        if (!found) {
            const void* backslash = std::memchr(text, '\\', size);
            if (backslash)
                found = find_transfer_syntax(text, static_cast<size_t>(static_cast<const char*>(backslash) - text));
        }
        if (!found || found->deflated)
            throw_error(errc::unknown_transfer_syntax);  // deflated streams are read whole, not in pieces
        m_dataset = found;
        return;
    }
    if (f.tag == kSpecificCharacterSetTag && m_frames.size() >= 2) {
        // Stored in the holder, so it applies to the elements that follow in the same dataset and
        // to the items nested in them.
        frame& holder = m_frames[m_frames.size() - 2];
        const char* text = reinterpret_cast<const char*>(bytes);
        size_t size = length;
        while (size && text[size - 1] == ' ')
            --size;
        if (size == 0) {
            // A leading backslash means the first of several values is empty: the default
            // characters, with escape sequences switching to the other sets.
            holder.set = &ascii_charset();
        } else if (text[0] == '\\') {
            holder.set = &iso2022_ascii_charset();
        } else {
            const void* backslash = std::memchr(text, '\\', size);
            const size_t first = backslash ? static_cast<size_t>(static_cast<const char*>(backslash) - text) : size;
            const charset* found = find_charset(text, first);
            // The first value selects the set; a name that isn't known falls back to ASCII.
            holder.set = found ? found : &ascii_charset();
        }
        return;
    }
    if ((f.tag == 0x00280103 || f.tag == 0x00283002) && length >= 2 && m_frames.size() >= 2) {
        frame& holder = m_frames[m_frames.size() - 2];
        (f.tag == 0x00280103 ? holder.pixelRepresentation : holder.lutEntries) = load16(bytes, Big());
        return;
    }
    const bool groupLength = (m_kind == 2 && f.tag == 0x00000000) || (m_kind != 2 && f.tag == 0x00020000);
    // m_remaining is free to carry the number, since the value's bytes are all staged by now.
    if (groupLength && length >= 4)
        m_remaining = load32(bytes, Big());  // kept for EndElement
}

// Hands the finished value to the sink and removes its frame, then closes the items and sequences
// that end at the same byte. A group length element is the exception: its frame stays and becomes
// a container for its group.
void stream_reader::EndElement()
{
    frame& f = m_frames.back();
    const bool nested = std::any_of(m_frames.begin(), m_frames.end(), [](const frame& o) { return o.vr == vr::SQ; });
    const charset* set = m_frames.size() >= 2 ? m_frames[m_frames.size() - 2].set : &ascii_charset();
    m_sink.end_element(f.tag, f.vr, set, Big(), m_encapsulated, nested);
    m_encapsulated = false;
    m_step = step::element;
    const bool groupLength = (m_kind == 2 && f.tag == 0x00000000) || (m_kind != 2 && f.tag == 0x00020000);
    if (groupLength && f.length >= 4) {
        // The elements of the group that follow are counted against it.
        f.container = true;
        f.vr = 0;
        // The frame now measures the group. With a group length of 200 it ends 200 bytes after
        // this point, and a length of 0 is closed by the call below.
        f.length = static_cast<uint32_t>(m_remaining);
        f.valueStart = m_total;
        CloseFinished();
        return;
    }
    Pop();
    CloseFinished();
}

void stream_reader::Pop()
{
    // The root frame must survive, because the code above reads the top of the stack without a
    // test.
    if (m_frames.size() <= 1)
        throw_error(errc::internal_error);
    m_frames.pop_back();
}

// Closes every container of known length that ends here, innermost first. If a sequence's contents
// start at 100 and are 28 bytes long, its item's contents start at 108; with an item length of 20
// both end at 128, and one call closes both. Undefined lengths wait for their delimiters.
void stream_reader::CloseFinished()
{
    while (m_frames.size() > 1) {
        frame& f = m_frames.back();
        const bool counted = f.container || f.tag == kItemTag || f.vr == vr::SQ;
        if (!counted || f.length == kUndefinedLength)
            return;
        const uint64_t end = f.valueStart + f.length;
        if (m_total < end)
            return;
        // A group length that is too short ends the group early; an item or
        // sequence overrun by its elements is a broken stream.
        if (m_total > end && !f.container)
            throw_error(errc::invalid_field_length);
        if (f.container)
            m_fixed = true;
        else if (f.tag == kItemTag)
            m_sink.item_end();
        else
            m_sink.sequence_end();
        m_frames.pop_back();
    }
}

// Nests the flat records into `dataset`. An item opens a level, its delimiter closes it, and a
// sequence record names the element that the items after it go into.
void stream_reader::build(Vu::Dicom::Dataset& dataset, bool addTransferSyntax)
{
    using Vu::Dicom::Dataset;
    using Vu::Dicom::Element;
    // Open datasets, innermost last, with the sequence element each is filling.
    struct Level {
        Dataset* dataset;
        Element* sequence;
    };
    std::vector<Level> levels{{&dataset, nullptr}};
    std::vector<Ko::Handle<Dataset>> spare;  // items met outside a sequence
    for (stream_record& record : m_sink.records()) {
        Level& level = levels.back();
        if (record.tag == kItemTag) {
            Ko::Handle<Dataset> item = Dataset::Create();
            if (!item.Get())
                throw std::bad_alloc();
            Dataset* raw = item.Get();
            if (m_kind == 3)
                raw->Put(Element::CreateWithValue(kItemTag, vr::UL, std::move(record.value)));
            if (level.sequence)
                level.sequence->Value().append_item(std::move(item));
            else
                spare.push_back(std::move(item));
            // Pushing can move the levels, so `level` must not be used after this. The dataset
            // itself stays alive through the sequence or `spare`, which took over its handle.
            levels.push_back({raw, nullptr});
        } else if (record.tag == kItemDelimitationTag) {
            if (levels.size() > 1)
                levels.pop_back();
        } else if (record.tag == kSequenceDelimitationTag) {
            // Stays on the same level: the elements that follow belong to the dataset that holds
            // the sequence.
            level.sequence = nullptr;
        } else if (record.vr == vr::SQ) {
            const size_t position = level.dataset->Require(record.tag, vr::SQ);
            level.sequence = &level.dataset->At(position);
            // The tag may already be present with a plain value, which can't take items.
            if (level.sequence->Value().type() != value_type::items)
                throw bad_value_access();
        } else {
            Ko::Handle<Element> element = Element::CreateWithValue(record.tag, record.vr, std::move(record.value));
            if (!element.Get())
                throw std::bad_alloc();
            // A tag met twice gathers its values, which only works when both
            // times they are of one kind.
            if (const Element* present = level.dataset->FindElement(record.tag);
                present && present->Kind() != element->Kind())
                throw_error(errc::type_mismatch);
            level.dataset->Merge(std::move(element));
        }
    }
    // A transfer syntax from the stream is kept. One is added if none was there, naming the syntax
    // the elements were read with by default.
    if (addTransferSyntax && !dataset.FindElement(kTransferSyntaxUidTag)) {
        element_value uid(value_type::text);
        uid.append_text((m_dataset ? *m_dataset : explicit_vr_little_endian()).uid);
        dataset.Put(Element::CreateWithValue(kTransferSyntaxUidTag, vr::UI, std::move(uid)));
    }
}

}  // namespace ko::dicom
