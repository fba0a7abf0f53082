// Names as values in directory paths and filters, the search base of a
// domain and the group permission mask.
#include <gtest/gtest.h>

#include <string>

#include "platform/directory_names.h"

namespace qm::platform::directory {
namespace {

// Both members are std::string rather than char pointers so a row can carry an embedded NUL; a
// bare literal would stop there, which is why those rows pass an explicit length.
struct Case {
    std::string in;
    std::string out;
};

TEST(DirectoryNames, DnValuesEscapeEverySpecialCharacter)
{
    // Position matters for two characters: a space is escaped only at either end and a # only at
    // the start, so "mid#dle sp" comes back unchanged. NUL and newline turn into a backslash and
    // two hex digits, as 0x0a gives \0a.
    const Case cases[] = {
        {"jdoe", "jdoe"},
        {"Doe, Jane", "Doe\\, Jane"},
        {"a+b=c", "a\\+b\\=c"},
        {"<x>;\"y\"\\", "\\<x\\>\\;\\\"y\\\"\\\\"},
        {" lead", "\\ lead"},
        {"trail ", "trail\\ "},
        {"#hash", "\\#hash"},
        {"mid#dle sp", "mid#dle sp"},
        {std::string("nul\0x", 5), "nul\\00x"},
        {"line\nbreak", "line\\0abreak"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeDnValue(c.in), c.out) << c.in;
}

TEST(DirectoryNames, FilterValuesMatchOnlyThemselves)
{
    // Escaping works on bytes, not characters: the two UTF-8 bytes c3 a9 of one letter become two
    // escapes. The "=" stays as it is, since it has no special meaning inside a filter value.
    const Case cases[] = {
        {"jdoe", "jdoe"},
        {"*)(cn=*", "\\2a\\29\\28cn=\\2a"},
        {"a\\b", "a\\5cb"},
        {std::string("x\0", 2), "x\\00"},
        {"caf\xc3\xa9", "caf\\c3\\a9"},
        {"tab\t", "tab\\09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeFilterValue(c.in), c.out) << c.in;
}

TEST(DirectoryNames, OneDomainComponentPerLabel)
{
    // Empty labels yield no component, so ".lead..double." gives two, and a comma inside a label
    // is escaped as in any DN value.
    const Case cases[] = {
        {"example", "DC=example"},
        {"first.second.third", "DC=first,DC=second,DC=third"},
        {".lead..double.", "DC=lead,DC=double"},
        {"a,b.c", "DC=a\\,b,DC=c"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DomainToBaseDn(c.in), c.out) << c.in;
}

TEST(DirectoryNames, ABaseGivesBackItsDomain)
{
    const Case cases[] = {
        {"dc=example,dc=test", "example.test"},
        {"ou=People, DC=Example,Dc=test", "Example.test"},  // other RDNs skipped, any case of "dc"
        {"DC=a\\,b,DC=c", "a,b.c"},                          // an escaped comma stays in its label
        {"dc=x\\2Ey,dc=z", "x.y.z"},                        // hex escapes undone
        {"cn=users", ""},
        {"dc=", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseDnToDomain(c.in), c.out) << c.in;
    // The round trip holds for names without empty labels; ".lead..double." would come back as
    // "lead.double".
    for (const char* domain : {"first.second.third", "a,b.c"})
        EXPECT_EQ(BaseDnToDomain(DomainToBaseDn(domain)), domain);
}

TEST(DirectoryNames, GroupMasksJoinExactDnsOnly)
{
    // The masks are separate bits, so membership in Techs and Admins joins to 0x004 | 0x800 =
    // 0x804. No case lists Others, so bit 0x001 in a result would mean a row matched wrongly.
    const std::vector<std::pair<std::string, uint32_t>> table = {
        {"cn=Techs,ou=Groups,dc=example,dc=test", 0x004},
        {"cn=Admins,ou=Groups,dc=example,dc=test", 0x800},
        {"cn=Others,ou=Groups,dc=example,dc=test", 0x001},
    };
    struct MaskCase {
        std::vector<std::string> groups;
        uint32_t mask;
    };
    const MaskCase cases[] = {
        {{"cn=Techs,ou=Groups,dc=example,dc=test", "cn=Admins,ou=Groups,dc=example,dc=test"}, 0x804},
        {{"cn=Techs,ou=Groups,dc=example,dc=test"}, 0x004},
        {{"CN=Techs,OU=Groups,DC=example,DC=test"}, 0},  // case differs: fails closed
        {{"cn=Techs,ou=Groups,dc=example,dc=test "}, 0},
        {{}, 0},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(GroupsPermissionMask(c.groups, table), c.mask) << c.groups.size();
}

}  // namespace
}  // namespace qm::platform::directory
