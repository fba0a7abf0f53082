// Ko_CreateObject configures an object that describes itself and holds
// properties from its class configuration file, creating the file with the
// defaults when it cannot be loaded. The class comes from a real extension
// module that links libKoLib.so.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "testsupport/isolated_folders.h"

namespace object_configuration_test {

namespace fs = std::filesystem;

constexpr char kClass[] = "Test Config/Object";
const std::string kDefaults = "{\n\t\"Port\" : 104,\n\t\"Title\" : \"Default title\"\n}";

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ObjectConfiguration : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_root / "data");
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }
    void TearDown() override
    {
        // The aggregate goes before the folder its modules came from.
        Ko_LoadExtensions(Ko::Path(m_root.path().c_str()).Get());
    }

    // A folder holding the extension under the file name given.
    void LoadExtensionAs(const std::string& fileName)
    {
        const fs::path folder = m_root / ("ext-" + fileName);
        fs::create_directories(folder);
        chmod(folder.c_str(), 0755);
        fs::copy_file(KOTEST_CONFIGURABLE_MODULE, folder / fileName);
        chmod((folder / fileName).c_str(), 0755);
        ASSERT_EQ(Ko_LoadExtensions(Ko::Path(folder.c_str()).Get()), S_OK);
    }

    Ko::PropertySet Create()
    {
        Ko::Handle<IUnknown> object;
        EXPECT_EQ(Ko_CreateObject(Ko::String(kClass).Get(), object.ReleaseAndGetAddressOf()), S_OK);
        Ko::PropertySet set(nullptr);
        if (!!object)
            object->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(set.ReleaseAndGetAddressOf()));
        return set;
    }

    fs::path ConfigFile(const std::string& name) const { return m_root / "data" / "Orvane" / "Config" / name; }

    qm::test::SavedEnvironment m_environment{"XDG_DATA_HOME"};
    qm::test::TempFolder m_root{"kolib-config"};
};

TEST_F(ObjectConfiguration, AMissingFileIsCreatedWithTheDefaults)
{
    LoadExtensionAs("kotest_configurable.so");
    const Ko::PropertySet set = Create();
    ASSERT_TRUE(!!set);
    // The file name matches the version data: no module prefix.
    const fs::path file = ConfigFile("TestConfig-Object.config");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadText(file), kDefaults);
    EXPECT_EQ(set.GetValue("Port").value.int32, 104);
}

TEST_F(ObjectConfiguration, AnExistingFileConfiguresTheObject)
{
    LoadExtensionAs("kotest_configurable.so");
    const fs::path file = ConfigFile("TestConfig-Object.config");
    fs::create_directories(file.parent_path());
    const std::string stored = "{\"Port\": 11112.7, \"Title\": \"Edited\"}";
    std::ofstream(file) << stored;
    const Ko::PropertySet set = Create();
    ASSERT_TRUE(!!set);
    EXPECT_EQ(set.GetValue("Port").type, Ko::VariantTypeInt32);
    EXPECT_EQ(set.GetValue("Port").value.int32, 11112);
    EXPECT_EQ(set.GetValue("Title").GetString(), "Edited");
    EXPECT_EQ(ReadText(file), stored) << "a loaded file is not rewritten";
}

TEST_F(ObjectConfiguration, AnUnreadableFileIsReplacedByTheDefaults)
{
    LoadExtensionAs("kotest_configurable.so");
    const fs::path file = ConfigFile("TestConfig-Object.config");
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[not an object]";
    const Ko::PropertySet set = Create();
    ASSERT_TRUE(!!set);
    EXPECT_EQ(ReadText(file), kDefaults);
}

TEST_F(ObjectConfiguration, ARenamedModulePrefixesItsName)
{
    LoadExtensionAs("renamed_cfg.so");
    ASSERT_TRUE(!!Create());
    // The underscore of the module name is no letter or digit either.
    EXPECT_TRUE(fs::exists(ConfigFile("renamed-cfg+TestConfig-Object.config")));
    EXPECT_FALSE(fs::exists(ConfigFile("TestConfig-Object.config")));
}

// An object without the two interfaces is handed out untouched.
TEST_F(ObjectConfiguration, AClassThatCannotCreateFailsWithItsResult)
{
    LoadExtensionAs("kotest_configurable.so");
    Ko::Handle<IUnknown> object;
    EXPECT_EQ(Ko_CreateObject(Ko::String("Unknown.Class").Get(), object.ReleaseAndGetAddressOf()), E_NOINTERFACE);
    EXPECT_TRUE(!object);
    EXPECT_FALSE(fs::exists(m_root / "data" / "Orvane" / "Config"));
}

}  // namespace object_configuration_test
