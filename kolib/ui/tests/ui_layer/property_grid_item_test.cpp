// Vu::PropertyGridItem over a real property grid filled from a property set:
// each accessor reads its one field, references are balanced, and a grid
// that is gone answers the empty values.
#include <gtest/gtest.h>

#include <string>

#include "Ko/Property.h"
#include "Ko/PropertyGrid.h"
#include "Ko/PropertySet.h"
#include "graphics_window_classes.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "property_grid_item.h"

namespace property_grid_item_test {

std::string Of(const Ko::String& text)
{
    const KoString* s = text.Get();
    return s && s->data ? std::string(s->data, s->length) : std::string();
}

TEST(PropertyGridItem, ReadsTheRowsFieldsOneByOne)
{
    qm::platform::ui::EnsureApplication();
    ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));

    Ko::PropertySet set;
    Ko::Property group = set.AddProperty("Transfer", Ko::VariantTypeProps);
    Ko::PropertySet inner;
    Ko::Property timeout = inner.AddProperty("Timeout", Ko::VariantTypeInt32);
    Ko::Variant innerValue;
    Ko_InitVariantFromProps(&innerValue, inner.Get());
    ASSERT_TRUE(group.SetValue(innerValue));
    const HWND grid = CreateWindowEx(0, "KoPropUIWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host.GetSafeHwnd(),
                                     nullptr, nullptr, set.Get());
    ASSERT_NE(grid, nullptr);

    const auto top = static_cast<Ko::PropertyGridRow>(SendMessage(grid, Ko::PGM_GETCHILD, 0, 0));
    ASSERT_NE(top, 0);
    const auto child = static_cast<Ko::PropertyGridRow>(SendMessage(grid, Ko::PGM_GETCHILD, top, 0));
    ASSERT_NE(child, 0);
    Ko::PGITEM set_data{};
    set_data.version = 1;
    set_data.mask = Ko::PGIF_DATA;
    set_data.data = 0x5EED;
    ASSERT_EQ(SendMessage(grid, Ko::PGM_SETITEM, child, reinterpret_cast<LPARAM>(&set_data)), 1);

    const Vu::PropertyGridItem item(grid, child);
    EXPECT_EQ(Of(item.GetName()), "Timeout");
    EXPECT_EQ(item.GetData(), 0x5EED);
    EXPECT_NE(item.GetState() & Ko::PGIS_ENABLED, 0u);
    const Vu::PropertyGridItem parent = item.GetParent();
    EXPECT_EQ(parent.grid, grid);
    EXPECT_EQ(parent.row, top);
    EXPECT_EQ(Of(parent.GetName()), "Transfer");
    EXPECT_EQ(parent.GetParent().row, 0);  // the top level

    // The property handed out holds one reference of its own (the set, this
    // test and the grid's row hold the others).
    const auto count = [&] {
        timeout->AddRef();
        return timeout->Release();
    };
    const ULONG before = count();
    {
        Ko::Property property = item.GetProperty();
        ASSERT_EQ(property.Get(), timeout.Get());
        EXPECT_EQ(count(), before + 1);
    }
    EXPECT_EQ(count(), before);

    // A row that does not exist, or a grid that is gone: the empty answers.
    const Vu::PropertyGridItem missing(grid, 0x7FFFFFFF);
    EXPECT_EQ(missing.GetName().Get(), nullptr);
    EXPECT_EQ(missing.GetData(), 0);
    EXPECT_EQ(missing.GetProperty().Get(), nullptr);
    host.DestroyWindow();
    EXPECT_EQ(Of(item.GetName()), "");
    EXPECT_EQ(item.GetData(), 0);
    EXPECT_EQ(item.GetState(), 0u);
    EXPECT_EQ(item.GetParent().row, 0);
    EXPECT_EQ(Vu::PropertyGridItem().GetName().Get(), nullptr);
}

}  // namespace property_grid_item_test
