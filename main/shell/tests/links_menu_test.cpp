// The links menu: which group each link falls in, the entries it gives
// (ids, captions, tool tips, separators between groups) and a link that
// cannot be opened.
#include "shell/links_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/graphic_button_list.h"
#include "platform/ui/ui_application.h"
#include "shell_test_support.h"
#include "testsupport/isolated_folders.h"

namespace fs = std::filesystem;

namespace {

CStringArray Links(std::initializer_list<std::string> texts)
{
    CStringArray links;
    for (const std::string& text : texts)
        links.Add(text.c_str());
    return links;
}

std::vector<std::string> Texts(const CStringArray& array)
{
    std::vector<std::string> texts;
    for (int i = 0; i < static_cast<int>(array.GetSize()); ++i)
        texts.emplace_back(array[i].GetString());
    return texts;
}

// Puts a program, a document and a folder on disk, because a link's group can depend on what
// really exists at its path and not just on its spelling.
class LinksMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = (folder.path() / "Tool.BAT").string();
        std::ofstream(program) << "echo\n";
        document = (folder.path() / "Notes.txt").string();
        std::ofstream(document) << "notes\n";
        directory = (folder.path() / "Scans").string();
        fs::create_directories(directory);
    }
    // The opener is shared by the whole process, and a test may install one that refers to its
    // local variables.
    void TearDown() override { SetLinkOpener(nullptr); }

    qm::test::TempFolder folder{"links-menu"};
    std::string program, document, directory;
};

TEST_F(LinksMenu, EachLinkFallsInTheFirstGroupThatFits)
{
    LinkGroups groups;
    // The input covers the edges of the rules. Prefixes match in any case and keep their spelling,
    // a bare address gains "mailto:", and "@notmail" has nothing before the @ and is no address.
    // The .CHM file counts as help although it does not exist, while the missing .doc falls
    // through to the others.
    groups.Classify(Links({"MAILTO:desk@clinic.example", "staff@clinic.example", "@notmail", "HTTPS://clinic.example",
                           "Www.Clinic.example", program, directory, "/missing/Manual.CHM", "/missing/report.doc",
                           document}));
    EXPECT_EQ(Texts(groups.mail),
              (std::vector<std::string>{"MAILTO:desk@clinic.example", "mailto:staff@clinic.example"}));
    EXPECT_EQ(Texts(groups.web), (std::vector<std::string>{"HTTPS://clinic.example", "Www.Clinic.example"}));
    EXPECT_EQ(Texts(groups.programs), (std::vector<std::string>{program}));
    EXPECT_EQ(Texts(groups.folders), (std::vector<std::string>{directory}));
    EXPECT_EQ(Texts(groups.helpFiles), (std::vector<std::string>{"/missing/Manual.CHM"}));
    EXPECT_EQ(Texts(groups.others), (std::vector<std::string>{"@notmail", "/missing/report.doc", document}));
}

// Both the extension and the file count: Gone.EXE has the right ending but does not exist, and
// Notes.txt exists but is no program.
TEST_F(LinksMenu, AMissingProgramIsNoProgram)
{
    EXPECT_TRUE(IsLaunchableProgram(program.c_str()));
    EXPECT_FALSE(IsLaunchableProgram((folder.path() / "Gone.EXE").c_str()));
    EXPECT_FALSE(IsLaunchableProgram(document.c_str()));
}

// The links are handed over in mixed order, so the order of the list can come only from the
// grouping.
TEST_F(LinksMenu, EntriesComeInGroupOrderWithIdsFrom205AndFileNamesAsCaptions)
{
    qm::platform::ui::EnsureApplication();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 400, 600), nullptr, 0));
    COCTRLPGraphicButtonListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD, CRect(0, 0, 400, 600), &parent, 1));
    // Filled with the link behind each id, which is how a chosen command leads back to its link.
    std::map<UINT, CString> values;
    FillLinksList(&list, Links({"www.clinic.example", "staff@clinic.example", document, program, "/x/Help.chm"}),
                  values);
    // help, programs, (folders: none), others, mail, web; a separator before every group but the first
    std::vector<std::string> captions;
    std::vector<UINT> ids;
    // Separators are written as dashes to check their places, but their ids are left out. The five
    // links then number 205 to 209 without a gap.
    for (const auto& entry : list.entries) {
        captions.emplace_back(entry->IsSeparator() ? "---" : entry->caption.GetString());
        if (!entry->IsSeparator())
            ids.push_back(entry->id);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"/x/Help.chm", "---", "Tool.BAT", "---", "Notes.txt", "---",
                                                  "mailto:staff@clinic.example", "---", "www.clinic.example"}));
    EXPECT_EQ(ids, (std::vector<UINT>{205, 206, 207, 208, 209}));
    // These indexes count the separators: 0 is the help file, 1 a separator, 2 the program, 3 a
    // separator, 4 the document.
    EXPECT_EQ(list.entries[2]->secondLine, program.c_str());
    EXPECT_EQ(list.entries[4]->secondLine, document.c_str());
    // Programs and documents show the file name and carry the full path in the second line. The
    // help file already shows its whole path as the caption.
    EXPECT_TRUE(list.entries[0]->secondLine.IsEmpty());
    // The map holds the address with the added prefix, not the text that was passed in.
    EXPECT_EQ(values.at(208), "mailto:staff@clinic.example");
    EXPECT_EQ(values.at(206), program.c_str());
    EXPECT_EQ(list.entries[0]->captionColor, 0xFFFFFFu);
    // The list is a child window, so it goes before its parent.
    list.DestroyWindow();
    parent.DestroyWindow();
}

// FillLinksList does not stop at the end of the command range. 47 links get the ids 205 to 251,
// while the range has room for 45.
TEST_F(LinksMenu, FromThe46thLinkOnTheIdsLieOutsideTheCommandRange)
{
    qm::platform::ui::EnsureApplication();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 400, 600), nullptr, 0));
    COCTRLPGraphicButtonListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD, CRect(0, 0, 400, 600), &parent, 1));
    CStringArray links;
    for (int i = 0; i < 47; ++i)
        links.Add(("http://host" + std::to_string(i) + ".example").c_str());
    std::map<UINT, CString> values;
    FillLinksList(&list, links, values);
    EXPECT_EQ(values.size(), 47u);
    // A map is sorted by key, so its last element has the highest id: 205 + 46 = 251.
    EXPECT_EQ(values.rbegin()->first, 251u);
    EXPECT_EQ(kLastLinkCommand - kFirstLinkCommand + 1, 45u);
    list.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(LinksMenu, ALinkThatCannotBeOpenedIsReported)
{
    shell_test::MessageBoxes boxes;
    std::vector<std::string> opened;
    SetLinkOpener([&opened](const char* link) {
        opened.emplace_back(link);
        // The link is stored first, so the size is the number of this call: the first succeeds and
        // later ones fail.
        return opened.size() == 1 ? TRUE : FALSE;
    });
    OpenLink("http://good.example");
    EXPECT_TRUE(boxes.shown.empty());
    OpenLink("http://bad.example");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Unable To Invoke Link: The link 'http://bad.example' could not be invoked");
    // An empty link is dropped before the opener is called, so the count stays at two.
    OpenLink("");
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
