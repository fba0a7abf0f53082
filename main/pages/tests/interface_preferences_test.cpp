// The interface preferences reach the pages: the list font size and the
// on-screen keyboard's layout, kind and state updates chosen by clicks on
// the "Interface Display Options" page, applied as the start page applies
// the preferences, are what the query page shows; and still are after the
// configuration files are read again at the next start.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>

#include <cstdlib>

#include "configuration/interface_look.h"
#include "controls/dialog_styling.h"
#include "controls/program_look.h"
#include "platform/ui/gdi_qt.h"
#include "preferences/page_registry.h"
#include "preferences/pages/pref_page_interface.h"
#include "preferences/preferences_dlg.h"
#include "query_page_fixture.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialog_driving.h"

namespace {

using namespace qm::test;

class InterfacePreferences : public QueryPageFixture {
protected:
    void SetUp() override
    {
        QueryPageFixture::SetUp();
        qm::preferences::RegisterPreferencePages();
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            f.m_imageDatabaseFolder = Database().string().c_str();
            f.m_showOnScreenKeyboards = 1;
            f.m_listFontSize = 0;
            f.m_onScreenKeyboardLayout = 0;
            f.m_onScreenKeyboardKind = 0;
            f.m_allowKeyboardStateUpdates = 1;
        });
        PublishInterfaceLook(theConfiguration);
    }
    void TearDown() override
    {
        QueryPageFixture::TearDown();
        PublishInterfaceLook(CProgramConfigurationFields{});
    }

    // The preferences dialog from the start page: the interface page changed
    // by keys and clicks, OK, then applied as the start page does.
    void ChooseInPreferences(int fontChoice, int language, int kind, bool toggleUpdates)
    {
        const CString folder = theConfiguration.m_imageDatabaseFolder;
        const CString supplemental = theConfiguration.m_supplementalDatabaseFolder;
        CPreferencesDlg preferences;
        bool acted = false;
        int waited = 0;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const bool shown = preferences.GetSafeHwnd() && preferences.IsWindowVisible() && !preferences.HasEnded();
            if (!shown && ++waited < 1000)
                return;
            poll.stop();
            acted = shown;
            if (!acted) {
                preferences.EndDialog(IDCANCEL);
                return;
            }
            COCTRLPScrollableOptionsDialog* page = preferences.GetOptionsList().FindPage(134);
            ASSERT_NE(page, nullptr);
            Choose(*page->GetDlgItem(CPrefPageInterface::IDC_FONT_SIZE), fontChoice);
            Choose(*page->GetDlgItem(CPrefPageInterface::IDC_KEYBOARD_LANGUAGE), language);
            Choose(*page->GetDlgItem(CPrefPageInterface::IDC_KEYBOARD_KIND), kind);
            if (toggleUpdates)
                ClickButton(*page->GetDlgItem(CPrefPageInterface::IDC_KEYBOARD_UPDATES));
            ClickButton(preferences.GetOkButton());
            QCoreApplication::processEvents();
            if (!preferences.HasEnded()) {
                std::string shown;
                for (size_t i = 0; i < boxes.size(); ++i)
                    shown += boxes[i] + ": " + texts[i] + "\n";
                ADD_FAILURE() << "the preferences stayed open\n" << shown;
                preferences.EndDialog(IDCANCEL);
            }
        });
        poll.start();
        EXPECT_EQ(preferences.DoModal(), IDOK);
        EXPECT_TRUE(acted);
        theConfiguration.ApplyChanges(folder, supplemental);
    }
    static void Choose(CWnd& combo, int index)
    {
        auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
        ASSERT_NE(box, nullptr);
        box->setFocus();
        const int steps = index - box->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i)
            PressKey(box, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(box->currentIndex(), index);
    }
    // The query page entered again from the start page.
    CPageViewQuery& ShowAgain()
    {
        EXPECT_TRUE(dialog->ShowPage(kPageMain));
        return Show();
    }
};

TEST_F(InterfacePreferences, TheQueryPageFollowsTheFontAndKeyboardChosen)
{
    CPageViewQuery& page = Show();
    COCTRLPOnScreenKeyboard& keyboard = page.GetKeyboardArea().GetKeyboard();
    EXPECT_EQ(keyboard.nationalLayout, 0);
    EXPECT_TRUE(keyboard.blockLayout);
    EXPECT_TRUE(keyboard.liveUpdates);
    CFont* const pageFont = page.GetResults().GetParent()->GetFont();
    EXPECT_EQ(page.GetResults().GetFont(), pageFont);

    // "12", "German", "Standard Keyboard", state updates off.
    ChooseInPreferences(3, 6, 1, true);
    ShowAgain();
    EXPECT_EQ(keyboard.nationalLayout, 6);
    EXPECT_FALSE(keyboard.blockLayout);
    EXPECT_FALSE(keyboard.liveUpdates);
    ASSERT_NE(OCTRLPInterfaceFontOfSize(120), nullptr);
    EXPECT_EQ(page.GetResults().GetFont(), OCTRLPInterfaceFontOfSize(120));
    // On the screen: the tree draws its rows in that font.
    EXPECT_EQ(page.GetResults().GetWidget()->font(), qm::ui::FontOf(*OCTRLPInterfaceFontOfSize(120)));

    // The next start: the controls' look starts afresh, the files are read.
    PublishInterfaceLook(CProgramConfigurationFields{});
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_listFontSize = 0;
        f.m_onScreenKeyboardLayout = 0;
        f.m_onScreenKeyboardKind = 0;
        f.m_allowKeyboardStateUpdates = 1;
    });
    ASSERT_TRUE(theConfiguration.Load());
    EXPECT_EQ(interfaceFontSize, 120);
    ShowAgain();
    EXPECT_EQ(keyboard.nationalLayout, 6);
    EXPECT_FALSE(keyboard.blockLayout);
    EXPECT_FALSE(keyboard.liveUpdates);
    EXPECT_EQ(page.GetResults().GetFont(), OCTRLPInterfaceFontOfSize(120));

    // Back to "Window's Default", the block keyboard and state updates: the
    // list takes the page's font again.
    ChooseInPreferences(0, 0, 0, true);
    ShowAgain();
    EXPECT_EQ(keyboard.nationalLayout, 0);
    EXPECT_TRUE(keyboard.blockLayout);
    EXPECT_TRUE(keyboard.liveUpdates);
    EXPECT_EQ(page.GetResults().GetFont(), pageFont);
}

}  // namespace
