/*
 * Tests the library's own factory: the classes it lists, the names it builds for them and the way
 * it creates objects from a name. CreateObject finds the class by the name's text and calls the
 * creator installed for it. Creators are set through Vu::SetDefaultClassCreator and outlive a
 * single factory, so the fixture removes the archive writer's creator before a test and puts it
 * back afterwards. A hash function is checked separately at the end.
 */
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "factory.h"
#include "module_paths.h"
#include "test_objects.h"

namespace factory_test {

// Copies the text and then frees the string, so the pointer must not be used afterwards. A null
// string gives an empty text.
std::string Take(KoString* string)
{
    std::string text = string ? std::string(string->data, string->length) : std::string();
    Ko_FreeString(string);
    return text;
}

// A creator is a plain function that receives nothing but the factory, so it leaves what it was
// called with here for the test to compare.
std::atomic<Ko::IFactory*> g_seenFactory{nullptr};

IUnknown* CreateTestThing(Ko::IFactory* factory)
{
    g_seenFactory = factory;
    auto* thing = new kotest::Thing(9, nullptr);
    return static_cast<kotest::IThing*>(thing);
}

class DefaultFactory : public ::testing::Test {
protected:
    // The library installs its own archive writer when it loads; each test
    // starts without it and gives it back.
    void SetUp() override
    {
        // The setter returns the creator it replaces. It is called before the assertion below
        // because TearDown runs even if SetUp fails, and then restores the right one.
        m_installed = Vu::SetDefaultClassCreator(Vu::DefaultClass::ZipWriter, nullptr);
        ASSERT_EQ(Ko_GetFactory(m_factory.ReleaseAndGetAddressOf()), S_OK);
    }
    void TearDown() override { Vu::SetDefaultClassCreator(Vu::DefaultClass::ZipWriter, m_installed); }
    Ko::FactoryCreator m_installed = nullptr;

    std::string NameAt(UINT index, GUID* id = nullptr)
    {
        KoString* name = nullptr;
        EXPECT_EQ(m_factory->EnumClasses(index, id, &name), S_OK);
        return Take(name);
    }

    Ko::Factory m_factory;
};

TEST_F(DefaultFactory, ListsItsThreeClassesByIdentifierAndOwnName)
{
    // This test program carries no version data, so its file name cannot
    // match one: the names start with the module's name.
    const std::string program = Vu::System::ExecutablePath();
    // For a program at /build/factory_test the prefix is "factory_test:", and the first class is
    // named "factory_test:AB56FE7141BB4185BE845547FC23BF01".
    const std::string prefix = program.substr(program.find_last_of('/') + 1) + ":";
    const struct {
        GUID id;
        const char* digits;
    } expected[] = {
        {Vu::kDirectoryReaderClassId, "AB56FE7141BB4185BE845547FC23BF01"},
        {Vu::kDirectoryWriterClassId, "84CDE6410F4C4B05AF821E67B26921F4"},
        {Vu::kZipWriterClassId, "EF8EC53D20904BC987262507E289B8CF"},
    };
    // The order counts as well: CreatesThroughTheInstalledCreatorByNameText relies on the archive
    // writer being at index 2.
    for (UINT i = 0; i < 3; ++i) {
        GUID id{};
        EXPECT_EQ(NameAt(i, &id), prefix + expected[i].digits);
        EXPECT_TRUE(Ko::SameId(id, expected[i].id)) << i;
    }
    // Guards the comparisons above against a SameId that calls any two identifiers equal.
    EXPECT_FALSE(Ko::SameId(Vu::kZipWriterClassId, Vu::kDirectoryReaderClassId));
    EXPECT_FALSE(Ko::SameId(Vu::kZipWriterClassId, Vu::kDirectoryWriterClassId));

    KoString* name = nullptr;
    GUID id{};
    EXPECT_EQ(m_factory->EnumClasses(3, &id, &name), S_FALSE);
    EXPECT_EQ(m_factory->EnumClasses(0, &id, nullptr), E_INVALIDARG);
}

TEST_F(DefaultFactory, ClassIdentifierDigits)
{
    EXPECT_EQ(Vu::ClassIdDigits(Vu::kDirectoryReaderOwnId), "AB56FE7141BB4185BE845547FC23BF01");
    EXPECT_EQ(Vu::ClassIdDigits(Vu::kDirectoryWriterOwnId), "84CDE6410F4C4B05AF821E67B26921F4");
    EXPECT_EQ(Vu::ClassIdDigits(Vu::kZipWriterOwnId), "EF8EC53D20904BC987262507E289B8CF");
}

TEST_F(DefaultFactory, CreatesThroughTheInstalledCreatorByNameText)
{
    KoString* name = nullptr;
    ASSERT_EQ(m_factory->EnumClasses(2, nullptr, &name), S_OK);
    IUnknown* object = nullptr;
    // A known class without a creator gives E_NOTIMPL, unlike an unknown name, which gives
    // E_NOINTERFACE.
    EXPECT_EQ(m_factory->CreateObject(name, &object), E_NOTIMPL);  // not installed yet
    EXPECT_EQ(object, nullptr);

    Vu::SetDefaultClassCreator(Vu::DefaultClass::ZipWriter, CreateTestThing);
    // The same string, and an equal text in another string.
    EXPECT_EQ(m_factory->CreateObject(name, &object), S_OK);
    ASSERT_NE(object, nullptr);
    // The creator must get the very factory that was asked, not another instance.
    EXPECT_EQ(g_seenFactory.load(), m_factory.Get());
    object->Release();
    KoString* copy = nullptr;
    ASSERT_EQ(Ko_CreateString(name->data, name->length, &copy), S_OK);
    // Cleared so that the pointer from the first creation cannot pass for the result of the
    // second.
    object = nullptr;
    EXPECT_EQ(m_factory->CreateObject(copy, &object), S_OK);
    ASSERT_NE(object, nullptr);
    kotest::IThing* thing = nullptr;
    ASSERT_EQ(object->QueryInterface(kotest::IThing::IID, reinterpret_cast<void**>(&thing)), S_OK);
    // The 9 is the value CreateTestThing gives its object, so this creation went through the
    // installed creator.
    EXPECT_EQ(thing->Value(), 9);
    thing->Release();
    object->Release();
    Ko_FreeString(copy);
    Ko_FreeString(name);
}

TEST_F(DefaultFactory, UnknownAndDifferentlyCasedNamesAreNoClass)
{
    const std::string known = NameAt(0);
    // The digits contain letters, so this differs from the known name even if the program's name
    // is all lower case: "AB56FE" becomes "ab56fe".
    std::string lower = known;
    for (char& ch : lower)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    for (const std::string& text : {std::string("Nothing"), lower, std::string()}) {
        KoString* name = nullptr;
        Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &name);
        IUnknown* object = nullptr;
        EXPECT_EQ(m_factory->CreateObject(name, &object), E_NOINTERFACE) << text;
        EXPECT_EQ(Ko::Error()->GetCode(), E_NOINTERFACE);
        Ko_FreeString(name);
    }
}

TEST_F(DefaultFactory, EveryCallGivesANewFactoryOfTheLibrarysModule)
{
    Ko::Factory second;
    ASSERT_EQ(Ko_GetFactory(second.ReleaseAndGetAddressOf()), S_OK);
    // Both factories are alive here, so different addresses do mean different objects.
    EXPECT_NE(second.Get(), m_factory.Get());
    EXPECT_EQ(Ko_GetFactory(nullptr), E_INVALIDARG);

    Ko::System::Module module;
    ASSERT_EQ(m_factory->GetModule(module.ReleaseAndGetAddressOf()), S_OK);
    // The library's code is part of this test program, so its module is the executable itself.
    EXPECT_EQ(module.GetPath().ToString(), Vu::System::ExecutablePath());
    EXPECT_NE(module->GetHandle(), nullptr);
}

TEST(RouteHash, IsFnv1aOverTheBytes)
{
    const Vu::Fnv1aHash hash;
    EXPECT_EQ(hash(""), 0x811C9DC5u);
    // One step by hand: 0x811C9DC5 xor 0x61 is 0x811C9DA4, and times 0x01000193, kept to 32 bits,
    // that is 0xE40C292C.
    EXPECT_EQ(hash("a"), 0xE40C292Cu);
    EXPECT_EQ(hash("foobar"), 0xBF9CF968u);
}

}  // namespace factory_test
