/*
 * Keeps the table of tags that can be offered for another application's command line or for a file
 * name. FillOtherAppTagList filters the table for one of the two uses and stores the table index
 * of each row it adds as item data. GetOtherAppTag turns such an index back into its table entry.
 */
#include "shell/other_app_tags.h"

#include <iterator>

#include "platform/ui/list_box.h"
#include "utility/translator.h"

namespace {

// A row's position is the index handed to callers, and row 0 doubles as the fallback entry. The
// second string is null in one row, so code that uses it has to allow for null.
const OtherAppTag kTags[] = {
    {"UID - Image SOP", "ImageUID", true, true},
    {"UID - Series", "SeriesUID", true, true},
    {"UID - Study", "StudyUID", true, true},
    {"Patient Name - DICOM Formatted Name", "Name", true, true},
    {"Patient Name - First Name", "FirstName", true, true},
    {"Patient Name - Last Name", "LastName", true, true},
    {"Patient ID - Masked ID", "MaskedID", true, true},
    {"Patient ID - Unmasked ID", "ID", true, true},
    {"Patient ID - Unformatted ID", "UnformattedID", true, true},
    {"Patient ID - Last 4 Digits Of ID", "Last4ID", true, true},
    {"Patient Sex", "Sex", true, true},
    {"Patient DOB - Standard", "DOB", true, true},
    {"Patient DOB - Year", "DOBYear", true, true},
    {"Patient DOB - Month", "DOBMonth", true, true},
    {"Patient DOB - Day", "DOBDay", true, true},
    {"Filename Specification", nullptr, true, false},
    {"TimeDate - Time Tag", "TIMETAG", false, true},
    {"TimeDate - Date Tag", "DATETAG", false, true},
    {"Name - Computer Name", "COMPUTERNAME", false, true},
    {"Name - User Name", "USERNAME", false, true},
    {"Name - Client Name", "CLIENTNAME", false, true},
    {"Name - Application Name", "APPLICATIONNAME", false, true},
    {"Path - Temp Path", "TEMPPATH", false, true},
    {"Path - Unique Temp Path", "UNIQUETEMPPATH", false, true},
    {"Path - Windows Path", "WINDOWSPATH", false, true},
    {"Path - System Path", "SYSTEMPATH", false, true},
    {"Path - Exe Path", "EXEPATH", false, true},
};

}  // namespace

void FillOtherAppTagList(CListBox& list, bool fileNameDialog)
{
    list.ResetContent();
    for (size_t i = 0; i < std::size(kTags); ++i) {
        const OtherAppTag& tag = kTags[i];
        if (fileNameDialog ? !tag.fileName : !tag.commandLine)
            continue;
        // A list box may insert a string somewhere other than at the end, so the data goes to the
        // position AddString returned.
        const int row = list.AddString(OSPTranslate(tag.label));
        list.SetItemData(row, static_cast<DWORD_PTR>(i));
    }
}

const OtherAppTag& GetOtherAppTag(int index)
{
    // An index outside 0 to 26, such as -1, yields row 0, so the reference is valid for any input.
    return kTags[index >= 0 && static_cast<size_t>(index) < std::size(kTags) ? index : 0];
}
