// Capture scripts and their steps in memory: validation against the files
// of the program folder, descriptions, moves, copies and lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/capture_scripts.h"
#include "capture_test_support.h"
#include "script_test_support.h"

namespace script_model_test {
namespace {

using qm::capture::CCaptureScript;
using qm::capture::CCaptureScriptEntry;
using qm::capture::CCaptureScripts;
using qm::test::MakeScript;

// Joins the modalities without a separator, so steps IO and PX give "IOPX". One text then shows
// both the order and the number of steps.
std::string Modalities(const CCaptureScript& script)
{
    std::string text;
    for (int i = 0; i < script.GetStepCount(); ++i)
        text += script.GetStep(i)->m_modality.GetString();
    return text;
}

TEST(CaptureScriptSteps, ValidationNamesTheMissingFile)
{
    qm::test::CaptureRoot root;
    // The content is a single letter, yet steps naming these files count as valid: validation here
    // doesn't depend on a real progression or library inside.
    root.WriteFile("FMX_18.Progression", "x");
    root.WriteFile("Sensor.IXDLL", "x");
    const struct {
        CCaptureScriptEntry step;
        const char* message;  // null: valid
    } cases[] = {
        {{"", "", ""}, "There was no action specified for this step"},
        {{"IO", "", ""}, nullptr},
        {{"", "FMX_18.Progression", ""}, nullptr},
        {{"", "", "Sensor.IXDLL"}, nullptr},
        {{"IO", "FMX_18.Progression", "Sensor.IXDLL"}, nullptr},
        {{"", "Bitewings.Progression", ""},
         "The specified progression file 'Bitewings.Progression' does not exist or could not be found."},
        {{"IO", "", "Camera.IXDLL"}, "The specified IXDLL file 'Camera.IXDLL' does not exist or could not be found."},
        // The first failure is the only one told.
        {{"IO", "Gone.Progression", "Gone.IXDLL"},
         "The specified progression file 'Gone.Progression' does not exist or could not be found."},
        {{"IO", "FMX_18.Progression", "Gone.IXDLL"},
         "The specified IXDLL file 'Gone.IXDLL' does not exist or could not be found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step.Describe().GetString());
        CString message;
        // The cast makes any nonzero result equal to true, so that it compares with the bool on
        // the right.
        EXPECT_EQ(bool(c.step.Validate(message)), c.message == nullptr);
        // A valid step must leave the message as it was, which is empty here and "before" in the
        // second call.
        EXPECT_STREQ(message, c.message ? c.message : "");
        // Appended after a line break to what is there.
        CString existing = "before";
        // A step adds to the message where a script replaces it. The adding lets the messages of
        // several bad steps stand below one another.
        c.step.Validate(existing);
        EXPECT_STREQ(existing, c.message ? (std::string("before\n") + c.message).c_str() : "before");
    }
}

TEST(CaptureScriptSteps, ScriptValidationGivesOneLinePerBadStep)
{
    qm::test::CaptureRoot root;
    root.WriteFile("FMX_18.Progression", "x");
    // Each row owns its script through the unique_ptr, since MakeScript returns a plain pointer
    // from new.
    const struct {
        std::unique_ptr<CCaptureScript> script;
        const char* message;
    } cases[] = {
        {std::unique_ptr<CCaptureScript>(MakeScript("", {{"IO", "", ""}})), "A name was not specfiied"},
        {std::unique_ptr<CCaptureScript>(MakeScript("Empty", {})), "There are no capture script steps specified"},
        {std::unique_ptr<CCaptureScript>(MakeScript("Good", {{"IO", "FMX_18.Progression", ""}, {"PX", "", ""}})), ""},
        {std::unique_ptr<CCaptureScript>(MakeScript(
             "Two bad", {{"", "", ""}, {"IO", "FMX_18.Progression", ""}, {"PX", "", "Pan.IXDLL"}})),
         "There was no action specified for this step\n"
         "The specified IXDLL file 'Pan.IXDLL' does not exist or could not be found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script->m_name.GetString());
        // Script validation must start the message afresh. If it merely appended, the bad rows
        // would come back with "stale" in front and fail the comparison.
        CString message = "stale";
        const BOOL valid = c.script->Validate(message);
        // The first character of the expected text decides: a row with no text stands for a valid
        // script.
        EXPECT_EQ(bool(valid), *c.message == 0);
        // The text is compared for refused scripts only; what a valid script leaves in the message
        // is not fixed by this test.
        if (!valid) {
            EXPECT_STREQ(message, c.message);
        }
    }
}

TEST(CaptureScriptSteps, DescriptionsListTheSetParts)
{
    // The parts come in a fixed order, modality, progression, IXDLL, joined by a comma and a
    // space. A part that is not set leaves no gap or stray comma, as "Capture modality (PX), IXDLL
    // (Pan.IXDLL)" shows.
    const struct {
        CCaptureScriptEntry step;
        const char* text;
    } cases[] = {
        {{"IO", "FMX_18.Progression", "Sensor.IXDLL"},
         "Capture modality (IO), Progression (FMX_18.Progression), IXDLL (Sensor.IXDLL)"},
        {{"", "", "Sensor.IXDLL"}, "IXDLL (Sensor.IXDLL)"},
        {{"PX", "", "Pan.IXDLL"}, "Capture modality (PX), IXDLL (Pan.IXDLL)"},
        {{"", "", ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.step.Describe(), c.text);
    std::unique_ptr<CCaptureScript> script(MakeScript("S", {{"IO", "", ""}, {"", "P.Progression", ""}}));
    // The steps are numbered from 1 in the text, although GetStep counts from 0.
    EXPECT_STREQ(script->Describe(" / "), "Step 1: Capture modality (IO) / Step 2: Progression (P.Progression)");
    EXPECT_STREQ(CCaptureScript().Describe("; "), "");
}

TEST(CaptureScriptSteps, MovesKeepTheOrderAtTheEnds)
{
    // result is the index of the step after the move. Moving index 2 of ABCD up swaps C with B,
    // giving ACBD and 1. At the ends nothing moves, and an index outside the list, such as -1, 4
    // or 7, comes back as it was given.
    const struct {
        int steps;
        bool up;
        int index;
        int result;
        const char* order;
    } cases[] = {
        {4, true, 0, 0, "ABCD"},   {4, true, 2, 1, "ACBD"},    {4, true, 3, 2, "ABDC"},
        {4, true, 4, 4, "ABCD"},   {4, true, -1, -1, "ABCD"},  {1, true, 0, 0, "A"},
        {4, false, 3, 3, "ABCD"},  {4, false, 0, 1, "BACD"},   {4, false, 2, 3, "ABDC"},
        {4, false, 7, 7, "ABCD"},  {1, false, 0, 0, "A"},      {0, false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        CCaptureScript script;
        // Step i gets the letter 'A' + i as its modality, so four steps read ABCD before the move.
        for (int i = 0; i < c.steps; ++i)
            script.AddStep(std::string(1, char('A' + i)).c_str(), "", "");
        EXPECT_EQ(c.up ? script.MoveStepUp(c.index) : script.MoveStepDown(c.index), c.result)
            << (c.up ? "up " : "down ") << c.index;
        EXPECT_EQ(Modalities(script), c.order);
    }
}

TEST(CaptureScriptSteps, ClonesKeepTheIdentifierAndCopyDeeply)
{
    std::unique_ptr<CCaptureScript> source(MakeScript("Exam", {{"IO", "F.Progression", ""}, {"PX", "", ""}}, "D"));
    std::unique_ptr<CCaptureScript> clone(source->Clone());
    EXPECT_STREQ(clone->m_identifier, source->m_identifier);
    EXPECT_STREQ(clone->m_description, "D");
    // One step of the clone is changed and the other removed. The source must still read "IOPX",
    // which it would not if the two shared their steps.
    clone->GetStep(0)->m_modality = "XC";
    clone->RemoveStep(1);
    EXPECT_EQ(Modalities(*source), "IOPX");
    // A newly constructed script gets an identifier of its own, unlike a clone.
    EXPECT_STRNE(CCaptureScript().m_identifier, source->m_identifier);

    // Copying clears the target first.
    std::unique_ptr<CCaptureScript> target(MakeScript("Old", {{"A", "", ""}, {"B", "", ""}, {"C", "", ""}}));
    // The three old steps must go: a copy that only appended would read "ABCIOPX".
    target->CopyFrom(*source);
    EXPECT_EQ(Modalities(*target), "IOPX");
    EXPECT_STREQ(target->m_identifier, source->m_identifier);
    // Copying a script onto itself must not lose its steps. Clearing the target first would empty
    // the source too, as they are the same object.
    target->CopyFrom(*target);
    EXPECT_EQ(Modalities(*target), "IOPX");
    // Reset also blanks the identifier; it does not make a new one.
    target->Reset();
    EXPECT_EQ(target->GetStepCount(), 0);
    EXPECT_TRUE(target->m_identifier.IsEmpty());

    CCaptureScripts scripts;
    // release() leaves source null, so from here on the script is reached through the collection.
    scripts.Add(source.release());
    // "Exam" and "exam" differ only in case, and Add keeps both.
    scripts.Add(MakeScript("exam", {{"DX", "", ""}}));
    CCaptureScripts copy;
    // The three defaults must be gone after the copy, or the count would be five.
    copy.AddDefaults();
    copy.CopyFrom(scripts);
    ASSERT_EQ(copy.GetCount(), 2);
    // Different objects with the same identifier: the scripts themselves are copied, not just the
    // pointers to them.
    EXPECT_NE(copy.GetAt(0), scripts.GetAt(0));
    EXPECT_STREQ(copy.GetAt(0)->m_identifier, scripts.GetAt(0)->m_identifier);
}

TEST(CaptureScriptSteps, LookupsIgnoreCaseAndSortKeepsEqualNames)
{
    CCaptureScripts scripts;
    for (const char* name : {"beta", "Alpha", "BETA", "gamma", "alpha"})
        scripts.Add(MakeScript(name, {{"IO", "", ""}}, name));
    CCaptureScript* firstBeta = scripts.GetAt(0);
    // Set in lower case so that the upper-case lookup below proves that case is ignored.
    firstBeta->m_identifier = "abcdef01-0000-4000-8000-000000000000";
    // Both "beta" at index 0 and "BETA" at index 2 match. The first one wins, although the later
    // one has the exact spelling.
    EXPECT_EQ(scripts.FindByName("BETA"), firstBeta);
    EXPECT_EQ(scripts.FindById("ABCDEF01-0000-4000-8000-000000000000"), firstBeta);
    EXPECT_EQ(scripts.FindById("nothing"), nullptr);
    EXPECT_TRUE(scripts.HasScript("Gamma"));
    EXPECT_FALSE(scripts.HasScript("delta"));
    // Names that are equal but for case keep the order in which they were added: "Alpha" (index 1)
    // stays before "alpha" (4), and "beta" (0) before "BETA" (2).
    scripts.Sort();
    std::vector<std::string> order;
    for (int i = 0; i < scripts.GetCount(); ++i)
        order.emplace_back(scripts.GetAt(i)->m_description.GetString());
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha", "beta", "BETA", "gamma"}));
}

}  // namespace
}  // namespace script_model_test
