// Property stores: the JSON form a set is saved in, merging a stored form
// back on load, the JSON file store and the registry store.
#include <gtest/gtest.h>

#include <string>

#include "Ko/Ko.h"
#include "platform/registry.h"
#include "platform/win_error.h"
#include "temp_folder.h"
#include "testsupport/isolated_folders.h"

namespace property_store_tests {

Ko::Variant Int32(int32_t number)
{
    Ko::Variant value;
    Ko_InitVariantFromInt32(&value, number);
    return value;
}

// The compact JSON text that a store over a value saves the set as.
std::string Saved(const Ko::PropertySet& set, UINT flags = 0)
{
    // A store over an empty JSON value can be saved to, though not loaded from. The save gives it
    // a new value, which is then read back as text.
    const Ko::PropertyStore store = Ko::PropertyStore::FromJson(Ko::Json::Value());
    EXPECT_TRUE(store.Save(set, flags));
    return store.GetJsonValue().ToText();
}

// Loads the JSON text into the set through a store over its value.
HRESULT Load(const Ko::PropertySet& set, const char* json, UINT flags = 0)
{
    const Ko::Json::Value value = Ko::Json::Value::Parse(json);
    // Text that does not parse fails the test here, so tests of refused forms have to pass
    // well-formed JSON.
    EXPECT_TRUE(!!value) << json;
    const Ko::PropertyStore store = Ko::PropertyStore::FromJson(value);
    // Goes through the interface and not the holder's own Load, so tests see the exact HRESULT and
    // not just success or failure.
    return store->Load(set.Get(), flags);
}

// Starting set for many tests. With one number and one string, a load can be seen to change the
// one and leave the other.
Ko::PropertySet PortAndTitle()
{
    Ko::PropertySet set;
    set.AddProperty("Port", Ko::VariantTypeInt32).SetValue(Int32(104));
    set.AddProperty("Title", Ko::VariantTypeString).SetValue(Ko::Variant("ABC"));
    return set;
}

TEST(PropertyStoreForm, MembersInItemOrderWithNumbersAsFloats)
{
    EXPECT_EQ(Saved(PortAndTitle()), "{\"Port\":104,\"Title\":\"ABC\"}");
    Ko::PropertySet set;
    Ko::Variant small;
    Ko_InitVariantFromUInt8(&small, 7);
    set.AddProperty("Small", Ko::VariantTypeUInt8).SetValue(small);
    Ko::Variant single;
    Ko_InitVariantFromFloat32(&single, 0.5f);
    set.AddProperty("Half", Ko::VariantTypeFloat32).SetValue(single);
    Ko::Variant on;
    Ko_InitVariantFromBool(&on, TRUE);
    set.AddProperty("On", Ko::VariantTypeBool).SetValue(on);
    set.AddProperty("Nothing", Ko::VariantTypeEmpty);
    set.AddProperty("Place", Ko::VariantTypePath).SetValue(Ko::Variant("/srv/data"));
    // Whole numbers are written without decimals, but 0.5 comes out with six places. Slashes are
    // escaped as \/, which JSON reads as plain slashes, and a property without a value becomes
    // null.
    EXPECT_EQ(Saved(set), "{\"Small\":7,\"Half\":0.500000,\"On\":true,\"Nothing\":null,\"Place\":\"\\/srv\\/data\"}");
}

TEST(PropertyStoreForm, NotSerializableUnlessAskedFor)
{
    Ko::PropertySet set = PortAndTitle();
    Ko::Variant no;
    Ko_InitVariantFromBool(&no, FALSE);
    // The property stays in the set with its value; the mark matters only to Save, which passes
    // over it unless PropertySaveAll is given.
    set.GetProperty("Title").SetMetadata(Ko::MetadataIsSerializable, no);
    EXPECT_EQ(Saved(set), "{\"Port\":104}");
    EXPECT_EQ(Saved(set, Ko::PropertySaveAll), "{\"Port\":104,\"Title\":\"ABC\"}");
    // In the typed form the metadata goes with it only when asked for too.
    EXPECT_EQ(Saved(set, Ko::PropertySaveTyped), "{\"Port\":{\"Type\":6,\"Value\":104}}");
    // The numbers 6 for Int32 and 12 for a string are part of the saved form, so renumbering the
    // variant types would change what is written.
    EXPECT_EQ(Saved(set, Ko::PropertySaveTyped | Ko::PropertySaveAll),
              "{\"Port\":{\"Type\":6,\"Value\":104},\"Title\":{\"Type\":12,\"Value\":\"ABC\",\"IsSerializable\":false}}");
}

TEST(PropertyStoreForm, TypesWithoutAJsonFormAreLeftOut)
{
    // A date and a blob are left out entirely, where a property without a value would be written
    // as null. The save still reports success, so its result does not tell the caller that values
    // are missing from the text.
    Ko::PropertySet set = PortAndTitle();
    Ko::Variant when;
    Ko_InitVariantFromDateTime(&when, Ko::DateTime{0x08D0000000000000ull});
    set.AddProperty("When", Ko::VariantTypeDateTime).SetValue(when);
    Ko::Buffer bytes;
    Ko_AllocBuffer(nullptr, 4, bytes.ReleaseAndGetAddressOf());
    Ko::Variant blob;
    Ko_InitVariantFromBlob(&blob, bytes.Get());
    set.AddProperty("Blob", Ko::VariantTypeBlob).SetValue(blob);
    EXPECT_EQ(Saved(set), "{\"Port\":104,\"Title\":\"ABC\"}");
}

TEST(PropertyStoreForm, MissingValuesUseADefaultOfTheirType)
{
    Ko::PropertySet set;
    // None of the three properties has a value. The default is used only if its type fits: 11112
    // is written for Port, while the text given to Wrong is ignored and null is written, as for
    // Bare, which has no default.
    set.AddProperty("Port", Ko::VariantTypeInt32).SetMetadata(Ko::MetadataDefault, Int32(11112));
    set.AddProperty("Wrong", Ko::VariantTypeInt32).SetMetadata(Ko::MetadataDefault, Ko::Variant("text"));
    set.AddProperty("Bare", Ko::VariantTypeString);
    EXPECT_EQ(Saved(set), "{\"Port\":11112,\"Wrong\":null,\"Bare\":null}");
}

TEST(PropertyStoreForm, TypedFormStartsWithTypeAndValueThenMetadata)
{
    Ko::PropertySet set;
    Ko::Property port = set.AddProperty("Port", Ko::VariantTypeInt32);
    port.SetValue(Int32(104));
    port.SetDisplayName("Port number");
    // The text is parsed again so that the order of members can be checked by position.
    const Ko::Json::Value saved = Ko::Json::Value::Parse(Saved(set, Ko::PropertySaveTyped));
    const Ko::Json::Value member = saved.Find("Port");
    ASSERT_EQ(member.GetCount(), 3u);
    Ko::String name;
    // GetMemberAt puts the name into its second argument and returns the value, so name changes
    // with each call and has to be checked before the next one.
    member.GetMemberAt(0, name);
    EXPECT_STREQ(name.c_str(), "Type");
    member.GetMemberAt(1, name);
    EXPECT_STREQ(name.c_str(), "Value");
    EXPECT_STREQ(member.GetMemberAt(2, name).GetString().c_str(), "Port number");
    EXPECT_STREQ(name.c_str(), "UI-DisplayName");
}

TEST(PropertyStoreForm, NestedSetsAndVectors)
{
    Ko::PropertySet inner;
    inner.AddProperty("Host", Ko::VariantTypeString).SetValue(Ko::Variant("pacs"));
    Ko::PropertySet set;
    Ko::Variant props;
    Ko_InitVariantFromProps(&props, inner.Get());
    set.AddProperty("Server", Ko::VariantTypeProps).SetValue(props);
    Ko::Variant elements[3];
    Ko_InitVariantFromInt32(&elements[0], 1);
    // The temporary string ends with this statement while the variant is used further on, so the
    // test relies on the variant keeping the text itself.
    Ko_InitVariantFromString(&elements[1], Ko::String("a").Get());
    // In an object such a value is left out. Doing that in a vector would change its length and
    // the positions of later elements, so null is written instead.
    Ko_InitVariantFromDateTime(&elements[2], Ko::DateTime{0x08D0000000000000ull});
    Ko::Variant vector;
    Ko_InitVariantFromVector(&vector, elements, 3);
    set.AddProperty("List", Ko::VariantTypeVector).SetValue(vector);
    // An element without a JSON form keeps its place as null.
    EXPECT_EQ(Saved(set), "{\"Server\":{\"Host\":\"pacs\"},\"List\":[1,\"a\",null]}");
}

TEST(PropertyStoreForm, ASetThatHoldsItselfFailsInsteadOfOverflowing)
{
    Ko::PropertySet set;
    Ko::Variant props;
    Ko_InitVariantFromProps(&props, set.Get());
    // The set now holds a reference to itself. Saving follows nested sets and has to stop with
    // E_FAIL here, and without the Clear at the end the count could not reach zero.
    set.AddProperty("Self", Ko::VariantTypeProps).SetValue(props);
    const Ko::PropertyStore store = Ko::PropertyStore::FromJson(Ko::Json::Value());
    EXPECT_EQ(store->Save(set.Get(), 0), E_FAIL);
    set->Clear();  // breaks the cycle
}

TEST(PropertyStoreLoad, StoredNumbersTakeTheExistingType)
{
    Ko::PropertySet set = PortAndTitle();
    // The fraction is cut off, not rounded: 11112.7 becomes 11112, where rounding would give
    // 11113. Title is absent from the text and keeps its value.
    ASSERT_EQ(Load(set, "{\"Port\": 11112.7}"), S_OK);
    const Ko::Variant port = set.GetValue("Port");
    EXPECT_EQ(port.type, Ko::VariantTypeInt32);
    EXPECT_EQ(port.value.int32, 11112);
    EXPECT_EQ(set.GetValue("Title").GetString(), "ABC");
}

TEST(PropertyStoreLoad, NewMembersAddPropertiesAndExactLoadsRemoveTheRest)
{
    Ko::PropertySet set = PortAndTitle();
    // Without flags a load merges: the two properties stay and Extra makes three.
    ASSERT_EQ(Load(set, "{\"Extra\": \"x\"}"), S_OK);
    EXPECT_EQ(set.GetCount(), 3u);
    EXPECT_EQ(set.GetProperty("Extra").GetType(), Ko::VariantTypeString);

    Ko::PropertySet only;
    only.AddProperty("Port", Ko::VariantTypeInt32).SetValue(Int32(1));
    // With PropertyLoadExact the text decides what remains, so Port, which it does not mention, is
    // removed.
    ASSERT_EQ(Load(only, "{\"Extra\": \"x\"}", Ko::PropertyLoadExact), S_OK);
    ASSERT_EQ(only.GetCount(), 1u);
    EXPECT_EQ(only.GetAt(0).GetName(), "Extra");
}

TEST(PropertyStoreLoad, TypesReadFromJson)
{
    Ko::PropertySet set;
    ASSERT_EQ(Load(set, "{\"n\": 2, \"b\": true, \"z\": null, \"v\": [null, 1, {\"k\": \"s\"}], \"o\": {\"p\": 3}}"),
              S_OK);
    // A new property takes its type from the JSON value, and a number becomes Float64 even when
    // whole, as 2 is here. A property that should stay an integer has to exist before the load.
    EXPECT_EQ(set.GetProperty("n").GetType(), Ko::VariantTypeFloat64);
    EXPECT_EQ(set.GetProperty("b").GetType(), Ko::VariantTypeBool);
    EXPECT_EQ(set.GetProperty("z").GetType(), Ko::VariantTypeEmpty);
    EXPECT_FALSE(set.GetProperty("z").HasValue());
    const Ko::Variant vector = set.GetValue("v");
    ASSERT_EQ(vector.type, Ko::VariantTypeVector);
    // Has to stop the test on a mismatch, as the reads below would run past the end of a shorter
    // vector.
    ASSERT_EQ(vector.count, 3u);
    EXPECT_EQ(vector.value.elements[0].type, Ko::VariantTypeEmpty);
    EXPECT_EQ(vector.value.elements[1].type, Ko::VariantTypeFloat64);
    EXPECT_EQ(vector.value.elements[2].type, Ko::VariantTypeProps);
    const Ko::PropertySet nested = set.GetValue("o").GetPropertySet();
    ASSERT_TRUE(!!nested);
    EXPECT_EQ(nested.GetValue("p").value.float64, 3);
    // Saved again, the set gives the same document.
    EXPECT_EQ(Saved(set), "{\"n\":2,\"b\":true,\"z\":null,\"v\":[null,1,{\"k\":\"s\"}],\"o\":{\"p\":3}}");
}

TEST(PropertyStoreLoad, ExactLoadsRemoveMissingNestedProperties)
{
    Ko::PropertySet inner;
    inner.AddProperty("Keep", Ko::VariantTypeInt32).SetValue(Int32(1));
    inner.AddProperty("Drop", Ko::VariantTypeInt32).SetValue(Int32(2));
    Ko::PropertySet set;
    Ko::Variant props;
    Ko_InitVariantFromProps(&props, inner.Get());
    set.AddProperty("Inner", Ko::VariantTypeProps).SetValue(props);
    // The nested set is changed in place and not replaced, which is why inner sees the result:
    // Drop is gone, and Keep holds 5 as an Int32. Code that shares a nested set sees its
    // properties change or vanish on a load.
    ASSERT_EQ(Load(set, "{\"Inner\": {\"Keep\": 5}}", Ko::PropertyLoadExact), S_OK);
    EXPECT_EQ(inner.GetCount(), 1u);
    EXPECT_EQ(inner.GetValue("Keep").value.int32, 5);
}

TEST(PropertyStoreLoad, DuplicateMembersAreAppliedInOrder)
{
    Ko::PropertySet set;
    set.AddProperty("a", Ko::VariantTypeInt32);
    // Both members go to the same property, first 1 and then 2, so the last one wins and the count
    // stays at one.
    ASSERT_EQ(Load(set, "{\"a\": 1, \"a\": 2}"), S_OK);
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.GetValue("a").value.int32, 2);
}

TEST(PropertyStoreLoad, RefusedForms)
{
    Ko::PropertySet set = PortAndTitle();
    Ko_SetError(S_OK, nullptr);
    // An array is refused even though its one element is an object that could be loaded. Port
    // keeps 104, so nothing was applied before the refusal.
    EXPECT_EQ(Load(set, "[{\"Port\": 1}]"), E_FAIL);
    EXPECT_EQ(Ko::Error()->GetCode(), E_FAIL);
    EXPECT_EQ(set.GetValue("Port").value.int32, 104);

    // Nothing held: the system's invalid-operation error.
    const Ko::PropertyStore empty = Ko::PropertyStore::FromJson(Ko::Json::Value());
    EXPECT_EQ(empty->Load(set.Get(), 0), static_cast<HRESULT>(0x800710DD));
    EXPECT_EQ(Ko::Error()->GetCode(), static_cast<HRESULT>(0x800710DD));
    // Asking a store without a value gives an empty holder and replaces the recorded code with
    // E_NOINTERFACE.
    EXPECT_TRUE(!empty.GetJsonValue());
    EXPECT_EQ(Ko::Error()->GetCode(), E_NOINTERFACE);

    // Only the library's own sets can be loaded and saved.
    const Ko::Json::Value stranger(Ko::Json::ValueTypeObject);
    // The cast passes a JSON object where a property set is expected. This store holds nothing,
    // yet the answer is E_NOINTERFACE, so the set is checked before the missing value is noticed.
    EXPECT_EQ(empty->Load(reinterpret_cast<Ko::IPropertySet*>(stranger.Get()), 0), E_NOINTERFACE);
    EXPECT_EQ(empty->Save(nullptr, 0), E_INVALIDARG);
}

TEST(PropertyStoreLoad, TheStoreHandsOutTheValueItHolds)
{
    const Ko::Json::Value value = Ko::Json::Value::Parse("{\"a\": 1}");
    const Ko::PropertyStore store = Ko::PropertyStore::FromJson(value);
    // Compares pointers: the store shares the value it was given and makes no copy.
    EXPECT_EQ(store.GetJsonValue().Get(), value.Get());
    // Saving gives the store a new value and does not edit the old one. Whoever still holds the
    // old value keeps reading a as 1.
    ASSERT_TRUE(store.Save(PortAndTitle()));
    EXPECT_NE(store.GetJsonValue().Get(), value.Get());  // a save replaces it
    EXPECT_EQ(value.ToText(), "{\"a\":1}");
}

class FilePropertyStore : public kotest::TempFolderTest {};

TEST_F(FilePropertyStore, SavesIndentedTextAndLoadsItBack)
{
    const std::string file = Path("Servers.config");
    // The file does not exist yet; the store needs just the path, and Save creates the file.
    const Ko::PropertyStore store = Ko::PropertyStore::FromFile(Ko::Path(file));
    ASSERT_TRUE(store.Save(PortAndTitle()));
    // The file form is indented with tabs and has a space on both sides of the colon, unlike the
    // compact text that Saved returns.
    EXPECT_EQ(ReadFile(file), "{\n\t\"Port\" : 104,\n\t\"Title\" : \"ABC\"\n}");

    WriteFile(file, "{\"Port\": 4242, \"Title\": \"From file\", \"Extra\": [1, 2]}");
    Ko::PropertySet set = PortAndTitle();
    ASSERT_TRUE(store.Load(set));
    EXPECT_EQ(set.GetValue("Port").value.int32, 4242);
    EXPECT_EQ(set.GetValue("Title").GetString(), "From file");
    EXPECT_EQ(set.GetValue("Extra").type, Ko::VariantTypeVector);
}

TEST_F(FilePropertyStore, LoadFailuresLeaveTheSetAlone)
{
    const std::string file = Path("settings.config");
    const Ko::PropertyStore store = Ko::PropertyStore::FromFile(Ko::Path(file));
    Ko::PropertySet set = PortAndTitle();
    EXPECT_EQ(store->Load(set.Get(), 0), E_FAIL);  // the read's system error, recorded
    EXPECT_EQ(Ko::Error()->GetCategory(), Ko::ErrorCategorySystem);
    EXPECT_EQ(Ko::Error()->GetCode(), static_cast<HRESULT>(0x80070002));

    // The name 2 lacks quotes, so the text does not parse. Port stands before the mistake, yet the
    // last check of this test still finds 104: the set is not touched until the whole text has
    // been read.
    WriteFile(file, "{\"Port\": 1, 2: 3}");
    EXPECT_EQ(store->Load(set.Get(), 0), E_FAIL);
    const Ko::Error error;
    EXPECT_EQ(error->GetCode(), 1);  // the parser's "Parse error"

    // The array and the bare string are valid JSON, but a load needs an object at the top. An
    // empty file is refused as well and does not count as an empty set.
    for (const char* text : {"", "[1]", "\"text\""}) {
        WriteFile(file, text);
        EXPECT_EQ(store->Load(set.Get(), 0), E_FAIL) << text;
    }
    EXPECT_EQ(Saved(set), "{\"Port\":104,\"Title\":\"ABC\"}");
}

TEST_F(FilePropertyStore, AFailedWriteIsReported)
{
    const Ko::PropertyStore store = Ko::PropertyStore::FromFile(Ko::Path(Path("missing/folder.config")));
    // The store does not create the missing folder. The check accepts any failure code and leaves
    // the exact one open.
    EXPECT_TRUE(FAILED(store->Save(PortAndTitle().Get(), 0)));
}

// Sends the data root and both XDG folders into the temporary folder before the test creates a
// registry key.
class RegistryPropertyStore : public kotest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        setenv("QUILLMOSS_DATA_ROOT", Path("root").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    }
    // Members are built before SetUp runs, so this one is made while the three variables still
    // have their original values.
    qm::test::SavedEnvironment m_environment{"QUILLMOSS_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
};

// Not implemented: both operations refuse and the key stays empty.
TEST_F(RegistryPropertyStore, LoadAndSaveAreNotImplemented)
{
    constexpr char kKey[] = "SOFTWARE\\Quillmoss\\StoreTest";
    Ko::System::RegistryKey key;
    ASSERT_EQ(Ko_CreateRegistryKey(HKEY_CURRENT_USER, Ko::String(kKey).Get(), KEY_ALL_ACCESS, 0,
                                   key.ReleaseAndGetAddressOf()),
              S_OK);
    const Ko::PropertyStore store = Ko::PropertyStore::FromRegistryKey(key);
    ASSERT_TRUE(!!store);
    Ko::PropertySet set = PortAndTitle();
    EXPECT_EQ(store->Save(set.Get(), 0), E_NOTIMPL);
    EXPECT_EQ(Ko::Error()->GetCode(), E_NOTIMPL);
    EXPECT_EQ(store->Load(set.Get(), 0), E_NOTIMPL);
    // Both properties are still there, so a refused load does not empty the set first.
    EXPECT_EQ(set.GetCount(), 2u);

    HKEY raw = nullptr;
    // Opens the key again without going through the store. Asking for value 0 and getting
    // ERROR_NO_MORE_ITEMS means that the key holds no values, so the refused save wrote none.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &raw), ERROR_SUCCESS);
    char name[64];
    DWORD length = sizeof name;
    EXPECT_EQ(RegEnumValue(raw, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(raw);
}

}  // namespace property_store_tests
