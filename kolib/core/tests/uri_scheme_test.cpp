/*
 * Checks the default port looked up for a URI from its scheme alone, one table row per scheme,
 * with 0 for a scheme that has none.
 */
#include <gtest/gtest.h>

#include <string>

#include "uri_scheme.h"

namespace uri_scheme_test {

struct SchemeCase {
    const char* scheme;
    int32_t port;
};

class UriSchemeDefaultPort : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(UriSchemeDefaultPort, ComesFromTheSchemeTable)
{
    ko::net::uri_parts uri;
    uri.scheme = GetParam().scheme;
    // 4711 is no row's expected port, so returning the given port would fail every row.
    uri.port = 4711;  // the explicit port plays no part
    EXPECT_EQ(ko::net::default_port(uri), GetParam().port) << GetParam().scheme;
}

// Whole keywords must match: http2 and dicomweb begin with known schemes and still give 0. Digits
// count while dots and hyphens drop out, so a scheme of dots alone is left with nothing.
INSTANTIATE_TEST_SUITE_P(
    Schemes, UriSchemeDefaultPort,
    ::testing::Values(SchemeCase{"http", 80}, SchemeCase{"https", 443}, SchemeCase{"ftp", 21},
                      SchemeCase{"ftps", 990}, SchemeCase{"telnet", 23}, SchemeCase{"telnets", 992},
                      SchemeCase{"smtp", 25}, SchemeCase{"smtps", 465}, SchemeCase{"pop3", 110},
                      SchemeCase{"pop3s", 995}, SchemeCase{"imap", 143}, SchemeCase{"imaps", 993},
                      SchemeCase{"dicom", 104}, SchemeCase{"dicoms", 2762}, SchemeCase{"hl7", 2575},
                      // matched by the keyword hash: case and punctuation do not count
                      SchemeCase{"HTTPS", 443}, SchemeCase{"Https", 443}, SchemeCase{"h.t.t.p", 80},
                      SchemeCase{"DICOM-S", 2762}, SchemeCase{"HL7", 2575},
                      // no default port
                      SchemeCase{"", 0}, SchemeCase{"http2", 0}, SchemeCase{"mllp", 0}, SchemeCase{"file", 0},
                      SchemeCase{"...", 0}, SchemeCase{"dicomweb", 0}));

}  // namespace uri_scheme_test
