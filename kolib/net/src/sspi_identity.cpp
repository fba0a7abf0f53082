#include "sspi_identity.h"

#include <cstring>

#include "platform/codepage.h"

namespace ko {

namespace {

enum class Field { User, Domain, Password };

std::u16string Text(const void* text, std::size_t units, bool unicode)
{
    if (!text || units == 0)
        return {};
    if (unicode)
        return std::u16string(static_cast<const char16_t*>(text), units);
    return qm::platform::Utf8ToUtf16(std::string_view(static_cast<const char*>(text), units));
}

std::u16string Read(const void* identity, Field field)
{
    if (!identity)
        return {};
    std::uint32_t version = 0;
    std::memcpy(&version, identity, sizeof version);
    if (version == identity_version_ex2) {
        auth_identity_ex2 record;
        std::memcpy(&record, identity, sizeof record);
        const bool unicode = (record.Flags & identity_unicode) != 0;
        const auto* base = static_cast<const std::uint8_t*>(identity);
        const std::uint32_t offset = field == Field::User     ? record.UserOffset
                                     : field == Field::Domain ? record.DomainOffset
                                                              : record.PackedCredentialsOffset;
        const std::size_t bytes = field == Field::User     ? record.UserLength
                                  : field == Field::Domain ? record.DomainLength
                                                           : record.PackedCredentialsLength;
        if (offset == 0 || bytes == 0)
            return {};
        return Text(base + offset, unicode ? bytes / 2 : bytes, unicode);
    }
    if (version == identity_version_exw) {
        const auto* record = static_cast<const auth_identity_exw*>(identity);
        const bool unicode = (record->Flags & identity_unicode) != 0;
        switch (field) {
        case Field::User:
            return Text(record->User, record->UserLength, unicode);
        case Field::Domain:
            return Text(record->Domain, record->DomainLength, unicode);
        case Field::Password:
            return Text(record->Password, record->PasswordLength, unicode);
        }
    }
    const auto* record = static_cast<const auth_identity*>(identity);
    const bool unicode = (record->Flags & identity_unicode) != 0;
    switch (field) {
    case Field::User:
        return Text(record->User, record->UserLength, unicode);
    case Field::Domain:
        return Text(record->Domain, record->DomainLength, unicode);
    case Field::Password:
        return Text(record->Password, record->PasswordLength, unicode);
    }
    return {};
}

}  // namespace

std::u16string identity_user_name(const void* identity) { return Read(identity, Field::User); }
std::u16string identity_password(const void* identity) { return Read(identity, Field::Password); }
std::u16string identity_domain(const void* identity) { return Read(identity, Field::Domain); }

}  // namespace ko
