// The audit trail page: every control goes to its own field, the controls
// follow "Enable audit trails*" at once, and a server destination needs an
// address and a port a socket can take; a log file needs neither. The
// values are stored before the checks, so a refusal leaves them in the store.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-audit-trail.png.
#include <gtest/gtest.h>

#include <cstdlib>

#include "page_files_fixture.h"
#include "preferences/pages/pref_page_audit_trail.h"

namespace audit_trail_page_test {
namespace {

using namespace qm::test;
using P = CPrefPageAuditTrail;

// Works the audit trail page through the dialog and compares the stored fields with a baseline the
// fixture makes for itself. SetUp switches audit trails on with an address, saves by OK and copies
// the resulting files over the baseline, so Changes() in the tests lists only what differs from
// that state. The tables of cases go back to it with Reset() before each row. A refusal shows
// itself by the dialog still being up after OK, so it is looked for inside the callback, which
// must then cancel.
constexpr UINT kAuditTrailCategory = 1018;

// The baseline has audit trails on, towards a server with an address and
// the default port, so that every control can be used.
class AuditTrailPageTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        PageFilesTest::SetUp();
        RunDialog([](CPreferencesDlg& shown) {
            Show(shown, kAuditTrailCategory);
            TickBox(Item(shown, P::IDD, P::IDC_ENABLE));
            Retype(Item(shown, P::IDD, P::IDC_ADDRESS), "10.0.0.1");
            ClickButton(shown.GetOkButton());
        });
        ASSERT_TRUE(root.boxes.empty());
        // Still measured against the base fixture's baseline: only the switch (99) and the address
        // (97) may differ. The check has to precede the copies, which make this state the new
        // baseline.
        ASSERT_EQ(Changes(), (std::set<std::string>{"shared 99=1", "shared 97=10.0.0.1"}));
        // Without overwrite_existing, copy_file throws when the target is already there.
        fs::copy_file(root.computerFile, Baseline("computer"), fs::copy_options::overwrite_existing);
        fs::copy_file(root.sharedFile, Baseline("shared"), fs::copy_options::overwrite_existing);
        Load();
    }
};

const char* const kAddressMessage =
    "Invalid Audit Trail Server IP Specified: If Audit Trails are enabled you must specify a valid server IP address.";
const char* const kPortMessage = "Invalid Audit Trail Server Port Specified: If Audit Trails are enabled you must "
                                 "specify a valid server port number.";

// TickBox turns a box over instead of setting it: the call that gave 99=1 in SetUp gives 99=0 in
// the first row. The station id is the one value here that goes to the computer file; the others
// are shared.
TEST_F(AuditTrailPageTest, EachControlChangesExactlyItsField)
{
    struct Case {
        const char* name;
        UINT category;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
    } cases[] = {
        {"disable", kAuditTrailCategory, [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_ENABLE)); },
         {"shared 99=0"}},
        {"address, trimmed", kAuditTrailCategory,
         [](CPreferencesDlg& d) { Retype(Item(d, P::IDD, P::IDC_ADDRESS), "  10.1.2.3 "); },
         {"shared 97=10.1.2.3"}},
        {"log file destination", kAuditTrailCategory, [](CPreferencesDlg& d) { ChooseByKeys(Item(d, P::IDD, P::IDC_DESTINATION), 1); },
         {"shared 190=1"}},
        {"port", kAuditTrailCategory, [](CPreferencesDlg& d) { Retype(Item(d, P::IDD, P::IDC_PORT), "4100"); }, {"shared 98=4100"}},
        {"station id, trimmed", kAuditTrailCategory,
         [](CPreferencesDlg& d) { Retype(Item(d, P::IDD, P::IDC_STATION_ID), " Room 4 "); },
         {"computer 171=Room 4"}},
        {"connection required off", kAuditTrailCategory,
         [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_CONNECTION_REQUIRED)); }, {"shared 100=0"}},
        {"communication window on", kAuditTrailCategory, [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_SHOW_WINDOW)); },
         {"shared 101=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed above all after the first row, which saves audit trails as off; the rows after it
        // would then meet disabled controls.
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, c.category);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(AuditTrailPageTest, TheCheckBoxEnablesEveryOtherControlAtOnceAndKeepsTheirValues)
{
    // Every control the switch governs, labels and note included; IDC_ENABLE itself is left out
    // because it has to stay usable.
    const UINT others[] = {P::IDC_DESTINATION_LABEL, P::IDC_DESTINATION,   P::IDC_ADDRESS_LABEL,
                           P::IDC_ADDRESS,           P::IDC_PORT_LABEL,    P::IDC_PORT,
                           P::IDC_STATION_ID_LABEL,  P::IDC_STATION_ID,    P::IDC_STATION_ID_NOTE,
                           P::IDC_CONNECTION_REQUIRED, P::IDC_SHOW_WINDOW};
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kAuditTrailCategory);
        for (UINT id : others)
            EXPECT_TRUE(Item(shown, P::IDD, id).IsWindowEnabled()) << id;
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-audit-trail.png");
        }
        Retype(Item(shown, P::IDD, P::IDC_ADDRESS), "audit.example");
        // Typed before the box is turned off, while the field can still be used. With audit trails
        // on, a server destination with port 0 is refused.
        Retype(Item(shown, P::IDD, P::IDC_PORT), "0");
        TickBox(Item(shown, P::IDD, P::IDC_ENABLE));
        for (UINT id : others)
            EXPECT_FALSE(Item(shown, P::IDD, id).IsWindowEnabled()) << id;
        // Off: port 0 is accepted and both values are still stored.
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 99=0", "shared 97=audit.example", "shared 98=0"}));
    // Switched on again at the next opening, the controls follow at once.
    Load();
    // There is no Reset() here: the dialog opens on the files just saved with 99=0, so the
    // controls must start disabled and come back with one tick.
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kAuditTrailCategory);
        EXPECT_FALSE(Item(shown, P::IDD, P::IDC_ADDRESS).IsWindowEnabled());
        TickBox(Item(shown, P::IDD, P::IDC_ENABLE));
        for (UINT id : others)
            EXPECT_TRUE(Item(shown, P::IDD, id).IsWindowEnabled()) << id;
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(AuditTrailPageTest, AServerDestinationNeedsAnAddressAndAPortASocketCanTake)
{
    // Each row spoils one thing at most, so the expected message names the check that refused.
    // 65535 and 70000 lie on either side of the highest port number, and the log file rows show
    // that neither check applies there.
    struct Case {
        const char* name;
        int destination;
        const char* address;
        const char* port;
        const char* message;  // null: accepted
    } cases[] = {
        {"blank address", 0, "   ", "4100", kAddressMessage},
        {"empty port", 0, "10.0.0.9", "", kPortMessage},
        {"port 0", 0, "10.0.0.9", "0", kPortMessage},
        {"port above 65535", 0, "10.0.0.9", "70000", kPortMessage},
        {"highest port", 0, "10.0.0.9", "65535", nullptr},
        {"log file, nothing given", 1, "", "", nullptr},
        {"log file, port above 65535", 1, "", "70000", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        bool refused = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kAuditTrailCategory);
            // The number of the entry and the stored value agree in this list: 0 is the server,
            // and 1 is the log file, stored as 190=1.
            ChooseByKeys(Item(shown, P::IDD, P::IDC_DESTINATION), c.destination);
            Retype(Item(shown, P::IDD, P::IDC_ADDRESS), c.address);
            Retype(Item(shown, P::IDD, P::IDC_PORT), c.port);
            ClickButton(shown.GetOkButton());
            refused = !shown.HasEnded();
            if (refused) {
                // Stored before the refusal.
                EXPECT_EQ(theConfiguration.m_enableAuditTrails, 1);
                // atoi gives 0 for the empty text, and 70000 is expected unclipped, so the store
                // holds even a port that was refused.
                EXPECT_EQ(theConfiguration.m_auditTrailPort, std::atoi(c.port));
                // Three blanks are trimmed to an empty address, which is what the store holds when
                // the blank address is refused.
                EXPECT_STREQ(theConfiguration.m_auditTrailAddress.GetString(), CString(c.address).Trim().GetString());
                ClickButton(shown.GetCancelButton());
            }
        });
        if (c.message) {
            EXPECT_TRUE(refused);
            EXPECT_EQ(root.boxes, std::vector<std::string>{c.message});
        } else {
            EXPECT_FALSE(refused);
            // The text after << is evaluated only when the check fails, and then there is at least
            // one box, so boxes[0] exists.
            EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
            // Accepted ports are read back from the files: the log file rows give 0 for the empty
            // text and 70000 as typed.
            EXPECT_EQ(root.ReadBack()->m_auditTrailPort, std::atoi(c.port));
        }
    }
}

}  // namespace
}  // namespace audit_trail_page_test
