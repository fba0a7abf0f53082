#include <ios>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "kocore/dicom_error_category.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "platform/win_error.h"

namespace error_model_tests {

std::string MessageOf(Ko::IError* error)
{
    KoString* text = nullptr;
    EXPECT_EQ(error->GetMessage(&text), S_OK);
    std::string result(Vu::StringView(text));
    Ko_FreeString(text);
    return result;
}

struct Recorded {
    HRESULT code;
    UINT category;
    std::string message;
};

Recorded Current()
{
    Ko::Error error;
    if (!error.Get())
        return {0x7FFFFFFF, 0xFFFFFFFF, "<no record>"};
    return {error->GetCode(), error->GetCategory(), MessageOf(error.Get())};
}

TEST(ErrorRecord, ThreadThatNeverRecordedReadsSuccess)
{
    Recorded seen{};
    std::thread([&] { seen = Current(); }).join();
    EXPECT_EQ(seen.code, 0);
    EXPECT_EQ(seen.category, 0u);
    EXPECT_EQ(seen.message, "Success");
}

TEST(ErrorRecord, EachThreadHasItsOwnRecord)
{
    Ko_SetError(E_POINTER, nullptr);
    HRESULT other = 0;
    std::thread([&] {
        Ko_SetError(E_NOTIMPL, nullptr);
        other = Current().code;
    }).join();
    EXPECT_EQ(other, E_NOTIMPL);
    EXPECT_EQ(Current().code, E_POINTER);
}

// After a thread's record is gone (the thread is ending), recording falls back
// to the thread's system error value and reading gives no error object.
struct LateRecorder {
    HRESULT* setResult;
    HRESULT* exResult;
    DWORD* lastError;
    bool* gotError;
    ~LateRecorder()
    {
        if (!setResult)
            return;
        *setResult = Ko_SetError(0x2345, nullptr);
        *lastError = GetLastError();
        *exResult = Ko_SetErrorEx(0x77, Ko::ErrorCategoryDicom, nullptr, nullptr);
        Ko::IError* error = reinterpret_cast<Ko::IError*>(0x1);
        Ko_GetError(&error);
        *gotError = error != nullptr;
        if (error)
            error->Release();
    }
};
thread_local LateRecorder t_lateRecorder{};

TEST(ErrorRecord, WithoutARecordTheThreadErrorValueTakesTheCode)
{
    HRESULT setResult = 0;
    HRESULT exResult = 0;
    DWORD lastError = 0;
    bool gotError = true;
    std::thread([&] {
        // Made before the record, so destroyed after it at thread exit.
        t_lateRecorder.exResult = &exResult;
        t_lateRecorder.lastError = &lastError;
        t_lateRecorder.gotError = &gotError;
        t_lateRecorder.setResult = &setResult;
        Ko_SetError(E_POINTER, nullptr);
    }).join();
    EXPECT_EQ(setResult, 0x2345);
    EXPECT_EQ(lastError, 0x2345u);
    EXPECT_EQ(exResult, E_FAIL);
    EXPECT_FALSE(gotError);
}

TEST(ErrorRecord, SetErrorRecordsSystemCategoryAndReturnsTheCode)
{
    Ko::IError* snapshot = nullptr;
    EXPECT_EQ(Ko_SetError(static_cast<HRESULT>(0x80070005u), &snapshot), static_cast<HRESULT>(0x80070005u));
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->GetCategory(), Ko::ErrorCategorySystem);
    EXPECT_EQ(MessageOf(snapshot), qm::platform::FormatSystemMessage(ERROR_ACCESS_DENIED));
    snapshot->Release();
}

TEST(ErrorRecord, SetErrorExReturnsFailWhateverWasRecorded)
{
    EXPECT_EQ(Ko_SetErrorEx(0xA700, Ko::ErrorCategoryDimse, nullptr, nullptr), E_FAIL);
    const Recorded r = Current();
    EXPECT_EQ(r.code, 0xA700);
    EXPECT_EQ(r.category, Ko::ErrorCategoryDimse);
    EXPECT_EQ(r.message, "Service failure a700");
}

TEST(ErrorRecord, GetErrorNeedsOut)
{
    EXPECT_EQ(Ko_GetError(nullptr), E_INVALIDARG);
    EXPECT_EQ(Current().code, E_INVALIDARG);
}

struct MessageCase {
    HRESULT code;
    UINT category;
    const char* message;
};

class CategoryTexts : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CategoryTexts, MessageOfRecordedCode)
{
    const MessageCase& c = GetParam();
    Ko_SetErrorEx(c.code, c.category, nullptr, nullptr);
    EXPECT_EQ(Current().message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    AllCategories, CategoryTexts,
    ::testing::Values(MessageCase{0, 0, "Success"}, MessageCase{42, 0, "Error 42"},
                      MessageCase{E_FAIL, 0, "Error -2147467259"}, MessageCase{5, 0x30000, "Error 5"},
                      MessageCase{0x1234, Ko::ErrorCategorySystem, "unknown error"},
                      MessageCase{static_cast<HRESULT>(0x8007FFF0u), Ko::ErrorCategorySystem, "unknown error"},
                      MessageCase{E_NOTIMPL, Ko::ErrorCategorySystem, "Not implemented\r\n"},
                      MessageCase{1, Ko::ErrorCategoryDicom, "Invalid preamble"},
                      MessageCase{11, Ko::ErrorCategoryDicom, "Unsupported SOP Class"},
                      MessageCase{23, Ko::ErrorCategoryDicom, "Invalid image format"},
                      MessageCase{24, Ko::ErrorCategoryDicom, "Unexpected error"},
                      MessageCase{0x0122, Ko::ErrorCategoryDimse, "SOP class not supported"},
                      MessageCase{0xFF01, Ko::ErrorCategoryDimse, "Pending"},
                      MessageCase{0xB006, Ko::ErrorCategoryDimse, "Service warning b006"},
                      MessageCase{0xC123, Ko::ErrorCategoryDimse, "Service failure c123"},
                      MessageCase{0x0108, Ko::ErrorCategoryDimse, "Status 0108"},
                      MessageCase{1, Ko::ErrorCategoryAssociation, "Could not connect"},
                      MessageCase{8, Ko::ErrorCategoryAssociation, "Sub-operations failed"},
                      MessageCase{9, Ko::ErrorCategoryAssociation, "Unexpected error"},
                      MessageCase{0, Ko::ErrorCategoryAssociation, "Unexpected error"}));

const char* IostreamErrorText()
{
    static const std::string text = std::system_error(std::make_error_code(std::io_errc::stream), "read").what();
    return text.c_str();
}

struct ExceptionCase {
    const char* name;
    void (*raise)();
    HRESULT result;
    HRESULT code;
    UINT category;
    const char* message;
};

class EntryPointCatchAll : public ::testing::TestWithParam<ExceptionCase> {};

TEST_P(EntryPointCatchAll, ClassifiesTheEscapingException)
{
    const ExceptionCase& c = GetParam();
    const HRESULT result = Vu::Guarded([&]() -> HRESULT {
        c.raise();
        return S_OK;
    });
    EXPECT_EQ(result, c.result);
    const Recorded r = Current();
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.category, c.category);
    EXPECT_EQ(r.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EntryPointCatchAll,
    ::testing::Values(
        ExceptionCase{"InvalidArgument", [] { throw std::invalid_argument("bad width"); }, E_INVALIDARG,
                      E_INVALIDARG, Ko::ErrorCategorySystem, "bad width"},
        ExceptionCase{"OutOfMemory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, E_OUTOFMEMORY,
                      Ko::ErrorCategorySystem, "std::bad_alloc"},
        ExceptionCase{"DicomError",
                      [] { throw std::system_error(10, ko::dicom::dicom_category(), "no such syntax"); }, E_FAIL,
                      10, Ko::ErrorCategoryDicom, "no such syntax: Unknown transfer syntax"},
        ExceptionCase{"DimseStatus", [] { throw std::system_error(0x0112, ko::dicom::dimse_category()); }, E_FAIL,
                      0x0112, Ko::ErrorCategoryDimse, "No such SOP instance"},
        ExceptionCase{"WindowsError", [] { ko::throw_system_error(static_cast<HRESULT>(0x80070002u)); }, E_FAIL,
                      static_cast<HRESULT>(0x80070002u), Ko::ErrorCategorySystem,
                      "The system cannot find the file specified.\r\n"},
        ExceptionCase{"ErrnoError", [] { throw std::system_error(ENOENT, std::generic_category(), "open"); },
                      E_FAIL, 2, Ko::ErrorCategorySystem, "open: No such file or directory"},
        ExceptionCase{"OtherCategory", [] { throw std::system_error(std::make_error_code(std::io_errc::stream), "read"); },
                      E_FAIL, static_cast<int>(std::io_errc::stream), 0,
                      IostreamErrorText()},
        ExceptionCase{"StandardException", [] { throw std::runtime_error("disk on fire"); }, E_FAIL, E_FAIL, 0,
                      "disk on fire"},
        ExceptionCase{"NonStandard", [] { throw 42; }, E_FAIL, E_FAIL, 0, "Unexpected Error"}),
    [](const ::testing::TestParamInfo<ExceptionCase>& info) { return std::string(info.param.name); });

TEST(ErrorRecord, ExceptionFreeCaptureRecordsSuccess)
{
    Ko_SetError(E_FAIL, nullptr);
    EXPECT_EQ(Vu::SetErrorFromException(nullptr), S_OK);
    EXPECT_EQ(Current().code, 0);
    EXPECT_EQ(GetLastError(), 0u);
}

TEST(ErrorObject, SnapshotIsIndependentOfLaterRecordings)
{
    Ko::IError* first = nullptr;
    Ko_SetError(E_POINTER, &first);
    ASSERT_NE(first, nullptr);
    Ko_SetErrorEx(3, Ko::ErrorCategoryDicom, nullptr, nullptr);
    EXPECT_EQ(first->GetCode(), E_POINTER);
    EXPECT_EQ(first->GetCategory(), Ko::ErrorCategorySystem);
    EXPECT_EQ(first->GetMessage(nullptr), S_OK);  // never fails
    first->Release();
}

TEST(ErrorObject, DetailIsKeptAliveAndHandedOutWithAReference)
{
    Ko::IError* inner = nullptr;
    Ko_SetErrorEx(4, Ko::ErrorCategoryDicom, nullptr, &inner);
    ASSERT_NE(inner, nullptr);
    Ko::IError* outer = nullptr;
    Ko_SetErrorEx(2, Ko::ErrorCategoryAssociation, inner, &outer);
    inner->Release();  // the record and the snapshot hold their own references
    Ko_SetError(S_OK, nullptr);  // the record lets go of its detail
    Ko::IError* detail = nullptr;
    ASSERT_EQ(outer->GetDetail(&detail), S_OK);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetCode(), 4);
    EXPECT_EQ(MessageOf(detail), "Invalid tag");
    detail->Release();
    outer->Release();
}

TEST(ErrorObject, DetailWithNeitherDetailNorExceptionLeavesOutUntouched)
{
    Ko::IError* snapshot = nullptr;
    Ko_SetError(E_FAIL, &snapshot);
    Ko::IError* out = reinterpret_cast<Ko::IError*>(0x1);
    EXPECT_EQ(snapshot->GetDetail(&out), S_OK);
    EXPECT_EQ(out, reinterpret_cast<Ko::IError*>(0x1));
    snapshot->Release();
}

Ko::Error SnapshotOf(void (*raise)())
{
    Vu::Guarded([&]() -> HRESULT {
        raise();
        return S_OK;
    });
    return Ko::Error();
}

TEST(ErrorObject, NestedExceptionsBecomeTheDetail)
{
    Ko::Error outer = SnapshotOf([] {
        try {
            throw std::system_error(21, ko::dicom::dicom_category(), "frame 3");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("decoding failed"));
        }
    });
    EXPECT_EQ(MessageOf(outer.Get()), "decoding failed");
    Ko::Handle<Ko::IError> detail;
    ASSERT_EQ(outer->GetDetail(detail.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_TRUE(detail.Get());
    EXPECT_EQ(detail->GetCode(), 21);
    EXPECT_EQ(detail->GetCategory(), Ko::ErrorCategoryDicom);
    EXPECT_EQ(MessageOf(detail.Get()), "frame 3: Invalid image");
}

TEST(ErrorObject, NestedInvalidArgumentIsDescribedByItsCode)
{
    Ko::Error outer = SnapshotOf([] {
        try {
            throw std::invalid_argument("width 0");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("resize"));
        }
    });
    Ko::Handle<Ko::IError> detail;
    ASSERT_EQ(outer->GetDetail(detail.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_TRUE(detail.Get());
    EXPECT_EQ(detail->GetCode(), E_INVALIDARG);
    EXPECT_EQ(MessageOf(detail.Get()), qm::platform::FormatSystemMessage(ERROR_INVALID_PARAMETER));
}

TEST(ErrorObject, ExceptionWithoutNestedOneHasNoDetail)
{
    Ko::Error standard = SnapshotOf([] { throw std::logic_error("plain"); });
    Ko::IError* out = reinterpret_cast<Ko::IError*>(0x1);
    EXPECT_EQ(standard->GetDetail(&out), S_FALSE);
    EXPECT_EQ(out, reinterpret_cast<Ko::IError*>(0x1));
    Ko::Error foreign = SnapshotOf([] { throw 3.5; });
    EXPECT_EQ(foreign->GetDetail(&out), S_OK);
    EXPECT_EQ(out, reinterpret_cast<Ko::IError*>(0x1));
}

TEST(ErrorObject, AnswersItsInterfaceAndTheCommonIdentifiers)
{
    Ko::Error error;
    ASSERT_TRUE(error.Get());
    Ko::IError* again = nullptr;
    ASSERT_EQ(error->QueryInterface(Ko::IError::IID, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, error.Get());
    again->Release();
    Ko::IWeakReference* weak = nullptr;
    ASSERT_EQ(error->QueryInterface(Ko::IWeakReference::IID, reinterpret_cast<void**>(&weak)), S_OK);
    weak->Release();
}

}  // namespace error_model_tests
