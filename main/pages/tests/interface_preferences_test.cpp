// The interface preferences reach the pages: the list font size and the
// on-screen keyboard's layout, kind and state updates chosen by clicks on
// the "Interface Display Options" page, applied as the start page applies
// the preferences, are what the query page shows; and still are after the
// configuration files are read again at the next start.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>

#include "configuration/interface_look.h"
#include "controls/dialog_styling.h"
#include "controls/program_look.h"
#include "platform/ui/gdi_qt.h"
#include "preferences/page_registry.h"
#include "preferences/pages/pref_page_interface.h"
#include "preferences/pages/pref_page_query_modality_restriction.h"
#include "pages/field_page_modalities.h"
#include "preferences/preferences_dlg.h"
#include "preferences_driving.h"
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

    void InPreferences(const std::function<void(CPreferencesDlg&)>& act) { ChangeInPreferences(act, boxes, texts); }
    static CWnd& Item(CPreferencesDlg& preferences, UINT page, UINT id) { return PreferenceItem(preferences, page, id); }
    // The interface page: the list font, the keyboard's layout and kind, and
    // a click on its state updates box.
    void ChooseInPreferences(int fontChoice, int language, int kind, bool toggleUpdates)
    {
        using P = CPrefPageInterface;
        InPreferences([&](CPreferencesDlg& shown) {
            Choose(Item(shown, 134, P::IDC_FONT_SIZE), fontChoice);
            Choose(Item(shown, 134, P::IDC_KEYBOARD_LANGUAGE), language);
            Choose(Item(shown, 134, P::IDC_KEYBOARD_KIND), kind);
            if (toggleUpdates)
                ClickButton(Item(shown, 134, P::IDC_KEYBOARD_UPDATES));
        });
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

// "Include a 'All Dental Modalities' option" and "Default selection to the
// 'All Dental Modalities' option" ticked on the query modality restriction
// page: the query page's modality list offers the entry and, entered from
// the start page, has it chosen; after the files are read again too.
TEST_F(InterfacePreferences, TheAllDentalModalitiesEntryIsOfferedAndChosenAsTicked)
{
    using R = CPrefPageQuery_ModalityRestriction;
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_queryEntryFields = 0x300;  // the modality page with the demographics
        f.m_queryModalityChoice = 1;
        f.m_queryModalityRestriction = 0;
        f.m_queryModalityRestrictionPage = 0;
        f.m_autoClearImageQuery = 0;
    });
    auto offered = [&] {
        CPageViewQuery& page = ShowAgain();
        FieldListSetModality(&page.GetFieldList(), "PX");
        // Without a code the entry is chosen when the list has it.
        FieldListSetModality(&page.GetFieldList(), nullptr);
        return std::string(FieldListGetModality(&page.GetFieldList()).GetString()) == kAllDentalModalityCodes;
    };
    auto entered = [&] { return std::string(FieldListGetModality(&ShowAgain().GetFieldList()).GetString()); };
    Show();
    EXPECT_FALSE(offered());
    InPreferences([&](CPreferencesDlg& shown) {
        ClickButton(Item(shown, R::IDD, R::IDC_ALL_DENTAL_OPTION));
        ClickButton(Item(shown, R::IDD, R::IDC_ALL_DENTAL_DEFAULT));
    });
    EXPECT_TRUE(offered());
    EXPECT_EQ(entered(), kAllDentalModalityCodes);
    // The next start reads the files again.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_queryModalityRestriction = 0;
        f.m_queryModalityRestrictionPage = 0;
    });
    ASSERT_TRUE(theConfiguration.Load());
    EXPECT_TRUE(offered());
    EXPECT_EQ(entered(), kAllDentalModalityCodes);
}

}  // namespace
