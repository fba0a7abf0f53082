/*
 * Checks the error record that a failing call leaves on its thread. Ko_SetError and Ko_SetErrorEx
 * write the record and can hand back a snapshot; Ko_GetError and a newly made Ko::Error read it.
 * Each write replaces what a later read sees, so a test has to read the record before its next
 * failing call.
 */
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Ko/Ko.h"

namespace error_exports_test {

std::string MessageOf(Ko::IError* error)
{
    // EXPECT rather than ASSERT, because gtest's fatal checks need a function returning void. The
    // text is copied by length and then freed here, so callers hold no KoString.
    KoString* text = nullptr;
    EXPECT_EQ(error->GetMessage(&text), S_OK);
    std::string result = text ? std::string(text->data, text->length) : std::string();
    Ko_FreeString(text);
    return result;
}

TEST(ErrorExports, FreshThreadReadsSuccess)
{
    // Values no success record has: if the ASSERT in the thread fails, it leaves just the lambda,
    // and the checks after join still fail.
    HRESULT code = -1;
    UINT category = 99;
    std::string message;
    std::thread([&] {
        Ko::Handle<Ko::IError> error;
        ASSERT_EQ(Ko_GetError(error.ReleaseAndGetAddressOf()), S_OK);
        code = error->GetCode();
        category = error->GetCategory();
        message = MessageOf(error.Get());
    }).join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(category, 0u);
    EXPECT_EQ(message, "Success");
}

TEST(ErrorExports, SetErrorAndItsSnapshot)
{
    Ko::Handle<Ko::IError> snapshot;
    EXPECT_EQ(Ko_SetError(static_cast<HRESULT>(0x80070005u), snapshot.ReleaseAndGetAddressOf()),
              static_cast<HRESULT>(0x80070005u));
    ASSERT_TRUE(snapshot.Get());
    EXPECT_EQ(snapshot->GetCategory(), Ko::ErrorCategorySystem);
    EXPECT_EQ(MessageOf(snapshot.Get()), "Access is denied.\r\n");
    Ko::Error current;  // the record itself says the same
    EXPECT_EQ(current->GetCode(), static_cast<HRESULT>(0x80070005u));
}

TEST(ErrorExports, SetErrorExWithCategoriesAndDetail)
{
    Ko::Handle<Ko::IError> inner;
    // 0xA700 is positive as an HRESULT, yet the call returns E_FAIL; the original number survives
    // in the message, in hex.
    EXPECT_EQ(Ko_SetErrorEx(0xA700, Ko::ErrorCategoryDimse, nullptr, inner.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(MessageOf(inner.Get()), "Service failure a700");
    EXPECT_EQ(Ko_SetErrorEx(1, Ko::ErrorCategoryAssociation, inner.Get(), nullptr), E_FAIL);
    Ko::Error outer;
    EXPECT_EQ(MessageOf(outer.Get()), "Could not connect");
    Ko::Handle<Ko::IError> detail;
    ASSERT_EQ(outer->GetDetail(detail.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(detail, inner);
    EXPECT_EQ(Ko_SetErrorEx(E_FAIL, 0, nullptr, nullptr), E_FAIL);
    // E_FAIL is 0x80004005, which printed as a signed 32-bit decimal gives -2147467259.
    EXPECT_EQ(MessageOf(Ko::Error().Get()), "Error -2147467259");
}

TEST(ErrorExports, GetErrorNeedsOut)
{
    EXPECT_EQ(Ko_GetError(nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko::Error()->GetCode(), E_INVALIDARG);
}

TEST(ErrorExports, BoundsErrorFromSlice)
{
    Ko::Buffer buffer;
    ASSERT_EQ(Ko_AllocBuffer(nullptr, 10, buffer.ReleaseAndGetAddressOf()), S_OK);
    Ko::Buffer view;
    // In 32 bits 4 + 0xFFFFFFFE wraps to 2, which is below the size of 10, so a check on the plain
    // sum would let this slice through.
    EXPECT_EQ(buffer->Slice(4, 0xFFFFFFFEu, view.ReleaseAndGetAddressOf()), E_BOUNDS);
    EXPECT_TRUE(!view);
    EXPECT_EQ(Ko::Error()->GetCode(), E_BOUNDS);
}

}  // namespace error_exports_test
