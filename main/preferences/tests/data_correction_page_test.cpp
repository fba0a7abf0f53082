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

namespace data_correction_page_test {
namespace {

using namespace qm::test;
using P = CPrefPageDataCorrection;

// Signs in a different kind of user per case, sets the stored options, opens the preferences
// dialog and clicks the button that starts data correction. The rights are copied out of the
// running correction dialog, which is then closed, and they are compared once the preferences
// dialog is gone too. The users are added once and shared by the cases, so each case signs the
// previous user out before its own login. The preferences dialog is left with Cancel, so whatever
// was kept did not depend on OK.
constexpr UINT kPermissionsCategory = 1055;

TEST_F(AccountPagesTest, CorrectDataOpensTheDialogWithTheRightsTheUnsavedOptionGives)
{
    // Unticked, the option asks for no right, so a user without any data
    // correction right gets every right without a prompt. Ticked, the
    // rights are the signed-in user's bits, the image type right its own
    // "Image Type Changes" bit.
    const uint64_t none[4] = {0, 0, 0, 0};
    ASSERT_TRUE(theUsers.AddUser("dora", "Dora", "Dora#2024", FALSE, FALSE, none));
    // The permissions are four 64-bit words; the bits used here all lie in the first, so the other
    // three stay zero.
    const uint64_t patientAndDates[4] = {KRM_PERM_DATA_CORRECTION | KRM_PERM_DATA_CORRECTION_PATIENT |
                                             KRM_PERM_DATA_CORRECTION_TAKEN_DATES | KRM_PERM_IMAGE_TYPE_CHANGES,
                                         0, 0, 0};
    ASSERT_TRUE(theUsers.AddUser("eve", "Eve", "Eve#20245", FALSE, FALSE, patientAndDates));
    const uint64_t imagesOnly[4] = {
        KRM_PERM_DATA_CORRECTION | KRM_PERM_DATA_CORRECTION_IMAGE_INFO | KRM_PERM_DATA_CORRECTION_IMAGE_OPS, 0, 0, 0};
    ASSERT_TRUE(theUsers.AddUser("fay", "Fay", "Fay#20245", FALSE, FALSE, imagesOnly));
    // The stored member is the option's value before the dialog opens, and keptAtOnce the value
    // expected while it is still open. The rights are listed as patient, information, image
    // operations, taken dates and image type.
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        int32_t stored;
        bool untick;
        int32_t imageTypeNeedsPermission;
        qm::import_export::EditingRights rights;
        int32_t keptAtOnce;
    } cases[] = {
        {"unticked before OK: every right, no prompt", "dora", "Dora#2024", 1, true, 0,
         {TRUE, TRUE, TRUE, TRUE, TRUE}, 0},
        {"ticked: patient and taken dates, image type by its own bit", "eve", "Eve#20245", 1, false, 1,
         {TRUE, FALSE, FALSE, TRUE, TRUE}, 1},
        {"ticked: image information and operations, no image type bit", "fay", "Fay#20245", 1, false, 1,
         {FALSE, TRUE, TRUE, FALSE, FALSE}, 1},
        {"ticked, image type free of its own permission", "fay", "Fay#20245", 1, false, 0,
         {FALSE, TRUE, TRUE, FALSE, TRUE}, 1},
    };
    // The last two cases use the same user and differ only in imageTypeNeedsPermission: with 1 the
    // missing bit denies the image type right, with 0 the right is given without the bit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        theConfiguration.Change([&](CProgramConfigurationFields& fields) {
            fields.m_dataCorrectionNeedsPermission = c.stored;
            fields.m_imageTypeNeedsPermission = c.imageTypeNeedsPermission;
            fields.m_requireLogin = 1;
        });
        theUsers.Logout();
        ASSERT_TRUE(theUsers.Login(c.user, c.password));
        // Declared outside the dialog's function so that the copied rights outlive both dialogs.
        qm::import_export::EditingRights shownRights;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPermissionsCategory);
            if (c.untick)
                Tick(Item(shown, CPrefPageRequiresPermissions::IDD, CPrefPageRequiresPermissions::IDC_OPTIONS),
                     "Data correction*");
            // The click does not return until the correction dialog closes, so the second function
            // has to work inside it while it runs.
            InDialog<CImageDataCorrectionDlg>([&] { ClickButton(Item(shown, P::IDD, P::IDC_CORRECT_DATA)); },
                                              [&](CImageDataCorrectionDlg& correction) {
                                                  shownRights = correction.m_rights;
                                                  CWnd* close = correction.GetDlgItem(IDCANCEL);
                                                  ASSERT_NE(close, nullptr);
                                                  ClickButton(*close);
                                              });
            // Read before Cancel: in the first case the store held 1, and the unticked option must
            // already have made it 0.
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
    // Signs out the last case's user, who would otherwise still be signed in after the test.
    theUsers.Logout();
}

}  // namespace
}  // namespace data_correction_page_test
