#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "extension_fixture.h"
#include "module_paths.h"

namespace module_test {

constexpr HRESULT kNoModuleHandle = static_cast<HRESULT>(0x800700BEu);

class ModuleObject : public kotest::ExtensionFolderTest {
protected:
    void SetUp() override
    {
        ExtensionFolderTest::SetUp();
        m_marker = Path("marker");
        setenv("KOTEST_MARKER_FILE", m_marker.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KOTEST_MARKER_FILE");
        ExtensionFolderTest::TearDown();
    }
    static Ko::System::Module Data(const std::string& path, HRESULT expected = S_OK)
    {
        Ko::System::Module module;
        EXPECT_EQ(Ko_LoadModuleData(Ko::Path(path).Get(), module.ReleaseAndGetAddressOf()), expected) << path;
        return module;
    }
    static Ko::System::Module Loaded(const std::string& path, HRESULT expected = S_OK)
    {
        Ko::System::Module module;
        EXPECT_EQ(Ko_LoadModule(Ko::Path(path).Get(), module.ReleaseAndGetAddressOf()), expected) << path;
        return module;
    }
    static std::string Name(const Ko::System::Module& module)
    {
        KoString* name = nullptr;
        EXPECT_EQ(module->GetName(&name), S_OK);
        return Text(name);
    }

    std::string m_marker;
};

TEST_F(ModuleObject, ADataModuleReadsExportsWithoutLoadingTheFile)
{
    const std::string noEntry = Install("kotest_no_entry.so", "Tool.so");
    const Ko::System::Module module = Data(noEntry);
    ASSERT_TRUE(!!module);
    EXPECT_EQ(module->GetHandle(), nullptr);
    EXPECT_EQ(Ko::Error()->GetCode(), kNoModuleHandle);
    EXPECT_TRUE(module.HasProc("kotest_no_entry_value"));
    EXPECT_FALSE(module.HasProc("Ko_GetFactory"));
    EXPECT_FALSE(module.HasProc("KOTEST_NO_ENTRY_VALUE"));
    EXPECT_EQ(Name(module), "Tool");

    void* address = nullptr;
    EXPECT_EQ(module->GetProc("kotest_no_entry_value", &address), kNoModuleHandle);
    Ko::Buffer resource;
    EXPECT_EQ(module->GetResource("RCDATA", "#1", resource.ReleaseAndGetAddressOf()), kNoModuleHandle);

    EXPECT_FALSE(IsLoaded(noEntry));
    EXPECT_FALSE(std::filesystem::exists(m_marker)) << "reading as data ran the library";
}

TEST_F(ModuleObject, EntryPointLookupIsCaseSensitive)
{
    const Ko::System::Module module = Data(Install("kotest_alpha.so"));
    EXPECT_TRUE(module.HasProc("Ko_GetFactory"));
    EXPECT_FALSE(module.HasProc("ko_getfactory"));
    EXPECT_FALSE(module.HasProc(nullptr));
}

TEST_F(ModuleObject, ADataModuleOfAnUnreadableOrForeignFile)
{
    Data(Path("missing.so"), E_FAIL);
    EXPECT_EQ(Ko::Error()->GetCode(), HRESULT_FROM_WIN32(2));
    WriteFile(Path("text.so"), "MZ not an ELF file at all");
    const Ko::System::Module text = Data(Path("text.so"));
    EXPECT_FALSE(text.HasProc("Ko_GetFactory"));
    Ko::System::Module none;
    EXPECT_EQ(Ko_LoadModuleData(nullptr, none.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

TEST_F(ModuleObject, VersionDataCompiledIntoTheFile)
{
    const Ko::System::Module module = Data(Install("kotest_alpha.so"));
    Ko::System::VersionNumber version{};
    ASSERT_EQ(module->GetFileVersion(&version), S_OK);
    EXPECT_EQ(version.Major, 1u);
    EXPECT_EQ(version.Minor, 2u);
    EXPECT_EQ(version.Build, 3u);
    EXPECT_EQ(version.Revision, 4u);
    ASSERT_EQ(module->GetProductVersion(&version), S_OK);
    EXPECT_EQ(version.Major, 5u);
    EXPECT_EQ(version.Revision, 8u);
    Ko::DateTime date;
    ASSERT_EQ(module->GetFileDate(&date), S_OK);
    EXPECT_EQ(date, Ko::DateTime::FromFileTime(0, true));  // no date: 1601-01-01

    KoString* text = nullptr;
    ASSERT_EQ(module->GetVersionString(Ko::System::VersionCompanyName, &text), S_OK);
    EXPECT_EQ(Text(text), "Quillmoss Test Works");
    ASSERT_EQ(module->GetVersionString(Ko::System::VersionProductName, &text), S_OK);
    EXPECT_EQ(Text(text), "Extension Alpha");
    ASSERT_EQ(module->GetVersionString(Ko::System::VersionOriginalFileName, &text), S_OK);
    EXPECT_EQ(Text(text), "kotest_alpha.so");
    EXPECT_EQ(module->GetVersionString(6, &text), E_INVALIDARG);
    EXPECT_EQ(module->GetVersionString(Ko::System::VersionLegalCopyright, &text), HRESULT_FROM_WIN32(1814));

    // A file without version data: the system error, every time.
    const Ko::System::Module plain = Data(Install("kotest_beta.so"));
    EXPECT_EQ(plain->GetFileVersion(&version), HRESULT_FROM_WIN32(1168));
    EXPECT_EQ(plain->GetVersionString(0, &text), HRESULT_FROM_WIN32(1168));
}

TEST_F(ModuleObject, VersionDataIsReadOnceWhenThreadsAskTogether)
{
    const Ko::System::Module module = Data(Install("kotest_alpha.so"));
    std::vector<std::thread> threads;
    std::atomic<int> right{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            Ko::System::VersionNumber version{};
            if (module->GetFileVersion(&version) == S_OK && version.Build == 3)
                right.fetch_add(1);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(right.load(), 4);
}

TEST_F(ModuleObject, ALoadedModuleRunsAndIsUnloadedWhenReleased)
{
    const std::string alpha = Install("kotest_alpha.so");
    {
        const Ko::System::Module module = Loaded(alpha);
        ASSERT_TRUE(!!module);
        EXPECT_NE(module->GetHandle(), nullptr);
        EXPECT_TRUE(IsLoaded(alpha));
        EXPECT_TRUE(module.HasProc("Ko_GetFactory"));
        // Its dependencies' symbols are no exports of its own.
        EXPECT_FALSE(module.HasProc("malloc"));
        void* address = nullptr;
        ASSERT_EQ(module->GetProc("Ko_GetFactory", &address), S_OK);
        Ko::Factory factory;
        ASSERT_EQ(reinterpret_cast<Ko::GetFactoryFunction>(address)(factory.ReleaseAndGetAddressOf()), S_OK);
        KoString* name = nullptr;
        EXPECT_EQ(factory->EnumClasses(0, nullptr, &name), S_OK);
        EXPECT_EQ(std::string(name->data, name->length), "Test.Alpha");
        factory = nullptr;
        EXPECT_EQ(module->GetProc("malloc", &address), HRESULT_FROM_WIN32(127));
        EXPECT_EQ(module.GetPath().ToString(), alpha);

        // Attached by its handle: the same file, and not unloaded by the attachment.
        Ko::System::Module attached;
        ASSERT_EQ(Ko_GetModuleFromHandle(module->GetHandle(), attached.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(attached.GetPath().ToString(), alpha);
        attached = nullptr;
        EXPECT_TRUE(IsLoaded(alpha));
    }
    EXPECT_FALSE(IsLoaded(alpha));
}

TEST_F(ModuleObject, LoadFailuresAreSystemErrors)
{
    Loaded(Path("missing.so"), E_FAIL);
    EXPECT_EQ(Ko::Error()->GetCode(), HRESULT_FROM_WIN32(2));
    WriteFile(Path("junk.so"), "junk");
    Loaded(Path("junk.so"), E_FAIL);
    EXPECT_EQ(Ko::Error()->GetCode(), HRESULT_FROM_WIN32(193));
    EXPECT_NE(RecordedMessage().find("junk.so"), std::string::npos);
    Ko::System::Module none;
    EXPECT_EQ(Ko_LoadModule(nullptr, none.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

TEST_F(ModuleObject, TheProgramAndItsResources)
{
    Ko::System::Module program;
    ASSERT_EQ(Ko_GetModuleFromHandle(nullptr, program.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(program.GetPath().ToString(), Vu::System::ExecutablePath());
    EXPECT_EQ(Name(program), "kolib_core_tests");
    EXPECT_NE(program->GetHandle(), nullptr);

    Ko::Buffer text;
    ASSERT_EQ(program->GetResource(reinterpret_cast<const char*>(6), reinterpret_cast<const char*>(7001),
                                   text.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.GetData()), text.GetSize()), "module resource text");
    Ko::Buffer bytes;
    ASSERT_EQ(program->GetResource("RCDATA", "#7002", bytes.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()),
              std::string("PAYLOAD\x00\x01\x02\xff", 11));
    Ko::Buffer missing;
    EXPECT_EQ(program->GetResource("RCDATA", "#7003", missing.ReleaseAndGetAddressOf()), HRESULT_FROM_WIN32(1814));
    EXPECT_EQ(program->GetResource("RCDATA", "named", missing.ReleaseAndGetAddressOf()), HRESULT_FROM_WIN32(1814));
    EXPECT_TRUE(!missing);

    // A loaded extension has no table of its own: this program's is not its.
    const Ko::System::Module alpha = Loaded(Install("kotest_alpha.so"));
    EXPECT_EQ(alpha->GetResource("RCDATA", "#7002", missing.ReleaseAndGetAddressOf()), HRESULT_FROM_WIN32(1813));
}

}  // namespace module_test
