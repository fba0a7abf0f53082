// The real-time filter buttons over real test plug-ins and the standard
// enhancements: which ids exist, their captions after the selected key and
// the permissions, and the key behind each id.
#include <gtest/gtest.h>

#include "capture/auto_enhancements.h"
#include "capture/real_time_filter_buttons.h"
#include "controls/graphic_button_list.h"
#include "enhancement_host_support.h"

namespace {

using qm::test::PluginRoot;

// Builds the real-time filter buttons into one list control and checks them by scanning it for
// ids. Plug-ins are first installed under the test's own root, then LoadExtensions fills the
// global manager from there, and the buttons are built after that, since their ids and keys come
// from positions in the manager. Captions also depend on theConfiguration, so after a setting
// changes the buttons must be updated or built again before a caption is read. The manager, the
// enhancement list and theConfiguration are shared globals, while the root and the list control
// are new for each test.
class FilterButtons : public ::testing::Test {
protected:
    bool Has(UINT id) const
    {
        for (int i = 0; i < m_list.GetCount(); ++i)
            if (m_list.GetIdAt(i) == id)
                return true;
        return false;
    }
    CString Caption(UINT id) const
    {
        for (const auto& entry : m_list.entries)
            if (entry->id == id)
                return entry->caption;
        // A caption no button is expected to have, so a missing button fails the comparison
        // instead of passing as an empty text.
        return "<none>";
    }
    // A missing button and one without a background both give false, so a false answer means
    // something only where the button is known to exist.
    bool HasBackground(UINT id) const
    {
        for (const auto& entry : m_list.entries)
            if (entry->id == id)
                return entry->background != nullptr;
        return false;
    }

    PluginRoot m_root;
    COCTRLPGraphicButtonListCtrl m_list;
};

TEST_F(FilterButtons, FortyFiveInstalledGiveFortyButtons)
{
    for (int i = 0; i < 45; ++i) {
        // The names run from P00 to P44, one folder name for each copy of the same plug-in.
        char name[16];
        std::snprintf(name, sizeof name, "P%02d", i);
        m_root.Install("TestInverter", name);
    }
    GetIADLLManager().LoadExtensions();
    // The limit is tested only if more than forty plug-ins were really found, and the lookups by
    // index below need at least three.
    ASSERT_EQ(GetIADLLManager().GetCount(), 45);
    BuildRealTimeFilterButtons(&m_list);
    for (UINT id : {329u, 330u, 339u, 125u, 164u})
        EXPECT_TRUE(Has(id)) << id;
    // Plug-in ids start at 125, so the fortieth is 125 + 39 = 164 and the next one would have been
    // 165.
    EXPECT_FALSE(Has(165));
    int filterButtons = 0;
    // The range covers eighty ids, twice the limit, so buttons spilling past 164 would raise the
    // count too.
    for (UINT id = 125; id <= 204; ++id)
        filterButtons += Has(id);
    EXPECT_EQ(filterButtons, 40);

    // The captions follow the key and both permissions.
    const uint64_t third = GetIADLLManager().GetAt(2)->GetGUID();
    // The key is found by offset: 127 - 125 = 2, the third plug-in in the manager's order.
    EXPECT_EQ(GetFilterKeyForButton(127), third);
    // The rules button has no plug-in behind it; its key has all bits set, which is -1 in the
    // signed setting.
    EXPECT_EQ(GetFilterKeyForButton(339), ~0ull);
    // An id with no filter behind it gives 0, so 0 means no key.
    EXPECT_EQ(GetFilterKeyForButton(400), 0u);
    // Keys are unsigned and the setting is signed; the cast keeps the bits, so the two still
    // compare equal.
    theConfiguration.m_defaultRealTimeFilterId = static_cast<int64_t>(third);
    theConfiguration.m_realTimeFiltersOnColor = 1;
    UpdateRealTimeFilterButtons(&m_list);
    const CString name = GetIADLLManager().GetAt(2)->GetName();
    EXPECT_STREQ(Caption(127), "ON - " + name);
    EXPECT_TRUE(HasBackground(127));
    EXPECT_STREQ(Caption(126), "OFF - " + GetIADLLManager().GetAt(1)->GetName());
    EXPECT_FALSE(HasBackground(126));
    EXPECT_STREQ(Caption(329), "ON - Allow Real Time Filters On Color Images");
    EXPECT_STREQ(Caption(330), "OFF - Allow Real Time Filters On Large Images");
    EXPECT_STREQ(Caption(339), "OFF - Real-Time Filter Rules");

    // As an unsigned key, -1 equals the one returned for button 339, so the selection moves from
    // the plug-in to the rules.
    theConfiguration.m_defaultRealTimeFilterId = -1;
    theConfiguration.m_realTimeFiltersOnColor = 0;
    theConfiguration.m_realTimeFiltersOnLarge = 1;
    UpdateRealTimeFilterButtons(&m_list);
    EXPECT_STREQ(Caption(339), "ON - Real-Time Filter Rules");
    EXPECT_STREQ(Caption(329), "OFF - Allow Real Time Filters On Color Images");
    EXPECT_STREQ(Caption(330), "ON - Allow Real Time Filters On Large Images");
    EXPECT_STREQ(Caption(127), "OFF - " + name);

    // Building again replaces the buttons rather than adding more.
    const int count = m_list.GetCount();
    BuildRealTimeFilterButtons(&m_list);
    EXPECT_EQ(m_list.GetCount(), count);
}

TEST_F(FilterButtons, NoPluginGivesOnlyTheEnhancementsWhenAsked)
{
    GetIADLLManager().LoadExtensions();
    GetAutoEnhancements().AddDefaults();
    BuildRealTimeFilterButtons(&m_list);
    // Loaded enhancements alone bring no button, not even the permission ones, before the setting
    // below is switched on.
    EXPECT_EQ(m_list.GetCount(), 0);

    theConfiguration.m_autoEnhancementsInFilterMenu = 1;
    const uint64_t key = GetAutoEnhancements().GetAt(1)->m_identifier;
    theConfiguration.m_defaultRealTimeFilterId = static_cast<int64_t>(key);
    // No update call follows, yet the captions below show the new key as ON: building sets the
    // captions as well.
    BuildRealTimeFilterButtons(&m_list);
    for (UINT id : {329u, 330u, 339u, 125u})
        EXPECT_FALSE(Has(id)) << id;
    // Enhancement ids begin at 165 even when no plug-in uses the ids before it; seven standard
    // entries end at 171, and entry 1 is 166.
    for (UINT id = 165; id < 172; ++id)
        EXPECT_TRUE(Has(id)) << id;
    EXPECT_FALSE(Has(172));
    EXPECT_EQ(GetFilterKeyForButton(166), key);
    EXPECT_EQ(GetFilterKeyForButton(172), 0u);
    EXPECT_STREQ(Caption(166), "ON - Standard Adaptive Normalize (1%)");
    EXPECT_STREQ(Caption(165), "OFF - Standard Equalize");
}

TEST_F(FilterButtons, OptionsButtonsOnlyForPluginsWithOptions)
{
    m_root.Install("TestInverter", "A");
    m_root.Install("TestPlainOnly", "B");
    m_root.Install("TestInverter", "C");
    GetIADLLManager().LoadExtensions();
    // The scan's order is the file system's; find where each landed.
    int withOptions[2] = {-1, -1}, without = -1, found = 0;
    for (int i = 0; i < 3; ++i) {
        CIADLLEntry* entry = GetIADLLManager().GetAt(i);
        entry->Mount();
        // The array has room for two indexes, which matches the two TestInverter copies among the
        // three plug-ins.
        if (entry->HasExport(CIADLLEntry::kOptions))
            withOptions[found++] = i;
        else
            without = i;
    }
    // Stops here if an index is still -1, since the ids and lookups below are computed from them.
    ASSERT_EQ(found, 2);
    GetIADLLManager().AddOptionsButtons(&m_list, 0, 0);
    EXPECT_TRUE(Has(340));
    // The offset is the plug-in's index in the manager, not its rank among those with options.
    // With the plain one at index 1, the ids are 32929 and 32931, and 32930 stays unused.
    EXPECT_TRUE(Has(32929 + withOptions[0]));
    EXPECT_TRUE(Has(32929 + withOptions[1]));
    EXPECT_FALSE(Has(32929 + without));
    const uint64_t key = GetIADLLManager().GetAt(withOptions[1])->GetGUID();
    EXPECT_EQ(GetIADLLManager().ShowOptionsForButton(32929 + withOptions[1]), key);
    // Index 3 is one past the last plug-in and 125 lies below the options range; both give 0
    // rather than a key.
    EXPECT_EQ(GetIADLLManager().ShowOptionsForButton(32929 + 3), 0u);
    EXPECT_EQ(GetIADLLManager().ShowOptionsForButton(125), 0u);
}

}  // namespace
