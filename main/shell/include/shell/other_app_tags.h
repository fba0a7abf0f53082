// The variables the command-line and file-name dialogs of other
// applications offer for insertion, by label.
#pragma once

#include "platform/afx.h"

class CListBox;

struct OtherAppTag {
    const char* label;
    const char* variable;  // null: the file-name dialog's result
    bool commandLine;      // offered by the command-line dialog
    bool fileName;         // offered by the file-name dialog
};

// Fills the sorted list with the translated labels of the dialog's tags;
// each item's data is the tag's index in the table.
void FillOtherAppTagList(CListBox& list, bool fileNameDialog);
const OtherAppTag& GetOtherAppTag(int index);
