// The single-image page's command tree: which optional entries each setting
// brings, where they go, and the captions and tips of the fixed entries.
#include <gtest/gtest.h>

#include <string>

#include "pages/single_image_commands.h"

namespace {

using namespace qm::pages;

// The ids of a list in order, 0 for a separator.
std::vector<UINT> Ids(const std::vector<PageCommand>& list)
{
    std::vector<UINT> ids;
    // The result runs parallel to the list, one number for each entry, so comparing it with an
    // expected vector checks order, count and separator places at once. Entries inside groups are
    // not visited; a nested list needs a call of its own.
    for (const PageCommand& entry : list)
        ids.push_back(entry.id);
    return ids;
}

// Looks through a single level, so a list two levels down takes two nested calls. The result
// refers into the list passed in, which therefore has to outlive it. A missing id and an id that
// is no group both give the shared empty vector, just as an empty group would, so a test that
// cares about the difference has to ask IsGroup itself.
const std::vector<PageCommand>& SubListOf(const std::vector<PageCommand>& list, UINT id)
{
    static const std::vector<PageCommand> none;
    for (const PageCommand& entry : list)
        if (entry.id == id && entry.IsGroup())
            return entry.subList;
    return none;
}

TEST(SingleImageCommands, TheFixedTreeWithoutOptionalParts)
{
    // The empty braces leave the context at its defaults, which is the baseline the optional cases
    // of the next test are measured against.
    const std::vector<PageCommand> root = BuildSingleImageCommands({});
    EXPECT_EQ(Ids(root), (std::vector<UINT>{kSingleImageOperations, 0, kSingleFlip, kSingleRotate, kSingleEnhancements,
                                            0, kSingleUndo, kSingleRedo, kSingleOriginal}));
    // This refers into root, so root must stay alive and unchanged while the nested lists are
    // read.
    const std::vector<PageCommand>& operations = SubListOf(root, kSingleImageOperations);
    EXPECT_EQ(Ids(operations), (std::vector<UINT>{kSinglePrint, 0, kSingleCopy, kSingleCopyWithLabels, 0, kSingleExport,
                                                  kSingleExportWithLabels, kSingleNewImageFromSelection, 0,
                                                  kSingleViewDicomTags}));
    // With the default print setting the print group offers the Windows entries alone. The next
    // test sets 1 for the DICOM entries alone and 2 for both kinds with a separator between them.
    EXPECT_EQ(Ids(SubListOf(operations, kSinglePrint)),
              (std::vector<UINT>{kSingleWindowsPrint, kSingleWindowsPrintWithLabels}));
    EXPECT_EQ(std::string(FindCommand(root, kSingleCopyWithLabels)->caption), "Copy To Clipboard With Labels");
    EXPECT_EQ(FindCommand(root, kSingleNewImageFromSelection)->transparent, 0xFF00FFu);
    EXPECT_EQ(Ids(SubListOf(root, kSingleFlip)), (std::vector<UINT>{kSingleFlipVertical, kSingleFlipHorizontal}));
    EXPECT_EQ(Ids(SubListOf(root, kSingleRotate)),
              (std::vector<UINT>{kSingleRotate90, kSingleRotate180, kSingleRotate90CounterClockwise}));
    const std::vector<PageCommand>& enhancements = SubListOf(root, kSingleEnhancements);
    EXPECT_EQ(Ids(enhancements),
              (std::vector<UINT>{kSingleInvert, 0, kSingleAutoBrightnessContrast, kSingleEqualize, kSingleNormalize, 0,
                                 kSingleSmooth, kSingleSharpen, kSingleEdgeEnhance, 0, kSingleFastNoiseReduction,
                                 kSingleNoiseReduction, kSingleDespeckle, 0, kSingleHistogram, 0,
                                 kSingleAdvancedEnhancements}));
    // Plain numbers are compared here, so renumbering one of these commands fails the test even if
    // the order stays the same.
    EXPECT_EQ(Ids(SubListOf(enhancements, kSingleAdvancedEnhancements)),
              (std::vector<UINT>{32968, 32969, 32970, 0, 32975, 32971, 32972, 32973, 32976, 0, 32974, 32988}));
    // The entry sits in a group inside a group, so finding it from the root shows that FindCommand
    // descends through the sub-lists.
    const PageCommand* noise = FindCommand(root, 32974);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(std::string(noise->caption), "Noise Removel");
    EXPECT_EQ(std::string(FindCommand(root, kSingleOriginal)->toolTip), "Reverts back to the original image.");
    EXPECT_EQ(FindCommand(root, 32960), nullptr) << "no custom rotation without its dialog";
    EXPECT_EQ(FindCommand(root, kSingleLabels), nullptr);
}

// One row of the table: a context, the group whose list is to be looked at, and the ids expected
// there in order, with 0 for a separator.
struct OptionCase {
    const char* name;
    SingleImageCommandContext context;
    UINT group;  // 0: the root
    std::vector<UINT> ids;
};

TEST(SingleImageCommands, OptionalEntriesJoinTheirSubLists)
{
    // Each context switches on just what its case is about and leaves the other fields at their
    // defaults, so a difference from the fixed tree can be put down to that one option.
    SingleImageCommandContext save;
    save.savingAvailable = TRUE;
    save.manualSave = TRUE;
    // Copied from the case before it with one flag cleared: the expected list then equals the
    // fixed one, which shows that available saving alone adds no entry.
    SingleImageCommandContext saveWithoutManual = save;
    saveWithoutManual.manualSave = FALSE;
    SingleImageCommandContext rotate;
    rotate.customRotateAvailable = TRUE;
    // This context has no row in the table. It brings two groups at once and is checked after the
    // loop by the tail of the enhancements list.
    SingleImageCommandContext filters;
    filters.autoEnhancementAvailable = TRUE;
    filters.imageFiltersAvailable = TRUE;
    SingleImageCommandContext labels;
    labels.labelsAvailable = TRUE;
    SingleImageCommandContext dicomPrinters;
    dicomPrinters.printSetting = 1;
    SingleImageCommandContext bothPrinters;
    bothPrinters.printSetting = 2;
    SingleImageCommandContext correction;
    correction.showDataCorrection = TRUE;
    const OptionCase cases[] = {
        {"manual save", save, kSingleImageOperations,
         {kSinglePrint, 0, kSingleCopy, kSingleCopyWithLabels, 0, kSingleSaveImage, kSingleExport,
          kSingleExportWithLabels, kSingleNewImageFromSelection, 0, kSingleViewDicomTags}},
        {"saving without the manual option", saveWithoutManual, kSingleImageOperations,
         {kSinglePrint, 0, kSingleCopy, kSingleCopyWithLabels, 0, kSingleExport, kSingleExportWithLabels,
          kSingleNewImageFromSelection, 0, kSingleViewDicomTags}},
        {"data correction", correction, kSingleImageOperations,
         {kSinglePrint, 0, kSingleCopy, kSingleCopyWithLabels, 0, kSingleExport, kSingleExportWithLabels,
          kSingleNewImageFromSelection, 0, kSingleViewDicomTags, kSingleEditImageInformation}},
        {"DICOM printers", dicomPrinters, kSinglePrint, {kSingleDicomPrint, kSingleDicomPrintWithLabels}},
        {"both printer kinds", bothPrinters, kSinglePrint,
         {kSingleDicomPrint, kSingleDicomPrintWithLabels, 0, kSingleWindowsPrint, kSingleWindowsPrintWithLabels}},
        {"custom rotation", rotate, kSingleRotate,
         {kSingleRotate90, kSingleRotate180, kSingleRotate90CounterClockwise, 0, kSingleCustomRotate}},
        {"labels", labels, kSingleLabels,
         {32836, 0, 32837, 32805, 32839, 32841, 32842, 32843, 32845, 32840, 0, 32804, 0, 32807, 0, 32838}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PageCommand> root = BuildSingleImageCommands(c.context);
        // The print group lies inside the operations group, so it is reached in two steps; other
        // groups hang directly on the root, and 0 takes the root itself. Each branch yields a
        // reference into root, so nothing is copied.
        const std::vector<PageCommand>& list = c.group == kSinglePrint
                                                    ? SubListOf(SubListOf(root, kSingleImageOperations), kSinglePrint)
                                                    : c.group ? SubListOf(root, c.group) : root;
        EXPECT_EQ(Ids(list), c.ids);
    }
    const std::vector<PageCommand> root = BuildSingleImageCommands(filters);
    const std::vector<UINT> enhancements = Ids(SubListOf(root, kSingleEnhancements));
    // Stepping back four from the end is valid just with four or more elements, so a shorter list
    // must stop the test here.
    ASSERT_GE(enhancements.size(), 4u);
    EXPECT_EQ(std::vector<UINT>(enhancements.end() - 4, enhancements.end()),
              (std::vector<UINT>{0, kSingleAutomaticEnhancements, 0, kSingleImageFilters}));
    // An empty vector from SubListOf would not tell an empty group from a missing one, so the
    // entry itself is asked.
    EXPECT_TRUE(FindCommand(root, kSingleImageFilters)->IsGroup()) << "a group while still empty";
    EXPECT_FALSE(FindCommand(BuildSingleImageCommands(labels), 32846)->enabled) << "implants need an implant";
}

TEST(SingleImageCommands, TheUndoRedoGroupOfToolbarStyle)
{
    const PageCommand group = BuildUndoRedoGroup();
    EXPECT_EQ(group.id, kSingleUndoRedo);
    EXPECT_EQ(std::string(group.caption), "Undo / Redo");
    // The same three commands in the same order as at the end of the fixed root list, here
    // gathered under one group entry.
    EXPECT_EQ(Ids(group.subList), (std::vector<UINT>{kSingleUndo, kSingleRedo, kSingleOriginal}));
}

}  // namespace
