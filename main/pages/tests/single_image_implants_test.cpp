// The single-image page's "Implants" label entry follows the implant
// catalogue read from the program's Bin/Implants folder: offered only while
// the catalogue holds an implant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "annotations/implant_library.h"
#include "annotations/install.h"
#include "configuration/program_configuration.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "pages/single_image_commands.h"
#include "pages/single_image_page.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace {

using qm::test::Settle;

constexpr UINT kAdvancedLabels = 32840;
constexpr UINT kImplants = 32846;

class SingleImageImplants : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        qm::annotations::InstallAnnotations();
    }
    void TearDown() override
    {
        PageFixture::TearDown();
        LoadImplantLibrary();  // the override is gone: no catalogue
    }
    CPageViewImage& OpenSingle()
    {
        MakeDialog();
        theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_useToolbarStyleViewing = 0; });
        EXPECT_TRUE(qm::test::MakePageFiles("single", files.path().string()));
        std::ifstream listing(files.path() / "files.txt");
        for (std::string name; std::getline(listing, name);)
            if (!name.empty()) {
                EXPECT_NE(Images().AddFromFile((files.path() / name).c_str()), nullptr) << name;
            }
        Images().Select(0, true, TRUE);
        dialog->SetViewingMode(TRUE);
        EXPECT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
        Settle();
        return *dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
    }
    // The entry's enabled flag; -1 when the page does not list it.
    static int ImplantsEnabled(COCTRLPGraphicButtonListCtrl& commands)
    {
        COCTRLPGraphicButtonListCtrl* labels = commands.GetSubList(qm::pages::kSingleLabels);
        COCTRLPGraphicButtonListCtrl* advanced = labels ? labels->GetSubList(kAdvancedLabels) : nullptr;
        if (!advanced)
            return -1;
        for (const auto& entry : advanced->entries)
            if (entry->id == kImplants && entry->separatorSize == 0)
                return entry->enabled ? 1 : 0;
        return -1;
    }

    qm::test::TempFolder files{"qm-single-implants"};
};

TEST_F(SingleImageImplants, TheEntryIsOfferedOnlyWithAnImplantInTheCatalogue)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    const std::filesystem::path folder = root.path() / "Bin" / "Implants";
    struct Case {
        const char* name;
        const char* library;  // nullptr: none written
        int expected;
    } cases[] = {
        {"no folder", nullptr, 0},
        {"a library without implants", R"({"manufacturer":"Empty","implants":[]})", 0},
        {"one implant", R"({"manufacturer":"Bravo","implants":[{"name":"B1","family":"Short","length":6,)"
                        R"("shapes":[[[0,0],[1,2]]]}]})",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.library) {
            std::filesystem::create_directories(folder);
            const std::string peer = std::string(QM_SOURCE_DIR) + "/main/annotations/tests/data/implant_peer.py";
            const auto written =
                qm::test::RunCommand({"python3", peer, "library", (folder / "one.IPlantLib").string(), c.library});
            ASSERT_EQ(written.exitCode, 0) << written.output;
        }
        LoadImplantLibrary();
        CPageViewImage& page = OpenSingle();
        EXPECT_EQ(ImplantsEnabled(page.GetCommands()), c.expected);
        dialog->DestroyWindow();
        dialog.reset();
    }
}

}  // namespace
