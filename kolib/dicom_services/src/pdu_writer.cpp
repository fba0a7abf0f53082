/*
 * Serialises DICOM association PDUs into a chunk_buffer: associate request or accept, reject and
 * release. Numbers go out big-endian, and each item's length stands before its content, so it is
 * computed before the item is written. The length of an associate PDU is written as zero first and
 * patched once the end is known. user_information_length and write_user_information walk the same
 * fields under the same conditions, so a change to one needs the same change in the other.
 */
#include <algorithm>
#include <cstring>
#include <string_view>

#include "association_data.h"
#include "kodicom/errors.h"
#include "pdu.h"

namespace ko::dicom {

void write_be16(chunk_buffer& buffer, std::uint16_t value)
{
    // Shifts make the byte order independent of the host: 0x1234 goes out as 12 34.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    buffer.write(bytes, 2);
}

void write_be32(chunk_buffer& buffer, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    buffer.write(bytes, 4);
}

// Overwrites four bytes that were written earlier, then puts the cursor back at the end so that
// later writes append instead of overwriting.
void patch_be32(chunk_buffer& buffer, std::size_t offset, std::uint32_t value)
{
    buffer.seek(offset);
    write_be32(buffer, value);
    buffer.seek_end();
}

namespace {

// The length counts what follows this four-byte header. One above 65535 does not fit the 16-bit
// field and throws before any byte of the item is written.
void write_item_header(chunk_buffer& buffer, std::uint8_t type, std::size_t length)
{
    if (length > 0xFFFF)
        throw_error(errc::invalid_pdu);
    buffer.write_u8(type);
    buffer.write_u8(0);
    write_be16(buffer, static_cast<std::uint16_t>(length));
}

void write_text_item(chunk_buffer& buffer, std::uint8_t type, std::string_view text)
{
    write_item_header(buffer, type, text.size());
    buffer.write(text.data(), text.size());
}

// The field is 16 bytes wide whatever the title: a five-character title gets 11 trailing spaces, a
// longer one is cut at 16 without an error.
void write_ae_title(chunk_buffer& buffer, const std::string& title)
{
    char field[16];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, title.data(), std::min<std::size_t>(title.size(), sizeof field));
    buffer.write(field, sizeof field);
}

// A missing syntax or one without a UID counts as length 0, so computed lengths and written text
// agree.
std::size_t uid_length(const transfer_syntax* syntax) noexcept
{
    return syntax && syntax->uid ? std::strlen(syntax->uid) : 0;
}

void write_context_item(chunk_buffer& buffer, const Vu::Dicom::PresentationContext& context)
{
    if (context.itemType == Ko::Dicom::PresentationContextAccept) {
        // An accept item names its one syntax when the result is 0; otherwise the four fixed bytes
        // are the whole body. With a 17-character UID the length is 8 + 17 = 25: fixed bytes,
        // sub-item header, UID.
        const bool withSyntax = context.result == 0 && !context.transferSyntaxes.empty();
        const std::size_t uid = withSyntax ? uid_length(context.transferSyntaxes.front()) : 0;
        write_item_header(buffer, 0x21, withSyntax ? 8 + uid : 4);
        const std::uint8_t fixed[4] = {context.id, 0, context.result, 0};
        buffer.write(fixed, 4);
        if (withSyntax)
            write_text_item(buffer, 0x40, std::string_view(context.transferSyntaxes.front()->uid, uid));
        return;
    }
    // Fixed bytes, the abstract syntax header and text, then a header and UID per transfer syntax.
    // A 17-character abstract syntax with one 17-character transfer syntax gives 4 + 4 + 17 + 4 +
    // 17 = 46.
    std::size_t length = 4 + 4 + context.abstractSyntax.size();
    for (const transfer_syntax* syntax : context.transferSyntaxes)
        length += 4 + uid_length(syntax);
    write_item_header(buffer, 0x20, length);
    const std::uint8_t fixed[4] = {context.id, 0, 0, 0};
    buffer.write(fixed, 4);
    write_text_item(buffer, 0x30, context.abstractSyntax);
    for (const transfer_syntax* syntax : context.transferSyntaxes)
        write_text_item(buffer, 0x40, std::string_view(syntax && syntax->uid ? syntax->uid : "", uid_length(syntax)));
}

// Length of the user information body without its own header. The 8 is the maximum length
// sub-item, header and value; each 4 after it is the header of a text sub-item.
std::size_t user_information_length(const Vu::Dicom::AssociationData& parameters)
{
    std::size_t length = 8 + 4 + parameters.implementationClassUid.size() + 4 +
                         parameters.implementationVersionName.size();
    // The 6 covers the type, the response flag and two 16-bit lengths. An accept has one length
    // and one value, hence 2.
    if (parameters.identityMark && parameters.pduType == Ko::Dicom::AssociateRequest)
        length += 4 + 6 + parameters.identity.primary.size() + parameters.identity.secondary.size();
    else if (parameters.identityMark && parameters.pduType == Ko::Dicom::AssociateAccept)
        length += 4 + 2 + parameters.identity.primary.size();
    for (const auto& context : parameters.contexts) {
        // Beyond the header, the second 4 is the 16-bit UID length plus the two role bytes.
        if (context->roleMark)
            length += 4 + 4 + context->abstractSyntax.size();
        if (context->extendedMark)
            length += 4 + 2 + context->abstractSyntax.size() + context->extendedNegotiation.size();
    }
    return length;
}

void write_user_information(chunk_buffer& buffer, const Vu::Dicom::AssociationData& parameters)
{
    // Written before the content, so the computed length must match the bytes below exactly, or a
    // reader loses its place in the PDU.
    write_item_header(buffer, 0x50, user_information_length(parameters));
    write_item_header(buffer, 0x51, 4);
    write_be32(buffer, parameters.maximumLength);
    write_text_item(buffer, 0x52, parameters.implementationClassUid);
    write_text_item(buffer, 0x55, parameters.implementationVersionName);
    const auto& identity = parameters.identity;
    if (parameters.identityMark && parameters.pduType == Ko::Dicom::AssociateRequest) {
        if (identity.primary.size() > 0xFFFF || identity.secondary.size() > 0xFFFF)
            throw_error(errc::invalid_pdu);
        write_item_header(buffer, 0x58, 6 + identity.primary.size() + identity.secondary.size());
        buffer.write_u8(identity.type);
        buffer.write_u8(identity.positiveResponseRequested);
        write_be16(buffer, static_cast<std::uint16_t>(identity.primary.size()));
        buffer.write(identity.primary.data(), identity.primary.size());
        write_be16(buffer, static_cast<std::uint16_t>(identity.secondary.size()));
        buffer.write(identity.secondary.data(), identity.secondary.size());
    } else if (parameters.identityMark && parameters.pduType == Ko::Dicom::AssociateAccept) {
        if (identity.primary.size() > 0xFFFF)
            throw_error(errc::invalid_pdu);
        write_item_header(buffer, 0x59, 2 + identity.primary.size());
        write_be16(buffer, static_cast<std::uint16_t>(identity.primary.size()));
        buffer.write(identity.primary.data(), identity.primary.size());
    }
    for (const auto& context : parameters.contexts) {
        const std::string& uid = context->abstractSyntax;
        if (context->roleMark) {
            write_item_header(buffer, 0x54, uid.size() + 4);
            // The cast cannot truncate: the header call above has already thrown for a UID this
            // long.
            write_be16(buffer, static_cast<std::uint16_t>(uid.size()));
            buffer.write(uid.data(), uid.size());
            buffer.write_u8(context->scuRole);
            buffer.write_u8(context->scpRole);
        }
        if (context->extendedMark) {
            write_item_header(buffer, 0x56, 2 + uid.size() + context->extendedNegotiation.size());
            write_be16(buffer, static_cast<std::uint16_t>(uid.size()));
            buffer.write(uid.data(), uid.size());
            buffer.write(context->extendedNegotiation.data(), context->extendedNegotiation.size());
        }
    }
}

}  // namespace

// Serves both request and accept; pduType is written as the PDU type and also selects the identity
// layout. An oversized item throws midway and leaves the bytes written so far in the buffer.
void encode_associate(chunk_buffer& buffer, const Vu::Dicom::AssociationData& parameters)
{
    // Offsets are relative to this position, so the PDU need not begin at the start of the buffer.
    const std::size_t start = buffer.cursor();
    buffer.write_u8(parameters.pduType);
    buffer.write_u8(0);
    write_be32(buffer, 0);  // patched below
    write_be16(buffer, 1);  // protocol version
    write_be16(buffer, 0);
    write_ae_title(buffer, parameters.calledAeTitle);
    write_ae_title(buffer, parameters.callingAeTitle);
    const std::uint8_t reserved[32] = {};
    buffer.write(reserved, sizeof reserved);
    write_text_item(buffer, 0x10, Vu::Dicom::DicomApplicationContext);
    for (const auto& context : parameters.contexts)
        write_context_item(buffer, *context.Get());
    write_user_information(buffer, parameters);
    const std::size_t end = buffer.cursor();
    // The length field sits after the type and a reserved byte, hence start + 2, and does not
    // count the header itself.
    patch_be32(buffer, start + 2, static_cast<std::uint32_t>(end - start - pdu_header_size));
}

void encode_associate_reject(chunk_buffer& buffer, const Vu::Dicom::AssociationData& parameters)
{
    // The length is fixed at 4: a reserved byte, then result, source and reason.
    const std::uint8_t pdu[10] = {pdu_associate_rj, 0, 0, 0, 0, 4, 0, parameters.rejectResult,
                                  parameters.rejectSource, parameters.rejectReason};
    buffer.write(pdu, sizeof pdu);
}

// Release request and reply share this layout and differ in the type byte; the four content bytes
// are reserved zeros.
void encode_release(chunk_buffer& buffer, pdu_type type)
{
    const std::uint8_t pdu[10] = {type, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    buffer.write(pdu, sizeof pdu);
}

}  // namespace ko::dicom
