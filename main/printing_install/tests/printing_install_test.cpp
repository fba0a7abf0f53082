/*
 * Follows the printing install points through one process: empty at first, working after
 * InstallPrinting, and without a layout factory again at the end. The order matters because the
 * slots are shared by the whole process, so an earlier installation would make the first checks
 * fail.
 */
#include <gtest/gtest.h>

#include "printing_install/install.h"
#include "layouts/layout_organizer.h"
#include "printing_interface/print_images_dlg.h"
#include "dicom_adapters/dicom_values.h"
#include "printing/replaceable_strings.h"
#include "shell/print_dlg.h"
#include "shell/startup_steps.h"

// One process, in this order: nothing installed, then the program's start-up.
TEST(PrintingInstall, NothingInstalledGivesNoneAndStartUpGivesWorkingObjects)
{
    EXPECT_EQ(qm::printing::NewLayoutOrganizer(), nullptr);
    EXPECT_EQ(qm::printing::NewLayoutView(), nullptr);
    EXPECT_EQ(OPPReplaceableStrings().GetCount(), 0);
    EXPECT_EQ(GetShellPrinting(), nullptr);
    EXPECT_FALSE(qm::shell::HasStartupStepAction(qm::shell::kPrintLayoutsStep));
    // The dataset is built in memory and holds only the patient's name, so any other tag has no
    // value to show.
    Ko::Dicom::Dataset image;
    SetDicomString(image, 0x00100010, "Doe^Jane", TRUE);
    // Without the printing library a footnote stays as typed and no print
    // dialog prints.
    EXPECT_STREQ(GetReplacedStringForImage("Name: <PATIENTNAME>", image, "?").GetString(), "Name: <PATIENTNAME>");
    // Null arguments are fine here because the default dialogs ignore them and answer at once.
    // After the installation the same calls would open real modal dialogs.
    EXPECT_EQ(GetPrintImagesDialogs().PrintImages(nullptr, nullptr, nullptr), IDCANCEL);
    EXPECT_EQ(GetPrintImagesDialogs().PrintImage(nullptr, nullptr, nullptr), IDCANCEL);

    qm::printing::InstallPrinting();
    EXPECT_EQ(OPPReplaceableStrings().GetCount(), 41);
    EXPECT_STREQ(GetReplacedStringForImage("Name: <PATIENTNAME>", image, "?").GetString(), "Name: Doe^Jane");
    // The image has no modality, so the empty text "?" appears. Before the installation the tag
    // itself would have stayed.
    EXPECT_STREQ(GetReplacedStringForImage("<MODALITY>", image, "?").GetString(), "?");
    EXPECT_NE(GetShellPrinting(), nullptr);
    // Step 27 reads the layouts of the program's folder.
    EXPECT_TRUE(qm::shell::HasStartupStepAction(qm::shell::kPrintLayoutsStep));
    std::unique_ptr<COLPLayoutOrganizer> organizer = qm::printing::NewLayoutOrganizer();
    ASSERT_NE(organizer, nullptr);
    // The entry is reached through a plain pointer, so the organizer is kept in a variable until
    // the last use of it.
    COLPLayoutOrganizerEntry* entry = organizer->AddImage("1.2.3", 0.0, "", TRUE, "IO", 0, 0, 1, 0);
    ASSERT_NE(entry, nullptr);
    organizer->BuildAll(TRUE, TRUE, 4, TRUE);
    // The tile is looked up with the same "IO", 0, 0, 1, 0 that AddImage was given, which shows
    // that the image found its place in the built layout.
    EXPECT_NE(entry->Layout.FindTile("IO", 0, 0, 1, 0), nullptr);
    EXPECT_NE(qm::printing::NewLayoutView(), nullptr);

    // An empty factory takes the layout objects away again, and asking for one gives null as at
    // the start.
    qm::printing::InstallLayoutFactory({});
    EXPECT_EQ(qm::printing::NewLayoutOrganizer(), nullptr);
}
