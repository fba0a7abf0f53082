/*
 * Drives the progress model COSPStatus without a window. The fixture attaches a recording display
 * to the global model. Tests then move levels, either directly by index or through
 * COSPStatusIndicator, and check the level's record, the list of display calls, or both. Since the
 * model is one object shared by the tests, the fixture ends its levels before and after each of
 * them and detaches the recorder before it is destroyed.
 */
#include "utility/status_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "utility/status_display_manager.h"
#include "utility_ui/status_indicator.h"

namespace status_model_test {

// Records what the model tells its display.
class RecordingManager : public COSPStatusDisplayManagerBase {
public:
    BOOL ShowLevel(UINT index) override
    {
        calls.push_back("show " + std::to_string(index));
        return TRUE;
    }
    void HideLevel(UINT index) override { calls.push_back("hide " + std::to_string(index)); }
    void UpdateLevel(UINT index, BOOL textChanged) override
    {
        // Two words keep a caption change apart from a mere move of the bar: level 0 gives "text
        // 0" or "position 0".
        calls.push_back((textChanged ? "text " : "position ") + std::to_string(index));
    }
    void HideAll() override { calls.push_back("hide all"); }
    void DestroyAll() override { calls.push_back("destroy all"); }

    std::vector<std::string> calls;
};

class StatusModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        status.SetEnabled(TRUE);
        // Levels left open earlier would shift the numbering; several tests rely on their first
        // BeginLevel getting level 0.
        for (UINT level = 0; level < OSP_STATUS_LEVEL_COUNT; ++level)
            status.EndLevel(level);
        status.SetDisplayManager(&manager);
        manager.calls.clear();
    }
    void TearDown() override
    {
        for (UINT level = 0; level < OSP_STATUS_LEVEL_COUNT; ++level)
            status.EndLevel(level);
        // The recorder dies with the fixture while the model lives on, so the model must let go of
        // it here. Enabling again undoes the test that switches the model off.
        status.SetDisplayManager(nullptr);
        status.SetEnabled(TRUE);
    }
    size_t Redraws() const { return manager.calls.size(); }

    COSPStatus& status = COSPStatus::Global();
    RecordingManager manager;
};

TEST_F(StatusModel, BeginLevelSetsUpTheLevel)
{
    const UINT level = status.BeginLevel("Loading", 10.0, 77);
    ASSERT_EQ(level, 0u);
    const tagOSPStatusLevel* record = status.GetLevel(level);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->inUse);
    EXPECT_EQ(record->barColor, 0xFF0000u);
    EXPECT_EQ(record->backgroundColor, 0xFFFFFFu);
    EXPECT_STREQ(record->caption, "Loading");
    EXPECT_EQ(record->total, 10.0);
    EXPECT_EQ(record->ownerValue, 77u);
    // Opening a level makes exactly one display call, a text update. No "show 0" comes first, so a
    // display has to bring up the level from UpdateLevel.
    EXPECT_EQ(manager.calls, std::vector<std::string>{"text 0"});
    EXPECT_EQ(status.GetLevel(6), nullptr);
}

TEST_F(StatusModel, RedrawsOnlyByTheMinimumStep)
{
    const UINT level = status.BeginLevel("Step", 1.0, 0);
    manager.calls.clear();
    struct Step {
        double position;
        bool redraw;
        double fraction;
    };
    // A move counts from the last fraction shown, not from the last position asked for: 0.004 and
    // 0.009 are dropped, 0.01 is drawn, 0.015 is only 0.005 further and is dropped. The second 0.0
    // still redraws because the fraction before it was 0.02; the third does not. At the full total
    // even a repeat redraws, and 2.5 is cut to 1.0.
    const Step steps[] = {{0.004, false, 0.0}, {0.009, false, 0.0}, {0.01, true, 0.01}, {0.015, false, 0.01},
                          {0.02, true, 0.02},  {0.0, true, 0.0},     {0.0, true, 0.0},   {0.0, false, 0.0},
                          {1.0, true, 1.0},
                          {1.0, true, 1.0},    {2.5, true, 1.0}};
    // A fall to 0 redraws while the fraction shown before the last redraw was not 0.
    for (const Step& step : steps) {
        const size_t before = Redraws();
        status.SetPosition(level, step.position);
        EXPECT_EQ(Redraws() > before, step.redraw) << step.position;
        EXPECT_DOUBLE_EQ(status.GetLevel(level)->fraction, step.fraction) << step.position;
    }
}

TEST_F(StatusModel, PositionsAreFractionsOfTheTotal)
{
    const UINT level = status.BeginLevel("Items", 200.0, 0);
    status.SetPosition(level, 50.0);
    EXPECT_DOUBLE_EQ(status.GetLevel(level)->fraction, 0.25);
    // 300 of 200 would be 1.5 and is held at 1.0; earlierFraction keeps the 0.25 shown before.
    status.SetPosition(level, 300.0);
    EXPECT_DOUBLE_EQ(status.GetLevel(level)->fraction, 1.0);
    EXPECT_DOUBLE_EQ(status.GetLevel(level)->earlierFraction, 0.25);
}

TEST_F(StatusModel, SevenNestedIndicatorsShareSixLevels)
{
    std::vector<std::unique_ptr<COSPStatusIndicator>> indicators;
    for (UINT i = 0; i < 7; ++i)
        indicators.push_back(std::make_unique<COSPStatusIndicator>("nested"));
    for (UINT i = 0; i < 6; ++i)
        EXPECT_EQ(indicators[i]->GetLevel(), i);
    EXPECT_EQ(indicators[6]->GetLevel(), OSP_STATUS_NO_LEVEL);
    // The seventh does nothing, and no display call names a level 6.
    manager.calls.clear();
    indicators[6]->SetPosition(0.5);
    indicators[6]->SetCaption("ignored");
    EXPECT_TRUE(manager.calls.empty());

    // Levels 0, 1 and 3 to 5 are still taken, so the next indicator has to get the freed level 2.
    indicators[2].reset();
    EXPECT_EQ(manager.calls.back(), "hide 2");
    COSPStatusIndicator again("again");
    EXPECT_EQ(again.GetLevel(), 2u);
}

TEST_F(StatusModel, EndedIndicatorDoesNotCloseALaterLevel)
{
    auto first = std::make_unique<COSPStatusIndicator>("first");
    ASSERT_EQ(first->GetLevel(), 0u);
    first->End();
    COSPStatusIndicator second("second");
    ASSERT_EQ(second.GetLevel(), 0u);
    // The destructor runs after End() has given up level 0, which by now belongs to the second
    // indicator. Ending it again by number would close a stranger's level.
    first.reset();
    EXPECT_TRUE(status.GetLevel(0)->inUse);
}

TEST_F(StatusModel, IndicatorOperationsReachTheModel)
{
    COSPStatusIndicator indicator("Start", 5);
    const UINT level = indicator.GetLevel();
    EXPECT_EQ(status.GetLevel(level)->ownerValue, 5u);
    // The setters answer the value they replace, so a caller can restore it later.
    EXPECT_EQ(std::string(indicator.SetCaptionFormat("%d of %d", 3, 7)), "Start");
    EXPECT_STREQ(status.GetLevel(level)->caption, "3 of 7");
    EXPECT_EQ(indicator.SetBarColor(0x00FF00), 0xFF0000u);
    EXPECT_EQ(indicator.SetBackgroundColor(0x123456), 0xFFFFFFu);
    EXPECT_EQ(status.GetLevel(level)->barColor, 0x00FF00u);

    // 3000000000 is above the largest 32-bit int, 2147483647. The total stays positive only if
    // unsigned arguments are not passed through int; the -4 below checks that signed ones keep
    // their sign.
    indicator.Restart("Counting", 3000000000u);
    EXPECT_EQ(status.GetLevel(level)->total, 3000000000.0);
    indicator.SetPosition(2999999999u);
    EXPECT_GT(status.GetLevel(level)->fraction, 0.99);
    indicator.Restart("Signed", -4);
    EXPECT_EQ(status.GetLevel(level)->total, -4.0);
    indicator.Reset();
    EXPECT_STREQ(status.GetLevel(level)->caption, "");
    EXPECT_EQ(status.GetLevel(level)->total, 1.0);
    indicator.SetPosition(0.5f);
    EXPECT_DOUBLE_EQ(status.GetLevel(level)->fraction, 0.5);
    indicator.SetPosition(1);
    EXPECT_DOUBLE_EQ(status.GetLevel(level)->fraction, 1.0);
}

TEST_F(StatusModel, LongCaptionsAreCutTo255Bytes)
{
    const std::string longCaption(300, 'x');
    const UINT level = status.BeginLevel(longCaption.c_str(), 1.0, 0);
    EXPECT_EQ(std::string(status.GetLevel(level)->caption), std::string(255, 'x'));
    // Never in the middle of a character.
    std::string umlauts;
    // 200 characters of two bytes each. Byte 255 would be the first half of the 128th character,
    // so the cut falls back to 127 whole ones, 254 bytes.
    for (int i = 0; i < 200; ++i)
        umlauts += "\xC3\xA4";
    status.SetCaption(level, umlauts.c_str());
    EXPECT_EQ(std::string(status.GetLevel(level)->caption), umlauts.substr(0, 254));
}

TEST_F(StatusModel, DisabledModelDoesNothingButEnds)
{
    const UINT level = status.BeginLevel("open", 1.0, 0);
    status.SetEnabled(FALSE);
    manager.calls.clear();
    EXPECT_EQ(status.BeginLevel("x", 1.0, 0), OSP_STATUS_NO_LEVEL);
    status.SetPosition(level, 0.5);
    EXPECT_EQ(status.SetCaption(level, "y"), CString());
    EXPECT_EQ(status.SetBarColor(level, 1), 0u);
    EXPECT_DOUBLE_EQ(status.GetLevel(level)->fraction, 0.0);
    EXPECT_TRUE(manager.calls.empty());
    // Ending must work while disabled, or a level opened before the switch would stay on the
    // display for good.
    status.EndLevel(level);
    EXPECT_EQ(manager.calls, std::vector<std::string>{"hide 0"});
}

TEST_F(StatusModel, PositionCallbacksMoveTheirOwnLevel)
{
    const UINT outer = status.BeginLevel("outer", 1.0, 0);
    const UINT inner = status.BeginLevel("inner", 4.0, 0);
    ASSERT_EQ(inner, outer + 1);
    // A callback takes only a position, so the level is fixed by which function is handed out. 2.0
    // of the inner total 4.0 gives 0.5, and the outer level stays at 0.
    EXPECT_EQ(COSPStatus::GetPositionCallback(inner)(2.0), 0);
    EXPECT_DOUBLE_EQ(status.GetLevel(inner)->fraction, 0.5);
    EXPECT_DOUBLE_EQ(status.GetLevel(outer)->fraction, 0.0);
    EXPECT_NE(COSPStatus::GetPositionCallback(0), COSPStatus::GetPositionCallback(1));
    // Indexes past the last level share one function that can be called without effect, so callers
    // get no null pointer.
    EXPECT_EQ(COSPStatus::GetPositionCallback(6)(0.7), 0);
    EXPECT_EQ(COSPStatus::GetPositionCallback(6), COSPStatus::GetPositionCallback(99));
}

TEST_F(StatusModel, ReplacingTheManagerDestroysTheOldDisplay)
{
    RecordingManager other;
    EXPECT_EQ(status.SetDisplayManager(&other), &manager);
    EXPECT_EQ(manager.calls, std::vector<std::string>{"destroy all"});
    // The local recorder is destroyed before TearDown runs, so the model must be given the
    // fixture's one again first.
    EXPECT_EQ(status.SetDisplayManager(&manager), &other);
}

TEST(StatusDisplayManagerBase, SetUserDataReturnsThePreviousValue)
{
    RecordingManager manager;
    EXPECT_EQ(manager.SetUserData(42), 0u);
    EXPECT_EQ(manager.SetUserData(7), 42u);
}

}  // namespace status_model_test
