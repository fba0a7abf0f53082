// The identity records of integrated authentication (the layouts the
// Windows SDK gives SEC_WINNT_AUTH_IDENTITY, _EXW and _EX2) and the user name
// and password read out of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ko {

inline constexpr std::uint32_t identity_unicode = 2;   // SEC_WINNT_AUTH_IDENTITY_UNICODE
inline constexpr std::uint32_t identity_version_exw = 0x200;
inline constexpr std::uint32_t identity_version_ex2 = 0x201;

struct auth_identity {
    void* User;
    std::uint32_t UserLength;
    void* Domain;
    std::uint32_t DomainLength;
    void* Password;
    std::uint32_t PasswordLength;
    std::uint32_t Flags;
};

struct auth_identity_exw {
    std::uint32_t Version;
    std::uint32_t Length;
    char16_t* User;
    std::uint32_t UserLength;
    char16_t* Domain;
    std::uint32_t DomainLength;
    char16_t* Password;
    std::uint32_t PasswordLength;
    std::uint32_t Flags;
    char16_t* PackageList;
    std::uint32_t PackageListLength;
};
static_assert(sizeof(void*) != 8 || sizeof(auth_identity_exw) == 72, "the 64-bit record is 72 bytes");
static_assert(offsetof(auth_identity_exw, Password) == (sizeof(void*) == 8 ? 40 : 20));

#pragma pack(push, 1)
struct auth_identity_ex2 {
    std::uint32_t Version;
    std::uint16_t cbHeaderLength;
    std::uint32_t cbStructureLength;
    std::uint32_t UserOffset;
    std::uint16_t UserLength;  // bytes
    std::uint32_t DomainOffset;
    std::uint16_t DomainLength;
    std::uint32_t PackedCredentialsOffset;
    std::uint16_t PackedCredentialsLength;
    std::uint32_t Flags;
    std::uint32_t PackageListOffset;
    std::uint16_t PackageListLength;
};
#pragma pack(pop)

// The texts of a record (by its version field), UTF-16; empty when missing.
std::u16string identity_user_name(const void* identity);
std::u16string identity_password(const void* identity);
std::u16string identity_domain(const void* identity);

}  // namespace ko
