// The data correction page opens the real data correction dialog with the
// rights the permission options' unsaved tick gives the signed-in user; the
// tick is kept at once.
#include <gtest/gtest.h>

#include "accounts_fixture.h"
#include "databases/permissions.h"
#include "import_export/image_data_correction_dlg.h"
#include "preferences/pages/pref_page_data_correction.h"
#include "preferences/pages/pref_page_requires_permissions.h"
#include "testsupport/modal_dialog_driving.h"

namespace {

using namespace qm::test;
using P = CPrefPageDataCorrection;

constexpr UINT kPermissionsCategory = 1055;

TEST_F(AccountPagesTest, CorrectDataOpensTheDialogWithTheRightsTheUnsavedOptionGives)
{
    // A signed-in user without any data correction right: unticked, the
    // option asks for none, so every right is granted without a prompt.
    const uint64_t permissions[4] = {0, 0, 0, 0};
    ASSERT_TRUE(theUsers.AddUser("dora", "Dora", "Dora#2024", FALSE, FALSE, permissions));
    ASSERT_TRUE(theUsers.Login("dora", "Dora#2024"));
    struct Case {
        const char* name;
        int32_t stored;
        bool untick;
        qm::import_export::EditingRights rights;
        int32_t keptAtOnce;
    } cases[] = {
        {"unticked before OK: every right, no prompt", 1, true, {TRUE, TRUE, TRUE, TRUE, TRUE}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        theConfiguration.Change([&](CProgramConfigurationFields& fields) {
            fields.m_dataCorrectionNeedsPermission = c.stored;
            fields.m_imageTypeNeedsPermission = 0;
        });
        qm::import_export::EditingRights shownRights;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPermissionsCategory);
            if (c.untick)
                Tick(Item(shown, CPrefPageRequiresPermissions::IDD, CPrefPageRequiresPermissions::IDC_OPTIONS),
                     "Data correction*");
            InDialog<CImageDataCorrectionDlg>([&] { ClickButton(Item(shown, P::IDD, P::IDC_CORRECT_DATA)); },
                                              [&](CImageDataCorrectionDlg& correction) {
                                                  shownRights = correction.m_rights;
                                                  CWnd* close = correction.GetDlgItem(IDCANCEL);
                                                  ASSERT_NE(close, nullptr);
                                                  ClickButton(*close);
                                              });
            EXPECT_EQ(theConfiguration.m_dataCorrectionNeedsPermission, c.keptAtOnce);
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
        EXPECT_EQ(shownRights.patient, c.rights.patient);
        EXPECT_EQ(shownRights.information, c.rights.information);
        EXPECT_EQ(shownRights.imageOperations, c.rights.imageOperations);
        EXPECT_EQ(shownRights.takenDates, c.rights.takenDates);
        EXPECT_EQ(shownRights.imageType, c.rights.imageType);
    }
    theUsers.Logout();
}

}  // namespace
