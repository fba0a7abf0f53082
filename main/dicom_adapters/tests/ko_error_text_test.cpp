/*
 * Checks the texts given for DIMSE statuses and Ko errors, and how a response and an error
 * together become a result and a message. The status table supplies the wording that the response
 * check puts behind its server prefix. A failed check leaves its message in OSPLastError, which
 * all cases share, so it is cleared before the calls to keep an earlier message from passing for a
 * new one.
 */
#include "dicom_adapters/ko_error_text.h"

#include <gtest/gtest.h>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dimse_status_text.h"
#include "utility/last_error.h"

namespace {

TEST(DimseStatusText, TableAndFallback)
{
    struct Case {
        uint32_t status;
        const char* text;
    };
    // The last two have no row of their own and fall back to the number as four hex digits,
    // zero-padded: 1 becomes 0001.
    const Case cases[] = {{0x0000, "Success"},          {0x0110, "Processing failure"},
                          {0x0115, "Invlalid argument"}, {0x0210, "Duplicate invokation"},
                          {0xA700, "Out of resources"}, {0xFF01, "Pending"},
                          {0xFFFF, "Invalid response"}, {0xB000, "Status B000"},
                          {0x0001, "Status 0001"}};
    for (const Case& c : cases)
        EXPECT_STREQ(DimseStatusText(c.status).c_str(), c.text) << std::hex << c.status;
}

TEST(KoErrorText, MessagesCodesAndResponses)
{
    Ko::Error failed;
    Ko_SetError(static_cast<HRESULT>(0x80004005), failed.ReleaseAndGetAddressOf());
    ASSERT_TRUE(!!failed);
    const CString text = GetKoErrorText(failed);
    // The message of E_FAIL when the library has one, else its code.
    EXPECT_FALSE(text.IsEmpty());
    // No error object is passed here: the text comes from the last error, which Ko_SetError has
    // set.
    EXPECT_STREQ(GetKoLastErrorMessage(), text);
    EXPECT_STREQ(GetKoErrorText(Ko::Error(nullptr)), "");

    struct ResponseCase {
        const char* name;
        bool withStatus;
        int64_t status;
        bool withError;
        BOOL result;
        // Null marks the case whose text contains the library's own wording and must be put
        // together at run time.
        const char* message;
    };
    const std::string errorText = std::string(text) + " ";
    const ResponseCase cases[] = {
        {"success", true, 0, false, TRUE, ""},
        {"out of resources", true, 0xA700, false, FALSE, "An error was reported from the server: Out of resources"},
        {"warning", true, 0xB000, false, FALSE, "An error was reported from the server: Status B000"},
        {"no status", false, 0, false, FALSE, "An error was reported from the server: Invalid response"},
        {"failure with error", true, 0xC000, true, FALSE, nullptr},
    };
    for (const ResponseCase& c : cases) {
        Ko::Dicom::Dataset response;
        // Without this element the response counts as invalid, not as a success with status 0.
        if (c.withStatus) {
            ASSERT_TRUE(SetDicomInt64(response, 0x00000900, c.status, TRUE));
        }
        OSPLastError = "";
        EXPECT_EQ(CheckDimseResponseStatus(response, c.withError ? failed : Ko::Error(nullptr)), c.result) << c.name;
        if (c.message)
            EXPECT_STREQ(OSPLastError, c.message) << c.name;
        else
            EXPECT_EQ(std::string(OSPLastError), "An error was reported from the server: Failed" + errorText) << c.name;
    }
    OSPLastError = "";
    // With no response the error alone decides: no error means success, and an error gives its
    // bare text without the server prefix.
    EXPECT_TRUE(CheckDimseResponseStatus(Ko::Dicom::Dataset(nullptr), Ko::Error(nullptr)));
    EXPECT_FALSE(CheckDimseResponseStatus(Ko::Dicom::Dataset(nullptr), failed));
    EXPECT_STREQ(OSPLastError, text);
}

}  // namespace
