// The printer setup manager and the printer list, against a private CUPS
// scheduler with its own queues.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>

#include <string>

#include <gtest/gtest.h>

#include "platform/ui/combo_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "printing/printer_list.h"
#include "printing/printer_setup_manager.h"
#include "testsupport/cups_queue.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/peer.h"

namespace printer_setup_test {
namespace {

// Records the message boxes shown while it lives, each answered by its default button.
class MessageBoxes {
public:
    // The hook keeps a pointer to this object, so the object must stay where it is for as long as
    // the hook is set.
    MessageBoxes()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            shown.push_back(request.caption + ": " + request.text);
            // Answers without opening a window, so the code under test goes on with no one there
            // to click.
            return qm::platform::ui::DefaultMessageBoxButton(request.type);
        });
    }
    // Runs before the vector is destroyed, so no later message box can reach a list that is gone.
    ~MessageBoxes() { qm::platform::ui::SetMessageBoxHook(nullptr); }
    std::vector<std::string> shown;
};

// Closes the next modal dialog, remembering its text, with its button of
// that role (accept or reject).
void CloseNextModal(std::string* text, bool accept)
{
    // Has to be called before the code that opens the dialog, as a modal dialog holds that code
    // until it closes. The string behind text must live until then, and text may be null when the
    // wording does not matter.
    qm::test::WhenModal([text, accept](QWidget* widget) {
        // A message box yields its title and text, any other dialog only its title.
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            if (text)
                *text = box->windowTitle().toStdString() + ": " + box->text().toStdString();
        } else if (text) {
            *text = widget->windowTitle().toStdString();
        }
        auto* dialog = qobject_cast<QDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

// Each test gets a new fixture object and with it a new scheduler, so queues and defaults do not
// carry over from one test to the next.
class Printers : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(qm::test::CupsQueue::Available(), "cupsd and lpadmin");
        m_cups = std::make_unique<qm::test::CupsQueue>();
        ASSERT_TRUE(m_cups->Started()) << m_cups->ErrorLog();
        ASSERT_TRUE(m_cups->AddQueue("Alpha"));
        ASSERT_TRUE(m_cups->AddQueue("Bravo"));
        ASSERT_TRUE(m_cups->AddQueue("Charlie"));
        // The default is deliberately not the first queue, so the tests can tell a fallback to the
        // default from a fallback to the first.
        ASSERT_TRUE(m_cups->SetDefault("Bravo"));
    }
    std::unique_ptr<qm::test::CupsQueue> m_cups;
};

// Needs no scheduler, since adding and finding entries works on names alone and does not ask
// whether such a printer exists.
TEST(PrinterSetupManager, EntriesByExactName)
{
    COPPPrinterSetupManager manager;
    // Asking for settings must not add an entry, which the count of 0 confirms.
    EXPECT_EQ(manager.GetDevMode("Never set up"), nullptr);
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(manager.FindOrAddPrinter("Laser"), 0);
    // Names that differ only in case are two printers.
    EXPECT_EQ(manager.FindOrAddPrinter("laser"), 1);
    EXPECT_EQ(manager.FindOrAddPrinter("Laser"), 0);
    // Names are stored cut to 1023 characters, but looked up uncut. The 1500 character name
    // therefore gets entry 2 and, asked for again, a new entry 3. Its first 1023 characters match
    // both, and the earlier entry 2 wins.
    const std::string longName(1500, 'p');
    EXPECT_EQ(manager.FindOrAddPrinter(longName.c_str()), 2);
    EXPECT_EQ(std::string(manager.GetPrinterNameAt(2)), longName.substr(0, 1023));
    EXPECT_EQ(manager.FindOrAddPrinter(longName.c_str()), 3);  // the full name matches no stored one
    EXPECT_EQ(manager.FindOrAddPrinter(longName.substr(0, 1023).c_str()), 2);
    // An entry has no settings until its defaults are loaded.
    EXPECT_EQ(manager.GetDevMode("Laser"), nullptr);
    manager.RemoveAll();
    EXPECT_EQ(manager.GetCount(), 0);
}

// Covers the fallbacks of the list: an index out of range gives an empty name before Refresh, and
// Alpha, the first queue, once there are printers.
TEST_F(Printers, TheListNamesTheQueuesAndTheDefault)
{
    COPPPrinterList list;
    EXPECT_STREQ(list.GetPrinterName(0).GetString(), "");
    list.Refresh();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetPrinterName(1).GetString(), "Bravo");
    EXPECT_STREQ(list.GetPrinterName(7).GetString(), "Alpha");
    EXPECT_STREQ(COPPPrinterList::GetDefaultPrinterName().GetString(), "Bravo");

    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "Frame", "Printers", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &frame, 100));
    // An empty wish selects the default printer. A name that is not in the list, be it for its
    // case or because the queue is gone, selects the first one and not the default.
    struct Case {
        const char* select;
        const char* selected;
    } cases[] = {{"", "Bravo"}, {"Charlie", "Charlie"}, {"charlie", "Alpha"}, {"Gone", "Alpha"}};
    for (const Case& c : cases) {
        list.FillComboBox(&combo, c.select);
        // Still 3 on each later round, so filling the box replaces the earlier entries.
        ASSERT_EQ(combo.GetCount(), 3);
        CString text;
        combo.GetLBText(combo.GetCurSel(), text);
        EXPECT_STREQ(text.GetString(), c.selected) << c.select;
        // The item data holds the index into the printer list, so a selected row leads back to its
        // printer.
        EXPECT_STREQ(list.GetPrinterName(static_cast<int>(combo.GetItemData(combo.GetCurSel()))).GetString(),
                     c.selected);
    }
}

// Follows one settings block through loading, a cancelled set-up and an accepted one.
TEST_F(Printers, DefaultsAreLoadedOnceAndCancelKeepsThem)
{
    COPPPrinterSetupManager manager;
    const int index = manager.FindOrAddPrinter("Alpha");
    ASSERT_TRUE(manager.LoadPrinterDefaults(index, nullptr));
    const OPPDeviceMode* mode = manager.GetDevMode("Alpha");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->size, OPPDeviceMode::kSize);
    EXPECT_EQ(mode->orientation, 1u);
    EXPECT_EQ(mode->copies, 1u);
    ASSERT_TRUE(manager.LoadPrinterDefaults(index, nullptr));
    EXPECT_EQ(manager.GetDevMode("Alpha"), mode);  // the same block

    // The set-up dialog opens on the stored block; Cancel leaves it as it was.
    OPPDeviceMode changed = *mode;
    // Both values differ from the defaults of 1 checked above, so a dialog that fell back to the
    // defaults would show.
    changed.orientation = 2;
    changed.copies = 3;
    // GetDevMode hands out a const pointer to the manager's own block. Writing through it changes
    // what the next set-up starts from.
    const_cast<OPPDeviceMode*>(mode)->orientation = 2;  // as a previous set-up left it
    const_cast<OPPDeviceMode*>(mode)->copies = 3;
    std::string title;
    CloseNextModal(&title, false);
    // Cancel also counts as success. FALSE is left for a printer that cannot be set up.
    EXPECT_TRUE(manager.SetupPrinter("Alpha", nullptr));
    // A title was recorded, so the dialog really opened and was not skipped.
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(manager.GetDevMode("Alpha")->orientation, 2u);
    EXPECT_EQ(manager.GetDevMode("Alpha")->copies, 3u);
    // OK takes the dialog's settings, which started from the stored ones.
    CloseNextModal(nullptr, true);
    EXPECT_TRUE(manager.SetupPrinter("Alpha", nullptr));
    // The block is asked for again, so the check does not depend on it staying at the same
    // address.
    EXPECT_EQ(manager.GetDevMode("Alpha")->orientation, changed.orientation);
    EXPECT_EQ(manager.GetDevMode("Alpha")->copies, changed.copies);
}

TEST_F(Printers, AnUnknownPrinterIsRefusedWithAWarning)
{
    COPPPrinterSetupManager manager;
    // Set up before the call, which reports its failure through a message box.
    MessageBoxes boxes;
    EXPECT_FALSE(manager.SetupPrinter("No such queue", nullptr));
    EXPECT_EQ(boxes.shown, std::vector<std::string>({"Printer Setup Error: Unable to setup printer.  The operating "
                                                     "system returned an error for the specified printer."}));
    EXPECT_EQ(manager.GetDevMode("No such queue"), nullptr);
    // The refused name keeps its entry, only without settings.
    EXPECT_EQ(manager.GetCount(), 1);
}

// Points CUPS at a loopback port where no scheduler listens, then expects exactly one warning and
// an empty list.
TEST(PrinterList, WithoutASchedulerNoPrintersAreDetected)
{
    qm::platform::ui::EnsureApplication();
    qm::test::SavedEnvironment saved({"CUPS_SERVER"});
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(qm::test::FreeLoopbackPort())).c_str(), 1);
    // Called once the new address is set and again after Refresh, so that neither an earlier
    // server nor this dead address is carried over.
    qm::test::CupsQueue::ForgetServer();
    COPPPrinterList list;
    MessageBoxes boxes;
    list.Refresh();
    qm::test::CupsQueue::ForgetServer();
    EXPECT_EQ(boxes.shown,
              std::vector<std::string>({"Printer Detection: WARNING!  No printers were detected on the system!"}));
    EXPECT_EQ(list.GetCount(), 0);
    // With no printers there is no first one to fall back to, so the name is empty.
    EXPECT_STREQ(list.GetPrinterName(3).GetString(), "");
}

}  // namespace
}  // namespace printer_setup_test
