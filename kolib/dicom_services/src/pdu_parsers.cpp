#include <algorithm>
#include <cstring>
#include <string_view>

#include "a_abort.h"
#include "association_data.h"
#include "kodicom/errors.h"
#include "pdu.h"

namespace ko::dicom {

namespace {

std::uint16_t be16(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t be32(const std::uint8_t* p) noexcept
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A UID as it may arrive: padded with a NUL to an even length.
std::string_view uid_text(std::string_view value) noexcept
{
    while (!value.empty() && (value.back() == '\0' || value.back() == ' '))
        value.remove_suffix(1);
    return value;
}

// The bytes before the first space of a 16-byte AE title field.
std::string ae_title(const std::uint8_t* field)
{
    const char* text = reinterpret_cast<const char*>(field);
    const std::string_view all(text, 16);
    return std::string(all.substr(0, all.find(' ')));
}

// A length-prefixed field inside a sub-item value; "Invalid PDU" when it
// runs past the value.
std::string_view prefixed(std::string_view value, std::size_t& at)
{
    if (value.size() - at < 2)
        throw_error(errc::invalid_pdu);
    const std::size_t length = be16(reinterpret_cast<const std::uint8_t*>(value.data() + at));
    at += 2;
    if (value.size() - at < length)
        throw_error(errc::invalid_pdu);
    const std::string_view field = value.substr(at, length);
    at += length;
    return field;
}

}  // namespace

bool staging_area::fill(std::size_t need, const std::uint8_t*& at, const std::uint8_t* end)
{
    if (need > sizeof m_bytes)
        throw_error(errc::internal_error);
    const std::size_t take = std::min<std::size_t>(need - m_count, static_cast<std::size_t>(end - at));
    std::memcpy(m_bytes + m_count, at, take);
    m_count += take;
    at += take;
    return m_count == need;
}

// ---- negotiation ----

void associate_parser::reset() noexcept
{
    *this = associate_parser();
}

std::uint8_t associate_parser::take_completed() noexcept
{
    const std::uint8_t type = m_completed;
    m_completed = 0;
    return type;
}

void associate_parser::end_top_level_item()
{
    if (m_topType == 0x50)
        m_userInformationDone = true;
}

void associate_parser::item_value_done(Vu::Dicom::AssociationData& parameters)
{
    const std::string_view value(m_value);
    auto context_of = [&](std::string_view uid) { return parameters.FindContext(uid_text(uid)); };
    switch (m_itemType) {
    case 0x10:
        parameters.applicationContextName.assign(uid_text(value));
        break;
    case 0x30:
        if (parameters.pduType == Ko::Dicom::AssociateRequest) {
            Vu::Dicom::PresentationContext* context = parameters.FindContext(m_contextId);
            if (!context)
                context = &parameters.ResetContext(m_contextId);
            context->abstractSyntax.assign(uid_text(value));
        }
        break;
    case 0x40: {
        if (value.empty())
            break;
        const std::string_view uid = uid_text(value);
        const transfer_syntax* syntax = find_transfer_syntax(uid);
        if (!syntax)
            throw_error(errc::invalid_pdu);
        Vu::Dicom::PresentationContext* context = m_topType == 0x20 || m_topType == 0x21
                                                      ? parameters.FindContext(m_contextId)
                                                      : nullptr;
        if (!context)
            throw_error(errc::invalid_presentation);
        context->transferSyntaxes.push_back(syntax);
        break;
    }
    case 0x51:
        if (value.size() < 4)
            throw_error(errc::invalid_pdu);
        parameters.maximumLength = be32(reinterpret_cast<const std::uint8_t*>(value.data()));
        break;
    case 0x52:
        parameters.implementationClassUid.assign(uid_text(value));
        break;
    case 0x55:
        parameters.implementationVersionName.assign(value);
        break;
    case 0x54: {
        std::size_t at = 0;
        const std::string_view uid = prefixed(value, at);
        if (value.size() - at < 2)
            throw_error(errc::invalid_pdu);
        if (Vu::Dicom::PresentationContext* context = context_of(uid)) {
            context->scuRole = value[at] ? 1 : 0;
            context->scpRole = value[at + 1] ? 1 : 0;
            context->roleMark = Vu::Dicom::PresentationContext::RoleMark;
        }
        break;
    }
    case 0x56: {
        std::size_t at = 0;
        const std::string_view uid = prefixed(value, at);
        if (Vu::Dicom::PresentationContext* context = context_of(uid)) {
            context->extendedNegotiation.assign(value.begin() + static_cast<std::ptrdiff_t>(at), value.end());
            context->extendedMark = Vu::Dicom::PresentationContext::ExtendedNegotiationMark;
        }
        break;
    }
    case 0x58: {
        if (value.size() < 2)
            throw_error(errc::invalid_pdu);
        std::size_t at = 2;
        const std::string_view primary = prefixed(value, at);
        const std::string_view secondary = prefixed(value, at);
        parameters.identity.type = static_cast<std::uint8_t>(value[0]);
        parameters.identity.positiveResponseRequested = static_cast<std::uint8_t>(value[1]);
        parameters.identity.primary.assign(primary);
        parameters.identity.secondary.assign(secondary);
        parameters.identityMark = Vu::Dicom::AssociationData::RequestIdentityMark;
        break;
    }
    case 0x59: {
        std::size_t at = 0;
        const std::string_view response = prefixed(value, at);
        parameters.identity.type = 0;
        parameters.identity.positiveResponseRequested = 0;
        parameters.identity.primary.assign(response);
        parameters.identity.secondary.clear();
        parameters.identityMark = Vu::Dicom::AssociationData::AcceptIdentityMark;
        break;
    }
    default:
        break;  // the asynchronous operations window and unknown kinds
    }
}

std::size_t associate_parser::parse(const std::uint8_t* begin, const std::uint8_t* end,
                                    Vu::Dicom::AssociationData& parameters)
{
    const std::uint8_t* at = begin;
    // Body bytes the PDU still holds; what a step may take without reading
    // into the next PDU.
    auto body_left = [&] { return m_length - m_body; };
    auto body_input = [&] { return at + std::min<std::size_t>(body_left(), static_cast<std::size_t>(end - at)); };
    auto take_body = [&](const std::uint8_t* from) { m_body += static_cast<std::uint32_t>(at - from); };

    // Some steps need no input: the end of the PDU, an empty item value.
    auto ready_without_input = [&] {
        return (m_state == state::item_header && m_body == m_length) ||
               (m_state == state::item_value && m_value.size() == m_itemLength);
    };
    while (at < end || ready_without_input()) {
        switch (m_state) {
        case state::header: {
            if (!m_stage.fill(pdu_header_size, at, end))
                break;
            const std::uint8_t* header = m_stage.data();
            m_stage.clear();
            m_type = header[0];
            m_length = be32(header + 2);
            m_body = 0;
            if (m_type > pdu_abort)
                throw_error(errc::invalid_pdu);
            if (m_type == pdu_abort) {
                if (m_length != 4)
                    throw_error(errc::invalid_pdu);
                m_state = state::abort;
            } else if (m_type == pdu_associate_rj) {
                if (m_length != 4)
                    throw_error(errc::invalid_pdu);
                parameters.pduType = m_type;
                m_state = state::reject;
            } else if (m_type == pdu_associate_rq || m_type == pdu_associate_ac) {
                if (m_length < 68)
                    throw_error(errc::invalid_pdu);
                parameters.pduType = m_type;
                m_state = state::fixed;
            } else {
                throw_error(errc::unexpected_pdu);
            }
            break;
        }
        case state::abort: {
            const std::uint8_t* from = at;
            const bool done = m_stage.fill(4, at, end);
            take_body(from);
            if (done)
                throw a_abort(m_stage.data()[2], m_stage.data()[3]);
            break;
        }
        case state::reject: {
            const std::uint8_t* from = at;
            const bool done = m_stage.fill(4, at, end);
            take_body(from);
            if (!done)
                break;
            parameters.rejectResult = m_stage.data()[1];
            parameters.rejectSource = m_stage.data()[2];
            parameters.rejectReason = m_stage.data()[3];
            m_stage.clear();
            m_completed = pdu_associate_rj;
            m_state = state::header;
            m_consumed += static_cast<std::size_t>(at - begin);
            return static_cast<std::size_t>(at - begin);
        }
        case state::fixed: {
            const std::uint8_t* from = at;
            const bool done = m_stage.fill(68, at, end);
            take_body(from);
            if (!done)
                break;
            parameters.calledAeTitle = ae_title(m_stage.data() + 4);
            parameters.callingAeTitle = ae_title(m_stage.data() + 20);
            m_stage.clear();
            m_topType = 0;
            m_userInformationDone = false;
            m_state = state::item_header;
            break;
        }
        case state::item_header: {
            if (m_body == m_length) {
                // The PDU ends here; it must have carried its user information.
                if (!m_userInformationDone || (m_topType != 0 && m_topCount < m_topLength))
                    throw_error(errc::invalid_pdu);
                m_completed = m_type;
                m_state = state::header;
                m_consumed += static_cast<std::size_t>(at - begin);
                return static_cast<std::size_t>(at - begin);
            }
            if (m_stage.count() == 0 && body_left() < 4)
                throw_error(errc::invalid_pdu);  // an item header cut by the PDU's end
            const std::uint8_t* from = at;
            const bool done = m_stage.fill(4, at, body_input());
            take_body(from);
            if (!done)
                break;
            m_itemType = m_stage.data()[0];
            m_itemLength = be16(m_stage.data() + 2);
            m_stage.clear();
            if (m_itemLength > body_left())
                throw_error(errc::invalid_pdu);
            const bool topLevel = m_itemType == 0x10 || m_itemType == 0x20 || m_itemType == 0x21 || m_itemType == 0x50;
            if (topLevel) {
                if (m_topType != 0 && m_topCount < m_topLength)
                    throw_error(errc::invalid_pdu);  // the previous item was cut short
                if (m_topType == 0x50 || m_userInformationDone)
                    m_userInformationDone = true;
                m_topType = m_itemType;
                m_topLength = m_itemLength;
                m_topCount = 0;
                m_contextId = 0;
            } else {
                if (m_topType == 0 || m_topCount + 4u + m_itemLength > m_topLength)
                    throw_error(errc::invalid_pdu);  // a sub-item outside its item
                m_topCount += 4u + m_itemLength;
            }
            m_value.clear();
            if (m_itemType == 0x20 || m_itemType == 0x21) {
                if (m_itemLength < 4)
                    throw_error(errc::invalid_pdu);
                m_state = state::context_fixed;
            } else if (m_itemType == 0x50) {
                if (m_topLength == 0)
                    m_userInformationDone = true;
            } else {
                m_state = state::item_value;
                if (m_itemType == 0x10)
                    m_topCount = m_itemLength;
            }
            break;
        }
        case state::context_fixed: {
            const std::uint8_t* from = at;
            const bool done = m_stage.fill(4, at, body_input());
            take_body(from);
            if (!done)
                break;
            m_contextId = m_stage.data()[0];
            Vu::Dicom::PresentationContext& context = parameters.ResetContext(m_contextId);
            context.result = m_itemType == 0x21 ? m_stage.data()[2] : 0;
            m_stage.clear();
            m_topCount = 4;
            m_state = state::item_header;
            break;
        }
        case state::item_value: {
            const std::size_t take =
                std::min<std::size_t>(m_itemLength - m_value.size(), static_cast<std::size_t>(end - at));
            m_value.append(reinterpret_cast<const char*>(at), take);
            at += take;
            m_body += static_cast<std::uint32_t>(take);
            if (m_value.size() < m_itemLength)
                break;
            item_value_done(parameters);
            if (m_topType == 0x50 && m_topCount >= m_topLength)
                m_userInformationDone = true;
            m_state = state::item_header;
            break;
        }
        }
    }
    m_consumed += static_cast<std::size_t>(at - begin);
    return static_cast<std::size_t>(at - begin);
}

// ---- data transfer ----

void pdata_parser::reset() noexcept
{
    m_state = state::header;
    m_stage.clear();
    m_type = 0;
    m_length = 0;
    m_body = 0;
    m_fragmentLeft = 0;
    m_control = 0;
    m_contextId = 0;
    m_pending = 0;
    m_release = false;
}

std::size_t pdata_parser::pdu_bytes_left() const noexcept
{
    switch (m_state) {
    case state::header:
        return m_stage.count() > 0 ? pdu_header_size - m_stage.count() : 0;
    case state::release_body:
    case state::abort_body:
        return 4 - m_stage.count();
    case state::pdv_header:
        return m_length - m_body - m_stage.count();
    case state::pdv_data:
        return m_length - m_body;
    }
    return 0;
}

std::size_t pdata_parser::parse(const std::uint8_t* begin, const std::uint8_t* end, pdv_sink& sink)
{
    const std::uint8_t* at = begin;
    auto finish = [&] {
        m_consumed += static_cast<std::size_t>(at - begin);
        return static_cast<std::size_t>(at - begin);
    };
    while (m_pending == 0) {
        if (m_state == state::pdv_data && m_fragmentLeft == 0) {
            // The fragment is complete (also one without data bytes).
            m_state = m_body < m_length ? state::pdv_header : state::header;
            m_pending += sink.fragment_end(m_contextId, m_control);
            continue;
        }
        if (m_state == state::pdv_header && m_body == m_length) {
            m_state = state::header;
            continue;
        }
        if (at == end)
            break;
        switch (m_state) {
        case state::header: {
            if (!m_stage.fill(pdu_header_size, at, end))
                break;
            m_type = m_stage.data()[0];
            m_length = be32(m_stage.data() + 2);
            m_stage.clear();
            m_body = 0;
            if (m_type > pdu_abort)
                throw_error(errc::invalid_pdu);
            if (m_type == pdu_data_tf) {
                m_state = state::pdv_header;
            } else if (m_type == pdu_release_rq || m_type == pdu_abort) {
                if (m_length != 4)
                    throw_error(errc::invalid_pdu);
                m_state = m_type == pdu_release_rq ? state::release_body : state::abort_body;
            } else {
                throw_error(errc::unexpected_pdu);
            }
            break;
        }
        case state::release_body:
            if (!m_stage.fill(4, at, end))
                break;
            m_stage.clear();
            m_state = state::header;
            m_release = true;
            ++m_pending;
            break;
        case state::abort_body:
            if (!m_stage.fill(4, at, end))
                break;
            throw a_abort(m_stage.data()[2], m_stage.data()[3]);
        case state::pdv_header: {
            if (m_length - m_body < pdv_header_size)
                throw_error(errc::invalid_pdu);  // a PDV header cut by the PDU's end
            if (!m_stage.fill(pdv_header_size, at, end))
                break;
            const std::uint32_t itemLength = be32(m_stage.data());
            const std::uint8_t id = m_stage.data()[4];
            m_control = m_stage.data()[5];
            m_stage.clear();
            if (itemLength < 2)
                throw_error(errc::invalid_pdv);
            // The PDV must end inside its PDU.
            if (std::uint64_t{m_body} + 4 + itemLength > m_length)
                throw_error(errc::invalid_pdu);
            m_body += pdv_header_size;
            m_fragmentLeft = itemLength - 2;
            if (m_contextId == 0) {
                if (!(m_control & pdv_command))
                    throw_error(errc::invalid_pdv);
                m_contextId = id;
            } else if (id != m_contextId) {
                throw_error(errc::invalid_presentation);
            }
            m_state = state::pdv_data;
            break;
        }
        case state::pdv_data: {
            const std::size_t count = std::min<std::size_t>(m_fragmentLeft, static_cast<std::size_t>(end - at));
            if (sink.fragment_bytes(at, count) != count)
                throw_error(errc::invalid_pdv);
            at += count;
            m_fragmentLeft -= static_cast<std::uint32_t>(count);
            m_body += static_cast<std::uint32_t>(count);
            break;
        }
        }
    }
    return finish();
}

// ---- release wait ----

void release_parser::reset() noexcept
{
    *this = release_parser();
}

std::size_t release_parser::parse(const std::uint8_t* begin, const std::uint8_t* end)
{
    const std::uint8_t* at = begin;
    if (m_result)
        return 0;
    if (!m_headerDone) {
        if (!m_stage.fill(pdu_header_size, at, end))
            return static_cast<std::size_t>(at - begin);
        m_type = m_stage.data()[0];
        const std::uint32_t length = be32(m_stage.data() + 2);
        m_stage.clear();
        if (m_type > pdu_abort)
            throw_error(errc::invalid_pdu);
        if (m_type != pdu_release_rq && m_type != pdu_release_rp)
            throw_error(errc::unexpected_pdu);
        if (length != 4)
            throw_error(errc::invalid_pdu);
        m_headerDone = true;
    }
    if (m_stage.fill(4, at, end))
        m_result = m_type;
    return static_cast<std::size_t>(at - begin);
}

}  // namespace ko::dicom
