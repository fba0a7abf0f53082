// The Advanced category's pages: the multi-homed address offered from the
// computer's cards and addresses, stored as typed and applied resolved at
// once; the weekly clean-up switch; and the shortcuts made from the
// operations page, checked by desktop-file-validate.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-advanced.png.
#include <gtest/gtest.h>

#include <cstdlib>

#include "page_files_fixture.h"
#include "platform/network_adapters.h"
#include "preferences/pages/pref_page_advanced_misc.h"
#include "preferences/pages/pref_page_advanced_multi_homed.h"
#include "preferences/pages/pref_page_advanced_operations.h"
#include "testsupport/isolated_folders.h"
#include "utility/network_adapters.h"

namespace {

using namespace qm::test;
using H = CPrefPageAdvanced_MultiHomed;

class AdvancedPagesTest : public PageFilesTest {
protected:
    // The drop-down passes the typing on to its own edit part.
    static CWnd& AddressEdit(CPreferencesDlg& dialog) { return Item(dialog, H::IDD, H::IDC_ADDRESS); }
};

constexpr UINT kAdvancedCategory = 1028;

// The computer's first address as Python's resolver gives it.
std::string FirstHostAddress()
{
    const auto result = RunCommand({"python3", "-c",
                                    "import socket; print(socket.gethostbyname_ex(socket.gethostname())[2][0])"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string address = result.output;
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
        address.pop_back();
    return address;
}

TEST_F(AdvancedPagesTest, EachControlChangesExactlyItsField)
{
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
    } cases[] = {
        {"address, trimmed", [](CPreferencesDlg& d) { Retype(AddressEdit(d), "  10.?.?.? "); },
         {"computer 92=10.?.?.?"}},
        {"port", [](CPreferencesDlg& d) { Retype(Item(d, H::IDD, H::IDC_PORT), "4242"); }, {"computer 93=4242"}},
        {"port above 65535 kept as typed",
         [](CPreferencesDlg& d) { Retype(Item(d, H::IDD, H::IDC_PORT), "70000"); }, {"computer 93=70000"}},
        {"weekly clean-up off",
         [](CPreferencesDlg& d) {
             ClickButton(Item(d, CPrefPageAdvanced_Misc::IDD, CPrefPageAdvanced_Misc::IDC_WEEKLY_CLEAN_UP));
         },
         {"computer 230=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kAdvancedCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(AdvancedPagesTest, TheAddressListOffersTheCardsTheAddressesAndTheirPatternsSorted)
{
    qm::platform::NetworkAdapterOverride cards;
    qm::platform::NetworkAdapter card;
    card.name = "eth7";
    card.description = "Quillmoss Test Card";
    card.operState = "up";
    cards.adapters.push_back(card);
    qm::platform::SetNetworkAdapterOverride(&cards);
    const std::string address = FirstHostAddress();
    RunDialog([&](CPreferencesDlg& shown) {
        auto& combo = static_cast<CComboBox&>(Item(shown, H::IDD, H::IDC_ADDRESS));
        std::vector<std::string> items;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            items.push_back(text.GetString());
        }
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end())) << ::testing::PrintToString(items);
        for (const std::string& expected :
             {std::string("Quillmoss Test Card"), address, std::string(OSPMakeAddressPattern(address.c_str()))})
            EXPECT_NE(std::find(items.begin(), items.end(), expected), items.end()) << expected;
        ClickButton(shown.GetCancelButton());
    });
    qm::platform::SetNetworkAdapterOverride(nullptr);
}

TEST_F(AdvancedPagesTest, APatternIsAppliedResolvedAndStoredAsTyped)
{
    const std::string address = FirstHostAddress();
    ASSERT_FALSE(address.empty());
    const std::string pattern = OSPMakeAddressPattern(address.c_str()).GetString();
    struct Case {
        std::string typed;
        std::string applied;
    } cases[] = {
        {pattern, address},
        // Documentation addresses: no computer running the tests has one.
        {"203.0.113.?", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Reset();
        OSPGetLocalAddressSpecification().address = "unset";
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kAdvancedCategory);
            Retype(AddressEdit(shown), c.typed);
            Retype(Item(shown, H::IDD, H::IDC_PORT), "104");
            ClickButton(shown.GetOkButton());
        });
        EXPECT_STREQ(OSPGetLocalAddressSpecification().address.GetString(), c.applied.c_str());
        EXPECT_EQ(OSPGetLocalAddressSpecification().port, 104);
        EXPECT_STREQ(root.ReadBack()->m_primaryNetworkAddress.GetString(), c.typed.c_str());
    }
}

TEST_F(AdvancedPagesTest, CreateLocalShortcutsWritesValidDesktopEntries)
{
    SavedEnvironment saved{"HOME", "XDG_DATA_HOME"};
    const fs::path home = root.Root() / "home";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kAdvancedCategory);
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-advanced.png");
        }
        ClickButton(Item(shown, CPrefPageAdvanced_Operations::IDD, CPrefPageAdvanced_Operations::IDC_CREATE_SHORTCUTS));
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.path().extension() == ".desktop")
            entries.push_back(entry.path());
    ASSERT_GE(entries.size(), 2u);
    EXPECT_TRUE(fs::exists(home / "Desktop")) << "no desktop entry";
    for (const fs::path& entry : entries) {
        const auto result = RunCommand({"desktop-file-validate", entry.string()});
        EXPECT_EQ(result.exitCode, 0) << entry << ": " << result.output;
    }
    // Nothing was stored: the dialog was cancelled and the page keeps no settings.
    EXPECT_TRUE(Changes().empty());
}

}  // namespace
