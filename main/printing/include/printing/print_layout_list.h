// The print layouts of the program: every PIL file of the program's "Bin"
// folder, read once at start-up and offered in the layout combo boxes of the
// print and save-as-one dialogs. Layouts written by the designer while the
// program runs appear after the next start. The list owns its layouts.
#pragma once

#include "platform/afx.h"
#include "platform/collections.h"

class COCTRLPComboBox;
class COPPPrintImageLayout;

class COPPPrintLayoutList {
public:
    // The combo box entries' value is the layout's index plus one, since an
    // entry value is 32 bits wide; 0 marks an entry without a layout.
    static constexpr UINT kLayoutIcon = 263;
    static constexpr COLORREF kRecentColor = 0xDB8A37;
    static constexpr int kSeparatorValue = 5;

    COPPPrintLayoutList() = default;
    ~COPPPrintLayoutList();
    COPPPrintLayoutList(const COPPPrintLayoutList&) = delete;
    COPPPrintLayoutList& operator=(const COPPPrintLayoutList&) = delete;

    // Empties the list, then reads every "*.PIL" of the folder (not its
    // subfolders); an unreadable file is left out without a message. Sorted
    // by name, byte by byte (upper case before lower case), equal names in
    // the order the files were found.
    void Load(const char* folder);
    void RemoveAll();

    INT_PTR GetCount() const { return m_layouts.GetSize(); }
    COPPPrintImageLayout* GetAt(INT_PTR index) const;
    // The first layout whose name equals the text ignoring case; -1 when none.
    int FindByName(const char* name) const;

    // The recently used layouts first (in the colour of recent entries, with
    // a separator after them), then every layout; the entry whose first text
    // is the name is selected, else the first.
    void FillLayoutComboBox(COCTRLPComboBox* comboBox, const char* nameToSelect) const;
    // The layout of the combo box's selected entry, null for none.
    COPPPrintImageLayout* GetSelectedLayout(const COCTRLPComboBox* comboBox) const;

private:
    CArray<COPPPrintImageLayout*, COPPPrintImageLayout*> m_layouts;
};

// The program's one list.
COPPPrintLayoutList& ThePrintLayouts();
// Start-up: the list from the program's "Bin" folder.
void LoadPrintLayouts();
int FindPrintLayoutByName(const char* name);
void FillLayoutComboBox(COCTRLPComboBox* comboBox, const char* nameToSelect);
// With the layout printed last selected: the most recently used one.
void FillLayoutComboBoxWithLastLayout(COCTRLPComboBox* comboBox);
