// Names that enter directory paths and search filters, escaped so that a
// name is only ever a value: a DN attribute value (RFC 4514) and a filter
// assertion value (RFC 4515). Also the search base of a DNS domain and the
// permission mask of a signed-in user's groups. No Qt, no libldap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::platform::directory {

// RFC 4514: '"', '+', ',', ';', '<', '>', '\\' and '=' after a backslash; a
// leading space or '#' and a trailing space escaped; NUL and bytes below
// 0x20 as "\\hh".
std::string EscapeDnValue(std::string_view value);

// RFC 4515: '*', '(', ')', '\\', NUL and every byte below 0x20 or above
// 0x7E as "\\hh" (lower-case hex), so "*)(cn=*" matches only itself.
std::string EscapeFilterValue(std::string_view value);

// "DC=<label>" per label of a DNS domain, joined by ","; each label
// escaped; empty labels (a leading, doubled or trailing dot) are dropped.
// "first.second.third" gives "DC=first,DC=second,DC=third".
std::string DomainToBaseDn(std::string_view domain);

// The reverse for a configured base: the DC= values (escapes undone) joined
// by "."; other RDNs are skipped. "ou=x,dc=example,dc=test" gives
// "example.test".
std::string BaseDnToDomain(std::string_view base);

// The permission bits of every group whose DN the user's groups hold
// exactly: DNs compare byte for byte, so one differing in case grants
// nothing.
uint32_t GroupsPermissionMask(const std::vector<std::string>& userGroups,
                              const std::vector<std::pair<std::string, uint32_t>>& groupPermissions);

}  // namespace qm::platform::directory
