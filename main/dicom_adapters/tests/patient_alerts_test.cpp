/*
 * Checks patient alerts by filling datasets with a few attributes and comparing both the alert
 * flag and the formatted text. The flag and the text are decided separately: a procedure alone
 * raises the flag with no text, and comments alone give text with no flag. Pregnancy and procedure
 * texts are then read directly, and a null dataset formats as an empty string.
 */
#include "dicom_adapters/patient_alerts.h"

#include <gtest/gtest.h>

#include "dicom_adapters/dicom_values.h"

namespace {

using Ko::Dicom::Dataset;

TEST(PatientAlerts, TableOfCases)
{
    struct Case {
        const char* name;
        std::function<void(const Dataset&)> fill;
        BOOL hasAlerts;
        const char* singleLine;
        // Expected text when the flag passed to FormatPatientAlerts is FALSE: entries are parted
        // by line breaks, but the allergies stay together on one line.
        const char* lines;
    };
    const Case cases[] = {
        {"not pregnant only", [](const Dataset& d) { SetDicomInt64(d, 0x001021C0, int64_t{1}, TRUE); }, FALSE, "", ""},
        {"procedure only", [](const Dataset& d) { SetDicomString(d, 0x00321060, "Panoramic", TRUE); }, TRUE, "", ""},
        {"allergies and alert",
         [](const Dataset& d) {
             SetDicomStringList(d, 0x00102110, "Latex;Penicillin", TRUE, ";");
             SetDicomString(d, 0x00102000, "Pacemaker", TRUE);
         },
         TRUE, "Latex; Penicillin; Pacemaker", "Latex; Penicillin\nPacemaker"},
        {"comments only", [](const Dataset& d) { SetDicomString(d, 0x00104000, "Anxious", TRUE); }, FALSE, "Anxious",
         "Anxious"},
        {"pregnant", [](const Dataset& d) { SetDicomInt64(d, 0x001021C0, int64_t{3}, TRUE); }, TRUE, "Pregnant",
         "Pregnant"},
        {"status five", [](const Dataset& d) { SetDicomInt64(d, 0x001021C0, int64_t{5}, TRUE); }, FALSE, "", ""},
    };
    for (const Case& c : cases) {
        // A new dataset for each case keeps values from leaking into the next. It can be const
        // because the setters write through the handle.
        const Dataset d;
        c.fill(d);
        EXPECT_EQ(HasPatientAlerts(d), c.hasAlerts) << c.name;
        EXPECT_STREQ(FormatPatientAlerts(d, TRUE), c.singleLine) << c.name;
        EXPECT_STREQ(FormatPatientAlerts(d, FALSE), c.lines) << c.name;
    }
    Dataset d;
    SetDicomInt64(d, 0x001021C0, int64_t{1}, TRUE);
    // This text exists on its own, yet the first table case shows that status 1 adds nothing to
    // the alerts.
    EXPECT_STREQ(GetPregnancyStatusText(d, FALSE), "Not Pregnant");
    SetDicomInt64(d, 0x001021C0, int64_t{0}, TRUE);
    EXPECT_STREQ(GetPregnancyStatusText(d, FALSE), "");
    SetDicomString(d, 0x00400007, "Bitewings", TRUE);
    EXPECT_STREQ(GetProcedureDescription(d), "Bitewings");
    EXPECT_STREQ(FormatPatientAlerts(Dataset(nullptr), TRUE), "");
}

}  // namespace
