// The Advanced category's pages: the multi-homed address offered from the
// computer's cards and addresses, stored as typed and applied resolved at
// once; the weekly clean-up switch; the program information; the default configuration set from all
// pages saved and taken back with no page saved; and the shortcuts made from the
// operations page, checked by desktop-file-validate.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-advanced.png.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "page_files_fixture.h"
#include "platform/network_adapters.h"
#include "configuration/default_records.h"
#include "databases/audit_trail_interface.h"
#include "preferences/pages/pref_page_advanced_about.h"
#include "preferences/pages/pref_page_advanced_default_configs.h"
#include "preferences/pages/pref_page_advanced_misc.h"
#include "preferences/pages/pref_page_audit_trail.h"
#include "preferences/pages/pref_page_advanced_multi_homed.h"
#include "preferences/pages/pref_page_advanced_operations.h"
#include "testsupport/isolated_folders.h"
#include "utility/network_adapters.h"
#include "utility/version_info.h"

namespace advanced_pages_test {
namespace {

using namespace qm::test;
using H = CPrefPageAdvanced_MultiHomed;

// Drives the preferences dialog through its own controls and judges the outcome by the stored
// fields, the files, the message boxes gathered in root.boxes and the address specification shared
// by the whole process. Each test hands RunDialog a callback that works the controls while the
// dialog is up; what was stored is mostly checked after it returns. The tables of cases call
// Reset() before each row, so that one row's values don't count in the next. The address
// specification and the adapter override outlive a dialog, so a test that depends on them sets
// them first.
class AdvancedPagesTest : public PageFilesTest {
protected:
    // The drop-down passes the typing on to its own edit part.
    void SetUp() override
    {
        // The default configuration is only handled once the store is set up for use.
        theConfiguration.PreInitialize(FALSE);
        PageFilesTest::SetUp();
    }
    // Reads raw bytes, so comparing two results compares the files byte for byte. A file that
    // can't be opened gives an empty string, which is why the caller asserts that the default file
    // exists before it compares.
    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Returns the combo box itself, the same item the address list test casts to CComboBox; no
    // child edit has to be looked up.
    static CWnd& AddressEdit(CPreferencesDlg& dialog) { return Item(dialog, H::IDD, H::IDC_ADDRESS); }
};

// One Show() of this category serves the multi-homed, clean-up, default configuration and
// operations pages: each control is then found by its page's IDD and its own id.
constexpr UINT kAdvancedCategory = 1028;

// The computer's first address as Python's resolver gives it.
std::string FirstHostAddress()
{
    // gethostbyname_ex returns a name, a list of aliases and a list of IPv4 addresses, so [2][0]
    // is the first address. Asking Python keeps the expected value independent of the program's
    // own resolver.
    const auto result = RunCommand({"python3", "-c",
                                    "import socket; print(socket.gethostbyname_ex(socket.gethostname())[2][0])"});
    // ASSERT needs a function that returns void, so a failed lookup is recorded here and whatever
    // was printed is still returned.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string address = result.output;
    // print() ends its line with a newline, which would spoil every later comparison. The empty()
    // test comes first because back() on an empty string is undefined.
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
        address.pop_back();
    return address;
}

// Comparing the whole set of changes, and not just looking for the expected entry, also fails a
// control that writes a second field.
TEST_F(AdvancedPagesTest, EachControlChangesExactlyItsField)
{
    // act runs with the category shown and before OK. An entry of changes names the file, the
    // field and the value: "computer 93=4242" is field 93 of the computer file holding 4242.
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
             // A single click has to give 0, so this row relies on the switch being on in the
             // baseline.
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

// Looks for three entries instead of comparing the whole list, because the computer running the
// test may have further addresses of its own.
TEST_F(AdvancedPagesTest, TheAddressListOffersTheCardsTheAddressesAndTheirPatternsSorted)
{
    qm::platform::NetworkAdapterOverride cards;
    qm::platform::NetworkAdapter card;
    card.name = "eth7";
    // The list is expected to offer the card by this description; the name "eth7" is not looked
    // for.
    card.description = "Quillmoss Test Card";
    card.operState = "up";
    cards.adapters.push_back(card);
    qm::platform::SetNetworkAdapterOverride(&cards);
    const std::string address = FirstHostAddress();
    RunDialog([&](CPreferencesDlg& shown) {
        // The cast is unchecked, so it holds only as long as this item really is a CComboBox.
        auto& combo = static_cast<CComboBox&>(Item(shown, H::IDD, H::IDC_ADDRESS));
        std::vector<std::string> items;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            items.push_back(text.GetString());
        }
        // An empty list counts as sorted too; the searches below are what prove that the list was
        // filled.
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end())) << ::testing::PrintToString(items);
        for (const std::string& expected :
             {std::string("Quillmoss Test Card"), address, std::string(OSPMakeAddressPattern(address.c_str()))})
            EXPECT_NE(std::find(items.begin(), items.end(), expected), items.end()) << expected;
        ClickButton(shown.GetCancelButton());
    });
    // cards is a local variable, so its pointer is withdrawn before it goes out of scope, and
    // later tests don't meet the test card.
    qm::platform::SetNetworkAdapterOverride(nullptr);
}

// One typed text has two results: the specification in memory gets the resolved address and the
// file keeps the typing. "203.0.113.?" is applied as "" but read back as "203.0.113.?".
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
        // The last row expects "" and follows a row that also ends with "". Without this marker it
        // would pass even if OK applied nothing.
        OSPGetLocalAddressSpecification().address = "unset";
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kAdvancedCategory);
            Retype(AddressEdit(shown), c.typed);
            Retype(Item(shown, H::IDD, H::IDC_PORT), "104");
            ClickButton(shown.GetOkButton());
        });
        EXPECT_STREQ(OSPGetLocalAddressSpecification().address.GetString(), c.applied.c_str());
        // The port is applied in every row, also where the address resolves to nothing.
        EXPECT_EQ(OSPGetLocalAddressSpecification().port, 104);
        EXPECT_STREQ(root.ReadBack()->m_primaryNetworkAddress.GetString(), c.typed.c_str());
    }
}

// The primary address and port typed on the multi-homed page are where the
// audit trail's socket leaves from: the audit server sees the connection
// come from them. Read again from the files (as at the next start), they are
// the binding again.
TEST_F(AdvancedPagesTest, TheAuditTrailConnectsFromThePrimaryAddressAndPort)
{
    // A port no one holds now, for the audit trail's end of the connection.
    int localPort = 0;
    {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(probe, 0);
        // The braces leave sin_port at 0, and binding to port 0 makes the system choose a free
        // port, which getsockname then reports.
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
        socklen_t length = sizeof(any);
        ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&any), &length), 0);
        // The port is held in network byte order. Without ntohs a little-endian machine would read
        // port 40000 (0x9C40) as 16540 (0x409C).
        localPort = ntohs(any.sin_port);
        // The number must be free again for the audit trail's own socket. The probe never
        // connected, so closing it leaves no waiting connection on the port.
        close(probe);
    }
    PeerProcess listener({"python3", QM_AUDIT_LISTENER, "read"});
    // The server's port is known only once the listener has printed it, so this wait has to come
    // before the configuration is filled in.
    const auto serverPort = listener.Expect("PORT (\\d+)");
    ASSERT_TRUE(serverPort) << listener.Output();
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_enableAuditTrails = 1;
        f.m_auditTrailMode = 0;
        f.m_auditTrailAddress = "127.0.0.1";
        f.m_auditTrailPort = std::stoi(*serverPort);
        f.m_showAuditTrailWindow = 0;
    });
    // Emptied so that the address and port the socket uses can only come from the OK below.
    OSPGetLocalAddressSpecification() = OSPAddressSpecification();
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kAdvancedCategory);
        Retype(AddressEdit(shown), "127.0.0.1");
        Retype(Item(shown, H::IDD, H::IDC_PORT), std::to_string(localPort));
        ClickButton(shown.GetOkButton());
    });
    ASSERT_TRUE(theAuditTrail.Start());
    const bool connected = RunUntil([] { return theAuditTrail.IsActive() != FALSE; }, 20000);
    // Stopped before the assertion, which would leave the test at once and keep the trail running
    // after a failed connection.
    theAuditTrail.Stop();
    ASSERT_TRUE(connected) << listener.Output();
    EXPECT_TRUE(listener.Expect("FROM 1 (127\\.0\\.0\\.1 \\d+)").value_or("") ==
                "127.0.0.1 " + std::to_string(localPort))
        << listener.Output();

    // Emptied a second time, so that the binding checked below can only have come from reading the
    // computer file again.
    OSPGetLocalAddressSpecification() = OSPAddressSpecification();
    theConfiguration.UnlockComputerFile();
    ASSERT_TRUE(theConfiguration.ReloadComputerConfiguration());
    EXPECT_STREQ(OSPGetLocalAddressSpecification().address.GetString(), "127.0.0.1");
    EXPECT_EQ(OSPGetLocalAddressSpecification().port, localPort);
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_enableAuditTrails = 0; });
    OSPGetLocalAddressSpecification() = OSPAddressSpecification();
}

TEST_F(AdvancedPagesTest, CreateLocalShortcutsWritesValidDesktopEntries)
{
    SavedEnvironment saved{"HOME", "XDG_DATA_HOME"};
    const fs::path home = root.Root() / "home";
    // HOME and XDG_DATA_HOME both point into the test's folder, to keep the shortcuts off the real
    // desktop. The final 1 makes setenv replace a value that is already set.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kAdvancedCategory);
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-advanced.png");
        }
        ClickButton(Item(shown, CPrefPageAdvanced_Operations::IDD, CPrefPageAdvanced_Operations::IDC_CREATE_SHORTCUTS));
        // The shortcuts are made by the button itself, so cancelling the dialog doesn't take them
        // back.
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.path().extension() == ".desktop")
            entries.push_back(entry.path());
    // Without this lower bound an empty list would pass, as the loop below would have nothing to
    // validate.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_TRUE(fs::exists(home / "Desktop")) << "no desktop entry";
    for (const fs::path& entry : entries) {
        const auto result = RunCommand({"desktop-file-validate", entry.string()});
        EXPECT_EQ(result.exitCode, 0) << entry << ": " << result.output;
    }
    // Nothing was stored: the dialog was cancelled and the page keeps no settings.
    EXPECT_TRUE(Changes().empty());
}

using D = CPrefPageAdvanced_DefaultConfigs;

// Compared with whole entries of root.boxes, so the heading, the colon and the double spaces all
// count.
const char* const kSetQuestion = "Set As Default Configuration: Are you sure that you want to set this configuration as "
                                 "the default?  Any changes you just made to the preferences will be applied before "
                                 "the configuration defaults are set.";
const char* const kUseQuestion =
    "Assign The Default Configuration?: Are you sure that you want to use the default configuration?";

TEST_F(AdvancedPagesTest, SetAsDefaultSavesEveryPageFirstAndThenEnablesUseDefault)
{
    const std::string defaults = GetDefaultConfigurationPath().GetString();
    root.answer = IDYES;
    const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kAdvancedCategory);
        // No default has been set yet, so there is nothing to use and the button starts disabled.
        EXPECT_FALSE(Item(shown, D::IDD, D::IDC_USE_DEFAULT).IsWindowEnabled());
        // Disabled, a click does nothing.
        ClickButton(Item(shown, D::IDD, D::IDC_USE_DEFAULT));
        EXPECT_TRUE(root.boxes.empty());
        Retype(Item(shown, H::IDD, H::IDC_PORT), "555");
        ClickButton(Item(shown, D::IDD, D::IDC_SET_AS_DEFAULT));
        EXPECT_EQ(root.boxes, std::vector<std::string>{kSetQuestion});
        EXPECT_TRUE(Item(shown, D::IDD, D::IDC_USE_DEFAULT).IsWindowEnabled());
        EXPECT_FALSE(shown.HasEnded());
        ClickButton(shown.GetCancelButton());
    });
    // Cancel ends the dialog but doesn't undo what the button saved: 555 is still found in the
    // file below.
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_TRUE(fs::exists(defaults));
    theConfiguration.UnlockComputerFile();
    EXPECT_EQ(FileText(defaults), FileText(root.computerFile));
    // The typed port was saved before the copy.
    EXPECT_EQ(root.ReadBack()->m_primaryNetworkNumber, 555);
}

// Both rows type 555 and press the button; they differ in where it stops, at the question or at a
// page's check after Yes. Either way 555 must not reach the file.
TEST_F(AdvancedPagesTest, NoOrARefusingPageCopiesNothing)
{
    const std::string defaults = GetDefaultConfigurationPath().GetString();
    struct Case {
        const char* name;
        int answer;
        bool refuse;
        std::vector<std::string> boxes;
    } cases[] = {
        {"answered No", IDNO, false, {kSetQuestion}},
        {"a page refuses", IDYES, true,
         {kSetQuestion, "Invalid Audit Trail Server IP Specified: If Audit Trails are enabled you must specify a "
                        "valid server IP address."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        root.answer = c.answer;
        RunDialog([&](CPreferencesDlg& shown) {
            // Audit trails switched on with an empty address is a state their page refuses, which
            // stops the saving of all pages after the question was answered Yes.
            if (c.refuse) {
                Show(shown, 1018);
                TickBox(Item(shown, CPrefPageAuditTrail::IDD, CPrefPageAuditTrail::IDC_ENABLE));
                Retype(Item(shown, CPrefPageAuditTrail::IDD, CPrefPageAuditTrail::IDC_ADDRESS), "");
            }
            Show(shown, kAdvancedCategory);
            Retype(Item(shown, H::IDD, H::IDC_PORT), "555");
            ClickButton(Item(shown, D::IDD, D::IDC_SET_AS_DEFAULT));
            EXPECT_FALSE(Item(shown, D::IDD, D::IDC_USE_DEFAULT).IsWindowEnabled());
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(root.boxes, c.boxes);
        EXPECT_FALSE(fs::exists(defaults));
        EXPECT_NE(root.ReadBack()->m_primaryNetworkNumber, 555);
    }
}

TEST_F(AdvancedPagesTest, UseDefaultSettingsClosesWithNoPageSaved)
{
    // A default made from this computer's files with a port of its own.
    Reset();
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_primaryNetworkNumber = 808; });
    ASSERT_TRUE(theConfiguration.Save());
    root.answer = IDYES;
    ASSERT_TRUE(SetDefaultConfiguration());
    Reset();
    // Shows that 808 now lives only in the default file, so finding it later proves that the
    // default was taken.
    ASSERT_NE(theConfiguration.m_primaryNetworkNumber, 808);
    // No has to come first, as nothing is reset between the rounds: after Yes the store holds 808,
    // and the 0 expected for No could not be met.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        root.boxes.clear();
        root.answer = answer;
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kAdvancedCategory);
            ASSERT_TRUE(Item(shown, D::IDD, D::IDC_USE_DEFAULT).IsWindowEnabled());
            // Typed but never saved: the page would store 4321 on OK.
            Retype(Item(shown, H::IDD, H::IDC_PORT), "4321");
            ClickButton(Item(shown, D::IDD, D::IDC_USE_DEFAULT));
            QCoreApplication::processEvents();
            // After No the dialog is still up and the test has to end it; after Yes it closes
            // without another click.
            if (answer == IDNO) {
                EXPECT_FALSE(shown.HasEnded());
                ClickButton(shown.GetCancelButton());
            }
        });
        // Yes also ends with IDCANCEL, so the typed 4321 is dropped: the port is 808 after Yes and
        // 0 after No.
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(root.boxes, std::vector<std::string>{kUseQuestion});
        EXPECT_EQ(theConfiguration.m_primaryNetworkNumber, answer == IDYES ? 808 : 0);
        EXPECT_EQ(root.ReadBack()->m_primaryNetworkNumber, answer == IDYES ? 808 : 0);
    }
}

TEST_F(AdvancedPagesTest, TheProgramInformationNamesTheVersionAndTheWarning)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kAdvancedCategory);
        auto* about = dynamic_cast<CPrefPageAdvanced_About*>(shown.GetOptionsList().FindPage(CPrefPageAdvanced_About::IDD));
        // A missing page or one of another class gives null. The assertion leaves the callback
        // before about is used.
        ASSERT_NE(about, nullptr);
        CString text;
        about->GetInformation().GetText(text);
        const std::string version = OSPGetApplicationVersionText().GetString();
        ASSERT_FALSE(version.empty());
        EXPECT_EQ(std::string(text.GetString()),
                  "QuillmossKRM " + version +
                      "\n\nWarnings\nWarnings: This software is strictly prohibited for use with mammography or "
                      "digital breast tomography imaging");
        // OK rather than Cancel, because after Cancel an empty set of changes would say nothing
        // about what the pages write.
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(Changes().empty());
}

}  // namespace
}  // namespace advanced_pages_test
