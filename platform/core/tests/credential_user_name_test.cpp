/*
 * Checks how a typed account name is split into user and domain, through the std::string and
 * UTF-16 parsers and the two CredUI-style functions that fill caller buffers. One table drives the
 * narrow forms, so both must accept and refuse the same names; the second test covers the wide
 * forms and the buffer limits.
 */
#include "platform/credential_user_name.h"

#include <gtest/gtest.h>

#include "platform/win_error.h"

namespace credential_user_name_test {

struct NameCase {
    const char* typed;
    bool parses;
    const char* user;
    const char* domain;
};

// With several at signs the last one splits, so j.doe@north stays whole as the user. An empty part
// beside a separator, a second backslash, or a backslash mixed with an at sign is refused.
const NameCase kNames[] = {
    {"CLINIC\\jdoe", true, "jdoe", "CLINIC"},
    {"jdoe@clinic.example", true, "jdoe", "clinic.example"},
    {"j.doe@north@clinic.example", true, "j.doe@north", "clinic.example"},
    {"jdoe", true, "jdoe", ""},
    {"", false, "", ""},
    {"\\jdoe", false, "", ""},
    {"CLINIC\\", false, "", ""},
    {"@clinic.example", false, "", ""},
    {"jdoe@", false, "", ""},
    {"A\\B\\jdoe", false, "", ""},
    {"CLINIC\\jdoe@other", false, "", ""},
};

TEST(CredentialUserName, SplitsEachFormOrRefusesIt)
{
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.typed);
        // The preset text shows that a refused name leaves both strings empty rather than
        // untouched.
        std::string user = "stale", domain = "stale";
        EXPECT_EQ(qm::platform::ParseCredentialUserName(c.typed, user, domain), c.parses);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(domain, c.domain);

        char u[64] = "x", d[64] = "x";
        EXPECT_EQ(CredUIParseUserNameA(c.typed, u, 64, d, 64), c.parses ? NO_ERROR : ERROR_INVALID_ACCOUNT_NAME);
        // The buffers' content is compared just for accepted names; for refused ones the return
        // code alone is checked.
        if (c.parses) {
            EXPECT_STREQ(u, c.user);
            EXPECT_STREQ(d, c.domain);
        }
    }
}

TEST(CredentialUserName, WideFormAgreesAndBuffersAreChecked)
{
    std::u16string user, domain;
    ASSERT_TRUE(qm::platform::ParseCredentialUserName(u"DÖMÄNE\\jürgen", user, domain));
    EXPECT_EQ(user, u"jürgen");
    EXPECT_EQ(domain, u"DÖMÄNE");

    WCHAR u[7], d[7];
    // "jürgen" needs 7 characters with its terminator, "DÖMÄNE" as well.
    EXPECT_EQ(CredUIParseUserNameW(u"DÖMÄNE\\jürgen", u, 7, d, 7), NO_ERROR);
    EXPECT_EQ(std::u16string(u), u"jürgen");
    u[0] = u'#';
    EXPECT_EQ(CredUIParseUserNameW(u"DÖMÄNE\\jürgen", u, 6, d, 7), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(u[0], u'#');  // nothing written
    // The user fits here and the domain is one short, so either buffer can cause the refusal.
    EXPECT_EQ(CredUIParseUserNameW(u"DÖMÄNE\\jürgen", u, 7, d, 6), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(CredUIParseUserNameW(nullptr, u, 7, d, 7), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CredUIParseUserNameW(u"", u, 7, d, 7), ERROR_INVALID_ACCOUNT_NAME);
}

}  // namespace credential_user_name_test
