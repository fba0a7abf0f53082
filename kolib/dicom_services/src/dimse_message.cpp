/*
 * Turns a message into P-DATA-TF PDUs and such PDUs back into a message. Sending has two phases:
 * prepare_message picks the context and encodes or measures everything, then write_message cuts
 * the bytes into PDVs whose headers depend on those sizes. The message must not change between the
 * two. Receiving runs through message_assembler, which takes the command first and moves on to the
 * data set once m_dataSyntax is set.
 */
#include "dimse_message.h"

#include <algorithm>
#include <string_view>

#include "kodicom/dataset_writer.h"
#include "kodicom/deflate.h"
#include "kodicom/dictionary.h"
#include "kodicom/errors.h"

namespace ko::dicom {

namespace {

// Tags hold the group in the upper and the element in the lower 16 bits, so these belong to the
// command group 0000.
constexpr std::uint32_t kAffectedSopClass = 0x00000002;
constexpr std::uint32_t kRequestedSopClass = 0x00000003;
constexpr std::uint32_t kStatus = 0x00000900;
constexpr std::uint32_t kCommandDataSetType = 0x00000800;
constexpr std::uint16_t kNoDataSet = 0x0101;
constexpr std::uint32_t kPrintManagementKind = 0x400;
// A PDV length is 32 bits; an unlimited peer still gets fragments it can hold.
constexpr std::uint32_t kLargestFragment = 0xFFFFFFF0u;

std::string_view FirstText(const Vu::Dicom::Dataset& message, std::uint32_t tag)
{
    const Vu::Dicom::Element* element = message.FindElement(tag);
    if (!element)
        return {};
    const auto values = element->Value().span<std::string>();
    if (values.empty())
        return {};
    // UIDs are padded to even length, so a 17-character UID may arrive with a trailing NUL as 18
    // and would not compare equal to the negotiated one. The result is a view into the message's
    // value and must not outlive it.
    std::string_view text = values[0];
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

std::int32_t FirstUnsigned16(const Vu::Dicom::Dataset& message, std::uint32_t tag)
{
    const Vu::Dicom::Element* element = message.FindElement(tag);
    // The result is wider than the value so that -1 can mean "missing" next to the full range 0 to
    // 65535.
    if (!element || element->Value().empty())
        return -1;
    const auto values = element->Value().span<std::uint16_t>();
    return values.empty() ? -1 : values[0];
}

bool HasDataSet(const Vu::Dicom::Dataset& message) noexcept
{
    // Relies on the elements being in tag order, so looking at the last one is enough. With
    // 0008,0018 last the group is 8 and there is a data set; with 0000,0900 last there is only a
    // command.
    const auto elements = message.Elements();
    return !elements.empty() && (elements.back()->Tag() >> 16) > 0x0002;
}

}  // namespace

Vu::Dicom::PresentationContext& choose_context(const Vu::Dicom::AssociationData& parameters,
                                               const Vu::Dicom::Dataset& message)
{
    std::string_view sopClass = FirstText(message, kAffectedSopClass);
    if (sopClass.empty())
        sopClass = FirstText(message, kRequestedSopClass);
    if (sopClass.empty())
        throw_error(errc::invalid_message);
    // A peer may propose one abstract syntax on several contexts and see some
    // of them rejected: the first accepted one carries the message.
    Vu::Dicom::PresentationContext* context = nullptr;
    // A later match replaces the current one only when that is rejected and the new one accepted.
    // For rejected, accepted, accepted the second is chosen and then kept.
    for (const auto& candidate : parameters.contexts)
        if (candidate->abstractSyntax == sopClass && (!context || (!context->Accepted() && candidate->Accepted())))
            context = candidate.Get();
    // A print class proposed on a context of its own is refused by printers
    // that negotiate print management only through the meta classes: the
    // meta context then carries it.
    if (!context || !context->Accepted()) {
        const uid_entry* entry = lookup_uid(sopClass);
        if (entry && (entry->kind & kPrintManagementKind) == kPrintManagementKind) {
            // The color image box goes to the color print meta class; each other class with this
            // kind bit goes to the grayscale one.
            const std::string_view meta = sopClass == "1.2.840.10008.5.1.1.4.1" ? "1.2.840.10008.5.1.1.18"
                                                                                 : "1.2.840.10008.5.1.1.9";
            Vu::Dicom::PresentationContext* metaContext = parameters.FindContext(meta);
            if (metaContext && metaContext->Accepted())
                context = metaContext;
        }
    }
    if (!context || !context->Accepted())
        throw_error(errc::invalid_presentation);
    return *context;
}

namespace {

// Shorter values are copied: a piece of their own costs more than the copy.
constexpr std::size_t kReferencedValue = 8u << 10;

std::size_t FragmentRoom(const message_writer& writer) noexcept
{
    // A maximum PDU length covers 4 bytes of PDV length, the context ID and the control byte
    // besides the data: 16384 leaves 16378. The subtraction needs a maximum above 6, which
    // prepare_message checks; 0 means unlimited.
    return writer.maximumLength == 0 ? kLargestFragment
                                     : std::min<std::size_t>(writer.maximumLength - 6, kLargestFragment);
}

// The P-DATA-TF header of a PDU holding one PDV of `count` bytes.
void WritePdvHeader(pdata_output& output, const message_writer& writer, std::size_t count, bool last)
{
    std::uint8_t header[12] = {pdu_data_tf, 0};
    // For 16378 data bytes the PDU length is 16384 (00 00 40 00) and the PDV length, which does
    // not count itself, 16380 (00 00 3F FC), both big-endian. Even the largest fragment plus 6
    // still fits in 32 bits.
    const auto pduLength = static_cast<std::uint32_t>(count + 6);
    const auto pdvLength = static_cast<std::uint32_t>(count + 2);
    for (int i = 0; i < 4; ++i) {
        header[2 + i] = static_cast<std::uint8_t>(pduLength >> (24 - 8 * i));
        header[6 + i] = static_cast<std::uint8_t>(pdvLength >> (24 - 8 * i));
    }
    header[10] = writer.contextId;
    header[11] = static_cast<std::uint8_t>((writer.command ? pdv_command : 0) | (last ? pdv_last : 0));
    output.copy(header, sizeof header);
}

// A message part cut into PDVs as it comes: the total is measured beforehand,
// so every header (and the last flag) is known when its PDV starts.
class fragment_sink final : public output_sink {
public:
    // The writer is held by reference, so its context ID and command flag must stay as they are
    // while the sink is in use.
    fragment_sink(pdata_output& output, const message_writer& writer, std::uint64_t total)
        : m_output(output), m_writer(writer), m_room(FragmentRoom(writer)), m_left(total)
    {
    }

    std::uint8_t* room(std::size_t count) override
    {
        // The caller fills the returned buffer only after this call, so its bytes cannot be
        // emitted yet; the next call on the sink or Finish does that. The pointer is valid until
        // then.
        Flush();
        m_pending.resize(count);
        m_hasPending = true;
        return m_pending.data();
    }
    void put(const void* bytes, std::size_t count) override
    {
        Flush();
        // Values of 8192 bytes and more are passed by reference, so they must stay in place until
        // the output is done with them.
        Emit(static_cast<const std::uint8_t*>(bytes), count, count >= kReferencedValue, nullptr);
    }
    void put_from(const mapped_source& source, const void* bytes, std::size_t count) override
    {
        Flush();
        const auto* from = static_cast<const std::uint8_t*>(bytes);
        if (count >= kReferencedValue) {
            // The source goes along with a referred value so that the output knows what backs
            // those bytes; a copied value is finished with at once and released right here.
            Emit(from, count, true, &source);
        } else {
            Emit(from, count, false, nullptr);
            source.release(from, count);
        }
    }
    void Finish()
    {
        // Without this flush a value written last through room() would be lost, and the count
        // check below would fail.
        Flush();
        if (m_left != 0)
            throw_error(errc::invalid_message_encoding);  // the writer wrote less than it measured
    }

private:
    void Flush()
    {
        if (m_hasPending) {
            // Cleared before emitting, so the buffer goes out once even if Emit throws.
            m_hasPending = false;
            Emit(m_pending.data(), m_pending.size(), false, nullptr);
        }
    }
    void Emit(const std::uint8_t* bytes, std::size_t count, bool referred, const mapped_source* source)
    {
        // Values and PDVs are cut independently: one value may span several PDVs, and several
        // values may share one. With room for 16378 and a total of 20000, the first PDV takes
        // 16378 bytes and the second 3622 with the last flag.
        while (count > 0) {
            if (m_leftInPdv == 0) {
                if (m_left == 0)
                    throw_error(errc::invalid_message_encoding);  // more than it measured
                // Keeps m_leftInPdv no larger than m_left; the two are equal exactly in the final
                // PDV, which is how the last flag is found.
                m_leftInPdv = static_cast<std::size_t>(std::min<std::uint64_t>(m_room, m_left));
                WritePdvHeader(m_output, m_writer, m_leftInPdv, m_leftInPdv == m_left);
            }
            const std::size_t n = std::min(count, m_leftInPdv);
            if (referred)
                m_output.refer(bytes, n, source);
            else
                m_output.copy(bytes, n);
            bytes += n;
            count -= n;
            m_leftInPdv -= n;
            m_left -= n;
        }
    }

    pdata_output& m_output;
    const message_writer& m_writer;
    const std::size_t m_room;
    std::uint64_t m_left;
    std::size_t m_leftInPdv = 0;
    std::vector<std::uint8_t> m_pending;
    bool m_hasPending = false;
};

// Whole parts (the command, a deflated data set) through the same cutting.
void WritePart(pdata_output& output, const message_writer& writer, const std::vector<std::uint8_t>& bytes)
{
    fragment_sink sink(output, writer, bytes.size());
    // Emit opens a PDV only when there are bytes, so the header of an empty part is written
    // directly: PDU length 6, PDV length 2, last flag set.
    if (bytes.empty())
        WritePdvHeader(output, writer, 0, true);  // an empty part is still one PDV
    else
        sink.put(bytes.data(), bytes.size());
    if (!bytes.empty())
        sink.Finish();
}

class chain_output final : public pdata_output {
public:
    explicit chain_output(chunk_buffer& buffer) : m_buffer(buffer) {}
    void copy(const std::uint8_t* bytes, std::size_t count) override { m_buffer.write(bytes, count); }

private:
    chunk_buffer& m_buffer;
};

}  // namespace

void write_fragments(chunk_buffer& buffer, const message_writer& writer, const std::vector<std::uint8_t>& bytes)
{
    chain_output output(buffer);
    WritePart(output, writer, bytes);
}

prepared_message prepare_message(const Vu::Dicom::AssociationData& parameters, const Vu::Dicom::Dataset& message,
                                 std::uint32_t maximumLength)
{
    // A maximum of 1 to 6 bytes leaves no room for a single data byte.
    if (maximumLength != 0 && maximumLength <= 6)
        throw_error(errc::invalid_pdu);
    // Choosing the context, encoding the command and sizing the data set all happen here, so these
    // failures occur before the first byte is written.
    prepared_message prepared;
    prepared.context = &choose_context(parameters, message);
    prepared.command = encode_message_command(message);
    prepared.writer = {maximumLength, prepared.context->id, true};
    // Without a data set prepared.syntax stays null, which is what write_message tests.
    if (HasDataSet(message)) {
        prepared.syntax = prepared.context->Accepted();
        // A deflated size is known only after compressing, so that data set is encoded whole.
        // Others are just measured, and dataContext is kept for the write that follows.
        if (prepared.syntax->deflated)
            prepared.deflated = encode_message_data_set(message, *prepared.syntax);
        else
            prepared.dataSize = measure_message_data_set(message, *prepared.syntax, prepared.dataContext);
    }
    return prepared;
}

void write_message(pdata_output& output, prepared_message& prepared, const Vu::Dicom::Dataset& message)
{
    // A copy, since the command flag is switched off for the data set; the command's sink is
    // finished by then.
    message_writer writer = prepared.writer;
    WritePart(output, writer, prepared.command);
    if (!prepared.syntax)
        return;
    writer.command = false;
    if (prepared.syntax->deflated) {
        WritePart(output, writer, prepared.deflated);
        return;
    }
    fragment_sink sink(output, writer, prepared.dataSize);
    // A data set that measures zero bytes still needs its PDV with the last flag. The sink then
    // has nothing left, so any byte written to it raises an error.
    if (prepared.dataSize == 0)
        WritePdvHeader(output, writer, 0, true);
    write_message_data_set(sink, prepared.dataSize, message, *prepared.syntax, prepared.dataContext);
    sink.Finish();
}

Vu::Dicom::PresentationContext& encode_message(chunk_buffer& buffer, const Vu::Dicom::AssociationData& parameters,
                                               const Vu::Dicom::Dataset& message)
{
    // Cuts to the maximum length negotiated for the association; the overload takes a different
    // one.
    return encode_message(buffer, parameters, message, parameters.maximumLength);
}

Vu::Dicom::PresentationContext& encode_message(chunk_buffer& buffer, const Vu::Dicom::AssociationData& parameters,
                                               const Vu::Dicom::Dataset& message, std::uint32_t maximumLength)
{
    prepared_message prepared = prepare_message(parameters, message, maximumLength);
    chain_output output(buffer);
    write_message(output, prepared, message);
    // The context belongs to the parameters, so the reference lives as long as they do.
    return *prepared.context;
}

// ---- reception ----

message_assembler::message_assembler(const Vu::Dicom::AssociationData& parameters)
    : m_parameters(parameters), m_message(Vu::Dicom::Dataset::Create())
{
    if (!m_message)
        throw std::bad_alloc();
    // Commands are encoded in implicit VR little endian whatever was negotiated; the data set's
    // syntax is set once the command is complete.
    m_reader.reset(2, &implicit_vr_little_endian());
}

std::size_t message_assembler::fragment_bytes(const std::uint8_t* bytes, std::size_t count)
{
    if (m_complete)
        throw_error(errc::invalid_pdv);  // fragments after the message ended
    // Deflated bytes cannot be parsed piece by piece here, so they are collected until the last
    // fragment. While the command comes in, m_dataSyntax is null and the bytes go to the reader.
    if (m_dataSyntax && m_dataSyntax->deflated) {
        m_deflated.insert(m_deflated.end(), bytes, bytes + count);
        return count;
    }
    return m_reader.feed(bytes, count);
}

int message_assembler::fragment_end(std::uint8_t contextId, std::uint8_t control)
{
    m_contextId = contextId;
    // Returns 0 while more fragments of the same part are due and 1 when the command or the data
    // set is finished.
    if (!(control & pdv_last))
        return 0;
    const bool command = control & pdv_command;
    // m_dataSyntax doubles as the phase: null means a command is due, set means a data set is.
    if (command != (m_dataSyntax == nullptr))
        throw_error(errc::invalid_pdv);  // a command after the command, or data before it
    // A part must not end inside an element. For a deflated data set the reader has been fed
    // nothing yet, so the test that counts is the one after inflating.
    if (!m_reader.at_element_boundary())
        throw_error(errc::invalid_message_encoding);
    if (command) {
        m_reader.build(*m_message.Get(), false);
        m_commandField = m_message->GetCommandField();
        // Bit 0x8000 marks a response: 0x8001 has its status read, 0x0001 is a request and leaves
        // m_status alone.
        if (m_commandField >= 0 && (m_commandField & 0x8000))
            m_status = FirstUnsigned16(*m_message.Get(), kStatus);
        const std::int32_t dataSetType = FirstUnsigned16(*m_message.Get(), kCommandDataSetType);
        if (dataSetType < 0)
            throw_error(errc::invalid_message);
        if (dataSetType == kNoDataSet) {
            m_complete = true;
            return 1;
        }
        // The context matters only when a data set follows; it supplies the transfer syntax the
        // coming bytes are read with.
        const Vu::Dicom::PresentationContext* context = m_parameters.FindContext(m_contextId);
        if (!context || !context->Accepted())
            throw_error(errc::invalid_presentation);
        m_dataSyntax = context->Accepted();
        m_reader.reset(2, m_dataSyntax);
        return 1;
    }
    if (m_dataSyntax->deflated) {
        const std::vector<std::uint8_t> plain = inflate_raw(m_deflated.data(), m_deflated.size());
        // The compressed copy is dropped before the plain bytes are parsed, so the two copies and
        // the parsed elements are not all held at once.
        m_deflated = {};
        m_reader.feed(plain.data(), plain.size());
        if (!m_reader.at_element_boundary())
            throw_error(errc::invalid_message_encoding);
    }
    // The data set goes into the same object as the command, so the caller receives one message
    // with both.
    m_reader.build(*m_message.Get(), true);
    m_complete = true;
    return 1;
}

std::size_t assemble(pdata_parser& parser, message_assembler& assembler, const std::uint8_t* begin,
                     const std::uint8_t* end)
{
    std::size_t consumed = 0;
    while (!assembler.complete() && !parser.release_requested()) {
        // The parser may stop at an event before the input is used up, so parsing resumes at the
        // first unread byte once the event is taken. Bytes behind a finished message or a release
        // request are not counted as consumed and stay for the caller's next step.
        consumed += parser.parse(begin + consumed, end, assembler);
        if (parser.pending_events())
            parser.take_event();
        else if (begin + consumed == end)
            break;
    }
    return consumed;
}

}  // namespace ko::dicom
