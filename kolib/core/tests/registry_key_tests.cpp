// Registry keys over the platform registry, in a fresh data root per test;
// values are checked in their stored form and through the utility library's
// registry functions.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "platform/registry.h"
#include "temp_folder.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"
#include "utility/registry_values.h"
#include "variant_test_support.h"

namespace registry_key_tests {

using kotest::Name;
using kotest::StringVariant;
using kotest::Text;

// Checks how variants are written to and read from registry keys, including the types and bytes
// that end up in storage. SetUp points the data and configuration folders at a temporary root and
// only then opens the key, so each test starts with an empty one. Values go in through the key
// object and are read back through it, through the plain registry calls in Raw, or through the
// utility functions. This shows where the type or the terminator changes on the way.
constexpr char kKeyPath[] = "SOFTWARE\\Quillmoss\\KeyTest";

// Holds the registry type and the exact bytes, without adding or dropping a terminator.
struct Stored {
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

class RegistryKeyTest : public kotest::TempFolderTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, because Path depends on its temporary folder. The
        // variables have to be set before the key is created, or the key would land in another
        // data root.
        TempFolderTest::SetUp();
        setenv("QUILLMOSS_DATA_ROOT", Path("root").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        ASSERT_EQ(Ko_CreateRegistryKey(HKEY_LOCAL_MACHINE, Name(kKeyPath).string, KEY_ALL_ACCESS, 0,
                                       m_key.ReleaseAndGetAddressOf()),
                  S_OK);
    }
    void TearDown() override
    {
        // The key is released before the base class cleans up, so it is no longer open at that
        // point.
        m_key = nullptr;
        TempFolderTest::TearDown();
    }

    // The value as the registry holds it.
    static std::optional<Stored> Raw(const char* valueName)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        Stored stored;
        DWORD size = 0;
        // The first query passes no buffer and only yields the type and the size. The second one
        // fills a buffer of that size.
        LSTATUS status = RegQueryValueEx(key, valueName, nullptr, &stored.type, nullptr, &size);
        if (status == ERROR_SUCCESS) {
            stored.bytes.resize(size);
            status = RegQueryValueEx(key, valueName, nullptr, &stored.type, stored.bytes.data(), &size);
        }
        // Closing comes before the status check, so the handle is released on the failing path as
        // well.
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        return stored;
    }

    // The temporary Name lives until the end of the full expression, so its string stays valid
    // during the call.
    HRESULT Set(const char* name, const Ko::Variant& value) { return m_key->SetValue(Name(name).string, &value); }

    // This member is constructed with the fixture, before SetUp changes the three variables, so it
    // sees their earlier values.
    qm::test::SavedEnvironment m_environment{"QUILLMOSS_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    Ko::System::RegistryKey m_key;
};

std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// Integers of up to 32 bits and booleans become a DWORD, and 64-bit integers become a QWORD. The
// registry types carry no sign, so values come back unsigned.
TEST_F(RegistryKeyTest, NumbersAsDwordAndQword)
{
    Ko::Variant minusOne;
    Ko_InitVariantFromInt32(&minusOne, -1);
    ASSERT_EQ(Set("Minus", minusOne), S_OK);
    const auto minus = Raw("Minus");
    ASSERT_TRUE(minus);
    EXPECT_EQ(minus->type, REG_DWORD);
    EXPECT_EQ(minus->bytes, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));
    Ko::Variant back;
    ASSERT_EQ(m_key->GetValue(Name("Minus").string, &back), S_OK);
    EXPECT_EQ(back.type, Ko::VariantTypeUInt32);
    // The four 0xFF bytes of -1 read as unsigned give 2^32 - 1. Callers who stored a negative
    // number have to cast it back.
    EXPECT_EQ(back.value.uint32, 4294967295u);

    Ko::Variant big;
    Ko_InitVariantFromUInt64(&big, 0x0123456789ABCDEFull);
    ASSERT_EQ(Set("Big", big), S_OK);
    const auto stored = Raw("Big");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, REG_QWORD);
    // The lowest byte comes first: 0xEF is the last byte of the literal and the first one stored.
    EXPECT_EQ(stored->bytes, (std::vector<BYTE>{0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}));
    Ko::Variant bigBack;
    ASSERT_EQ(m_key->GetValue(Name("Big").string, &bigBack), S_OK);
    EXPECT_EQ(bigBack.type, Ko::VariantTypeUInt64);
    EXPECT_EQ(bigBack.value.uint64, 0x0123456789ABCDEFull);

    Ko::Variant truth;
    // A boolean given as 42 is reduced to 1 before it is written, and it takes four bytes like
    // other small numbers.
    Ko_InitVariantFromBool(&truth, 42);
    ASSERT_EQ(Set("Flag", truth), S_OK);
    EXPECT_EQ(Raw("Flag")->bytes, (std::vector<BYTE>{1, 0, 0, 0}));

    Ko::Variant negative64;
    Ko_InitVariantFromInt64(&negative64, -2);
    ASSERT_EQ(Set("Negative64", negative64), S_OK);
    EXPECT_EQ(Raw("Negative64")->type, REG_QWORD);
    // In two's complement -2 is 0xFFFFFFFFFFFFFFFE, so the low byte 0xFE comes first and seven
    // 0xFF bytes follow.
    EXPECT_EQ(Raw("Negative64")->bytes, (std::vector<BYTE>{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(RegistryKeyTest, StringsWithoutAndWithTerminator)
{
    ASSERT_EQ(Set("Text", StringVariant("hello")), S_OK);
    const auto stored = Raw("Text");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, REG_SZ);
    // Five characters give five bytes. The key writes no terminator, so code that reads the raw
    // data must rely on the size.
    EXPECT_EQ(stored->bytes, Bytes("hello"));
    Ko::Variant back;
    ASSERT_EQ(m_key->GetValue(Name("Text").string, &back), S_OK);
    ASSERT_EQ(back.type, Ko::VariantTypeString);
    EXPECT_EQ(back.value.string->length, 5u);

    // Another program stores the terminator too: it comes back as a last byte.
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_SET_VALUE, &raw), ERROR_SUCCESS);
    // The size of 6 includes the literal's terminating zero.
    ASSERT_EQ(RegSetValueEx(raw, "Terminated", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6), ERROR_SUCCESS);
    RegCloseKey(raw);
    Ko::Variant terminated;
    ASSERT_EQ(m_key->GetValue(Name("Terminated").string, &terminated), S_OK);
    ASSERT_EQ(terminated.value.string->length, 6u);
    EXPECT_EQ(terminated.value.string->data[5], '\0');
}

// Each string is followed by a zero, and one more zero closes the list. "a" and "bc" thus take 2 +
// 3 + 1 = 6 bytes, and reading splits them back into two elements.
TEST_F(RegistryKeyTest, VectorsAsMultiStrings)
{
    Ko::Variant elements[3] = {StringVariant("a"), StringVariant("bc"), Ko::Variant()};
    Ko_InitVariantFromUInt8(&elements[2], 7);
    Ko::Variant vector;
    // Only the first two elements go into this vector. The number in the third place is used for
    // the mixed one below.
    ASSERT_EQ(Ko_InitVariantFromVector(&vector, elements, 2), S_OK);
    ASSERT_EQ(Set("List", vector), S_OK);
    const auto stored = Raw("List");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, REG_MULTI_SZ);
    EXPECT_EQ(stored->bytes, (std::vector<BYTE>{'a', 0, 'b', 'c', 0, 0}));
    Ko::Variant back;
    ASSERT_EQ(m_key->GetValue(Name("List").string, &back), S_OK);
    ASSERT_EQ(back.type, Ko::VariantTypeVector);
    ASSERT_EQ(back.count, 2u);
    EXPECT_EQ(Text(back.value.elements[0].value.string), "a");
    EXPECT_EQ(Text(back.value.elements[1].value.string), "bc");

    // Other elements are written as their text.
    Ko::Variant mixed;
    ASSERT_EQ(Ko_InitVariantFromVector(&mixed, elements, 3), S_OK);
    ASSERT_EQ(Set("Mixed", mixed), S_OK);
    // The UInt8 7 is stored as the character "7" with its own terminator, which makes 8 bytes in
    // all. The element's numeric type is lost.
    EXPECT_EQ(Raw("Mixed")->bytes, (std::vector<BYTE>{'a', 0, 'b', 'c', 0, '7', 0, 0}));
}

TEST_F(RegistryKeyTest, FloatsAndBlobsAsBinary)
{
    Ko::Variant half;
    Ko_InitVariantFromFloat64(&half, 1.5);
    ASSERT_EQ(Set("Half", half), S_OK);
    const auto stored = Raw("Half");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, REG_BINARY);
    ASSERT_EQ(stored->bytes.size(), 8u);
    double value = 0;
    std::memcpy(&value, stored->bytes.data(), 8);
    EXPECT_EQ(value, 1.5);
    Ko::Variant back;
    ASSERT_EQ(m_key->GetValue(Name("Half").string, &back), S_OK);
    // REG_BINARY does not say what the bytes mean, so a stored floating-point number comes back as
    // an 8-byte blob and the caller has to interpret it.
    ASSERT_EQ(back.type, Ko::VariantTypeBlob);
    EXPECT_EQ(back.value.blob->GetSize(), 8u);

    Ko::Variant single;
    Ko_InitVariantFromFloat32(&single, 0.25f);
    ASSERT_EQ(Set("Single", single), S_OK);
    // A Float32 is widened before it is written, so 8 bytes can be read here as well. 0.25 is
    // exact in both formats, which allows the comparison for equality.
    std::memcpy(&value, Raw("Single")->bytes.data(), 8);
    EXPECT_EQ(value, 0.25);

    Ko::Buffer buffer;
    ASSERT_EQ(Ko_AllocBuffer(nullptr, 3, buffer.ReleaseAndGetAddressOf()), S_OK);
    // The zero in the middle shows that the length comes from the buffer and not from a search for
    // a terminator.
    std::memcpy(buffer.GetData(), "\x01\x00\x02", 3);
    Ko::Variant blob;
    Ko_InitVariantFromBlob(&blob, buffer.Get());
    ASSERT_EQ(Set("Blob", blob), S_OK);
    EXPECT_EQ(Raw("Blob")->bytes, (std::vector<BYTE>{1, 0, 2}));
    Ko::Variant noBuffer;
    Ko_InitVariantFromBlob(&noBuffer, nullptr);
    // A blob variant without a buffer is refused, and no empty value is left behind under that
    // name.
    EXPECT_EQ(Set("NoBuffer", noBuffer), E_INVALIDARG);
    EXPECT_FALSE(Raw("NoBuffer"));
}

// Property sets and window handles are rejected with E_NOTIMPL. The second check of each pair
// makes sure that the refusal comes before anything is written.
TEST_F(RegistryKeyTest, ValuesWithoutTextFormAreNotWritten)
{
    Ko::PropertySet set;
    Ko::Variant props;
    Ko_InitVariantFromProps(&props, set.Get());
    EXPECT_EQ(Set("Props", props), E_NOTIMPL);
    EXPECT_FALSE(Raw("Props"));
    Ko::Variant window;
    Ko_InitVariantFromHWND(&window, reinterpret_cast<HWND>(0x10));
    EXPECT_EQ(Set("Window", window), E_NOTIMPL);
    EXPECT_FALSE(Raw("Window"));
}

TEST_F(RegistryKeyTest, DateTimesAsTextAndEmptyAsNone)
{
    Ko::DateTimeInfo info{2025, 1, 2, 0, 3, 4, 5, 0, 1, 0};
    Ko::DateTime when;
    ASSERT_EQ(Ko_MakeDateTime(&info, &when), S_OK);
    Ko::Variant date;
    Ko_InitVariantFromDateTime(&date, when);
    ASSERT_EQ(Set("When", date), S_OK);
    KoString* expected = nullptr;
    // The expected text comes from the library's own ISO 8601 formatter, so the test ties the
    // stored form to that function and not to a fixed string.
    ASSERT_EQ(Ko_FormatDateTime(when, Ko::DateTimeFormatIso8601, &expected), S_OK);
    EXPECT_EQ(Raw("When")->type, REG_SZ);
    EXPECT_EQ(Raw("When")->bytes, Bytes(Text(expected)));
    Ko_FreeString(expected);

    // An empty variant still creates a value, of type REG_NONE. Reading it succeeds and gives an
    // empty variant, while a missing value gives an error.
    ASSERT_EQ(Set("Nothing", Ko::Variant()), S_OK);
    EXPECT_EQ(Raw("Nothing")->type, REG_NONE);
    Ko::Variant back;
    Ko_InitVariantFromInt32(&back, 3);
    Ko_DestroyVariant(&back);
    ASSERT_EQ(m_key->GetValue(Name("Nothing").string, &back), S_OK);
    EXPECT_EQ(back.type, Ko::VariantTypeEmpty);
}

TEST_F(RegistryKeyTest, OtherStoredTypesComeBackAsBlobs)
{
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_SET_VALUE, &raw), ERROR_SUCCESS);
    // The 7 bytes are the six characters and the terminator. The key does not treat this type as
    // text, so it hands back all of them in a blob.
    ASSERT_EQ(RegSetValueEx(raw, "Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("%Temp%"), 7),
              ERROR_SUCCESS);
    RegCloseKey(raw);
    Ko::Variant back;
    ASSERT_EQ(m_key->GetValue(Name("Expand").string, &back), S_OK);
    ASSERT_EQ(back.type, Ko::VariantTypeBlob);
    ASSERT_EQ(back.value.blob->GetSize(), 7u);
    EXPECT_EQ(std::memcmp(back.value.blob->GetData(), "%Temp%", 7), 0);  // not expanded
}

TEST_F(RegistryKeyTest, MissingThingsAndEnumeration)
{
    Ko::Variant untouched;
    Ko_InitVariantFromInt16(&untouched, 5);
    Ko_SetError(S_OK, nullptr);
    // 0x80070002 is the Win32 error "file not found" in HRESULT form. The call returns it, records
    // it and leaves the caller's variant as it was.
    EXPECT_EQ(m_key->GetValue(Name("Absent").string, &untouched), static_cast<HRESULT>(0x80070002u));
    EXPECT_EQ(kotest::RecordedCode(), static_cast<HRESULT>(0x80070002u));
    EXPECT_EQ(untouched.value.int16, 5);
    // Deleting what is not there is not an error. S_FALSE only tells the caller that nothing was
    // removed.
    EXPECT_EQ(m_key->DeleteValue(Name("Absent").string), S_FALSE);

    KoString* name = nullptr;
    EXPECT_EQ(m_key->EnumKey(0, &name), S_FALSE);
    EXPECT_EQ(m_key->EnumValue(0, &name), S_FALSE);

    ASSERT_EQ(Set("First", StringVariant("1")), S_OK);
    const std::string longName(300, 'n');  // longer than the first read's room
    ASSERT_EQ(Set(longName.c_str(), StringVariant("2")), S_OK);
    ASSERT_EQ(Set("Third", StringVariant("3")), S_OK);
    std::vector<std::string> names;
    // The loop ends at the first result other than S_OK, so a failure would show up below as a
    // missing name.
    for (UINT i = 0; m_key->EnumValue(i, &name) == S_OK; ++i) {
        names.push_back(Text(name));
        Ko_FreeString(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"First", longName, "Third"}));
    EXPECT_EQ(m_key->DeleteValue(Name("First").string), S_OK);
    EXPECT_FALSE(Raw("First"));

    Ko::System::RegistryKey child;
    // With flags of 0 a missing key is created, and so is the "Child" level on the way to
    // "Grandchild".
    ASSERT_EQ(m_key->OpenKey(Name("Child\\Grandchild").string, KEY_ALL_ACCESS, 0, child.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(m_key->OpenKey(Name("Another").string, KEY_ALL_ACCESS, 0, child.ReleaseAndGetAddressOf()), S_OK);
    std::vector<std::string> keys;
    for (UINT i = 0; m_key->EnumKey(i, &name) == S_OK; ++i) {
        keys.push_back(Text(name));
        Ko_FreeString(name);
    }
    // "Another" was created last but is listed first, so the order is not that of creation.
    // "Grandchild" is absent because only direct children are listed.
    EXPECT_EQ(keys, (std::vector<std::string>{"Another", "Child"}));
    // The whole branch goes, including "Grandchild". Only "Another" is left, so index 1 is past
    // the end in the last check.
    EXPECT_EQ(m_key->DeleteTree(Name("Child").string), S_OK);
    EXPECT_EQ(m_key->DeleteTree(Name("Child").string), S_FALSE);
    EXPECT_EQ(m_key->EnumKey(1, &name), S_FALSE);
}

TEST_F(RegistryKeyTest, OpeningAMissingKeyFailsWithTheSystemError)
{
    Ko::System::RegistryKey missing;
    Ko_SetError(S_OK, nullptr);
    // Opening returns the general E_FAIL, and the actual cause can only be read from the recorded
    // error. GetValue differs in this, as it returns the system code itself.
    EXPECT_EQ(m_key->OpenKey(Name("Missing").string, KEY_READ, Ko::System::RegistryOpenExisting,
                             missing.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_EQ(kotest::RecordedCode(), static_cast<HRESULT>(0x80070002u));
    EXPECT_TRUE(!missing);
    EXPECT_EQ(Ko_CreateRegistryKey(HKEY_LOCAL_MACHINE, Name("SOFTWARE\\Nowhere").string, KEY_READ,
                                   Ko::System::RegistryOpenExisting, missing.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_EQ(kotest::RecordedCode(), static_cast<HRESULT>(0x80070002u));
    EXPECT_EQ(Ko_CreateRegistryKey(HKEY_LOCAL_MACHINE, nullptr, KEY_READ, 0, nullptr), E_INVALIDARG);
}

// The value is written under a null name and read back under an empty one. Both forms address the
// key's default value.
TEST_F(RegistryKeyTest, DefaultValueHasTheNullName)
{
    const Ko::Variant fallback = StringVariant("default");
    ASSERT_EQ(m_key->SetValue(nullptr, &fallback), S_OK);
    const auto stored = Raw(nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->bytes, Bytes("default"));
    Ko::Variant back;
    ASSERT_EQ(m_key->GetValue(Name("").string, &back), S_OK);
    EXPECT_EQ(Text(back.value.string), "default");
}

TEST_F(RegistryKeyTest, UtilityFunctionsReadWhatTheKeyWrites)
{
    ASSERT_EQ(Set("Path", StringVariant("/opt/viewer/bin")), S_OK);
    CString text;
    // The path form takes the root key's name at the front and the value's name as the last part,
    // so the text has to match kKeyPath plus "Path".
    ASSERT_TRUE(OSPReadRegistryTextByPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoss\\KeyTest\\Path", text))
        << OSPLastError.GetString();
    EXPECT_EQ(std::string(text.GetString()), "/opt/viewer/bin");

    Ko::Variant elements[2] = {StringVariant("first"), StringVariant("second")};
    Ko::Variant list;
    Ko_InitVariantFromVector(&list, elements, 2);
    ASSERT_EQ(Set("List", list), S_OK);
    // From a multi-string value the utility returns only the first string, while the key object
    // gives back the whole vector.
    ASSERT_TRUE(OSPReadRegistryText(HKEY_LOCAL_MACHINE, kKeyPath, "List", text));
    EXPECT_EQ(std::string(text.GetString()), "first");

    Ko::Variant number;
    Ko_InitVariantFromUInt32(&number, 7);
    ASSERT_EQ(Set("Number", number), S_OK);
    // The utility does not turn numbers into text. A DWORD makes the call fail and leaves the
    // reason in OSPLastError.
    EXPECT_FALSE(OSPReadRegistryText(HKEY_LOCAL_MACHINE, kKeyPath, "Number", text));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "The specified key and value contained an incompatible type");
}

TEST_F(RegistryKeyTest, KeyReadsWhatTheUtilityFunctionsFind)
{
    // A key that exists only in the 32-bit view: the utility's open falls
    // back to that view, and the key object reaches it with the same flag.
    HKEY written = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Legacy", 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &written, nullptr),
              ERROR_SUCCESS);
    // "C:\Legacy" has 9 characters, and the size of 10 adds the terminator.
    ASSERT_EQ(RegSetValueEx(written, "Home", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\Legacy"), 10),
              ERROR_SUCCESS);
    RegCloseKey(written);

    HKEY opened = nullptr;
    // No view flag is passed here, so success depends on the utility's own second attempt.
    ASSERT_TRUE(OSPOpenRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Legacy", KEY_QUERY_VALUE, opened));
    RegCloseKey(opened);
    CString text;
    ASSERT_TRUE(OSPReadRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Legacy", "Home", text));

    Ko::System::RegistryKey legacy;
    // The key object makes no such second attempt. Callers who need the 32-bit view have to ask
    // for it in the access mask, as the next call does.
    EXPECT_EQ(Ko_CreateRegistryKey(HKEY_LOCAL_MACHINE, Name("SOFTWARE\\Orvane\\Legacy").string, KEY_READ,
                                   Ko::System::RegistryOpenExisting, legacy.ReleaseAndGetAddressOf()),
              E_FAIL);  // not in the default view
    ASSERT_EQ(Ko_CreateRegistryKey(HKEY_LOCAL_MACHINE, Name("SOFTWARE\\Orvane\\Legacy").string,
                                   KEY_READ | KEY_WOW64_32KEY, Ko::System::RegistryOpenExisting,
                                   legacy.ReleaseAndGetAddressOf()),
              S_OK);
    Ko::Variant home;
    ASSERT_EQ(legacy->GetValue(Name("Home").string, &home), S_OK);
    // The writer stored the terminator; the utility drops it, the key keeps it.
    ASSERT_EQ(home.value.string->length, 10u);
    // Only the first 9 characters are compared, which leaves out the terminator that the key keeps
    // as a tenth.
    EXPECT_EQ(std::string(home.value.string->data, 9), std::string(text.GetString()));
}

}  // namespace registry_key_tests
