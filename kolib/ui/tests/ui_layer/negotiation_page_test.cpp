// The "Extended Negotiation" page over a real property grid: group rows get
// check boxes, groups the entry holds come up checked, clicks on the check
// boxes decide what leaving the page writes into the entry.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Ko/PropertyGrid.h"
#include "Ko/PropertySet.h"
#include "graphics_window_classes.h"
#include "negotiation_options.h"
#include "negotiation_page.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace negotiation_page_test {

using Ko::PropertyGridRow;

class Host : public CWnd {
public:
    HWND grid = nullptr;
    std::vector<Ko::NMPROPGRID> notes;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        *result = 0;
        const auto& note = *reinterpret_cast<const Ko::NMPROPGRID*>(lParam);
        if (note.hdr.code == Ko::NM_CUSTOMDRAW_CODE)
            return TRUE;
        notes.push_back(note);
        // As the editor does while the page is shown.
        if (note.hdr.code == Ko::PGN_CHANGED)
            Vu::Dialogs::MarkOptionGroup(grid, note.row);
        return TRUE;
    }
};

Ko::Variant Int32(int32_t value)
{
    Ko::Variant v;
    Ko_InitVariantFromInt32(&v, value);
    return v;
}

std::vector<std::string> Names(const Ko::PropertySet& set)
{
    std::vector<std::string> names;
    for (UINT i = 0; i < set.GetCount(); ++i)
        names.push_back(set.GetAt(i).GetName());
    return names;
}

class NegotiationPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
        ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 320), nullptr, 0));
        LOGFONT description{};
        description.lfHeight = -12;
        std::strcpy(description.lfFaceName, "DejaVu Sans");
        ASSERT_TRUE(font.CreateFontIndirect(&description));
        host.SetFont(&font, FALSE);
        grid = CreateWindowEx(0, "KoPropUIWnd", "", WS_CHILD | WS_VISIBLE | Ko::PGS_EDITABLE, 0, 0, 400, 300,
                              host.GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{1001}), nullptr, nullptr);
        ASSERT_NE(grid, nullptr);
        host.grid = grid;
    }
    void TearDown() override
    {
        if (grid)
            DestroyWindow(grid);
        host.DestroyWindow();
    }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const { return SendMessage(grid, message, wParam, lParam); }
    PropertyGridRow Top(int index) const { return Send(Ko::PGM_GETCHILD, 0, index); }
    PropertyGridRow Child(PropertyGridRow row, int index) const { return Send(Ko::PGM_GETCHILD, row, index); }
    bool Checked(PropertyGridRow row) const
    {
        Ko::PGITEM item{};
        item.version = 1;
        item.mask = Ko::PGIF_STATE;
        item.stateMask = Ko::PGIS_CHECKED;
        Send(Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return (item.state & Ko::PGIS_CHECKED) != 0;
    }
    // The band height, found by clicking down the rows until the second one answers.
    int RowHeight()
    {
        const PropertyGridRow second = Child(Top(0), 0);
        for (int y = 1; y < 60; ++y) {
            host.notes.clear();
            qm::test::Click(*CWnd::FromHandle(grid), CPoint(200, y));
            if (!host.notes.empty() && host.notes.back().row == second)
                return y;
        }
        return 0;
    }
    // The check box of the top-level row shown in band `band`.
    void ClickCheckBox(int height, int band)
    {
        host.notes.clear();
        qm::test::Click(*CWnd::FromHandle(grid), CPoint(height + height / 2, band * height + height / 2));
    }

    Host host;
    CFont font;
    HWND grid = nullptr;
};

TEST_F(NegotiationPageTest, ChecksDecideWhatLeavingThePageStores)
{
    // A storage entry that holds only a signature level.
    const Ko::PropertySet entry;
    entry.SetValue("Transfer", Ko::Variant("1.2.840.10008.1.2.1"));
    const Ko::PropertySet held;
    held.SetValue("Signature", Int32(2));
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, held.Get());
    entry.AddProperty("ExtNeg", Ko::VariantTypeProps).SetValue(value);

    const Ko::PropertySet options = Vu::Dialogs::BuildOptionSet(entry, 0x10102);
    Vu::Dialogs::ShowOptionsPage(grid, options, entry);
    ASSERT_EQ(Send(Ko::PGM_GETCHILDCOUNT, 0, 0), 2);
    const PropertyGridRow roles = Top(0);
    const PropertyGridRow negotiation = Top(1);
    EXPECT_FALSE(Checked(roles));       // the entry has no role selection
    EXPECT_TRUE(Checked(negotiation));  // it has a signature level
    ASSERT_EQ(Send(Ko::PGM_GETCHILDCOUNT, negotiation, 0), 3);
    Send(WM_PAINT, 0, 0);

    const int height = RowHeight();
    ASSERT_GT(height, 10);
    // Role Selection in band 0: a click checks it; its own change marks nothing above.
    ClickCheckBox(height, 0);
    EXPECT_TRUE(Checked(roles));
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back().hdr.code, Ko::PGN_CHANGED);
    // Extended Negotiation in band 3 (after "SCU Support" and "SCP Support"): unchecked by a click.
    ClickCheckBox(height, 3);
    EXPECT_FALSE(Checked(negotiation));
    // A change of "Support Level" checks its group again.
    const PropertyGridRow support = Child(negotiation, 0);
    Vu::Dialogs::MarkOptionGroup(grid, support);
    EXPECT_TRUE(Checked(negotiation));

    Vu::Dialogs::StoreOptionsPage(grid, entry);
    EXPECT_EQ(Names(entry), (std::vector<std::string>{"Transfer", "RoleSelect", "ExtNeg"}));
    const Ko::PropertySet roleValues = entry.GetValue("RoleSelect").GetPropertySet();
    bool scu = false, scp = true;
    EXPECT_TRUE(roleValues.GetValue("Scu").TryGetBool(scu));
    EXPECT_TRUE(roleValues.GetValue("Scp").TryGetBool(scp));
    EXPECT_TRUE(scu);
    EXPECT_FALSE(scp);
    const Ko::PropertySet stored = entry.GetValue("ExtNeg").GetPropertySet();
    EXPECT_EQ(Names(stored), (std::vector<std::string>{"Support", "Signature", "Coerce"}));
    int32_t support_ = -1, signature = -1, coerce = -1;
    EXPECT_TRUE(stored.GetValue("Support").TryGetInt32(support_));
    EXPECT_TRUE(stored.GetValue("Signature").TryGetInt32(signature));
    EXPECT_TRUE(stored.GetValue("Coerce").TryGetInt32(coerce));
    EXPECT_EQ(support_, 3);
    EXPECT_EQ(signature, 2);
    EXPECT_EQ(coerce, 2);

    // Shown again: both groups come up checked; unchecking one and leaving removes it.
    const Ko::PropertySet again = Vu::Dialogs::BuildOptionSet(entry, 0x10102);
    Vu::Dialogs::ShowOptionsPage(grid, again, entry);
    EXPECT_TRUE(Checked(Top(0)));
    EXPECT_TRUE(Checked(Top(1)));
    Send(WM_PAINT, 0, 0);
    ClickCheckBox(height, 3);
    EXPECT_FALSE(Checked(Top(1)));
    Vu::Dialogs::StoreOptionsPage(grid, entry);
    EXPECT_EQ(Names(entry), (std::vector<std::string>{"Transfer", "RoleSelect"}));
}

// The page as a user sees it, for the documentation (QM_UI_DOC_DIR).
TEST_F(NegotiationPageTest, Screenshot)
{
    qm::test::TempFolder temp("ko-negotiation-shot");
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    const std::string folder = docs && *docs ? std::string(docs) : temp.path().string();
    const Ko::PropertySet entry;
    const Ko::PropertySet held;
    held.SetValue("Support", Int32(1));
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, held.Get());
    entry.AddProperty("ExtNeg", Ko::VariantTypeProps).SetValue(value);
    const Ko::PropertySet options = Vu::Dialogs::BuildOptionSet(entry, 0x10102);
    Vu::Dialogs::ShowOptionsPage(grid, options, entry);
    Send(WM_PAINT, 0, 0);
    const std::string path = folder + "/kolib-extended-negotiation-page.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(grid), path));
    EXPECT_TRUE(std::filesystem::file_size(path) > 500);
}

TEST_F(NegotiationPageTest, AQueryGroupWithoutValuesComesUpUnchecked)
{
    const Ko::PropertySet entry;
    const Ko::PropertySet options = Vu::Dialogs::BuildOptionSet(entry, 0x1202);
    Vu::Dialogs::ShowOptionsPage(grid, options, entry);
    ASSERT_EQ(Send(Ko::PGM_GETCHILDCOUNT, 0, 0), 2);
    EXPECT_EQ(Send(Ko::PGM_GETCHILDCOUNT, Top(1), 0), 5);
    Send(WM_PAINT, 0, 0);
    const int height = RowHeight();
    ASSERT_GT(height, 10);
    ClickCheckBox(height, 3);  // "Extended Negotiation" below the two role rows
    ASSERT_TRUE(Checked(Top(1)));
    Vu::Dialogs::StoreOptionsPage(grid, entry);
    // Stored with options that have no value: shown again, nothing is checked.
    EXPECT_EQ(Names(entry), std::vector<std::string>{"ExtNeg"});
    EXPECT_EQ(entry.GetValue("ExtNeg").GetPropertySet().GetCount(), 5u);
    const Ko::PropertySet again = Vu::Dialogs::BuildOptionSet(entry, 0x1202);
    Vu::Dialogs::ShowOptionsPage(grid, again, entry);
    EXPECT_FALSE(Checked(Top(1)));
    Vu::Dialogs::StoreOptionsPage(grid, entry);
    EXPECT_TRUE(Names(entry).empty());
}

}  // namespace negotiation_page_test
