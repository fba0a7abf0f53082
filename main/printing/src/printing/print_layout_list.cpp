/*
 * Keeps the print layouts read from a folder, sorted by name, and offers them in combo boxes. The
 * free functions share one list, which is empty until LoadPrintLayouts has run. A combo entry
 * stores the layout's position in the list, so a box has to be filled again after a reload before
 * its selection is read.
 */
#include "printing/print_layout_list.h"

#include <cstring>

#include "configuration/program_configuration.h"
#include "controls/object_combo_box.h"
#include "print_layout/print_image_layout.h"
#include "utility/folders_scan.h"
#include "utility/translator.h"

namespace {

// Plain unsigned byte order, so "Beta" comes before "alpha".
bool NamesOutOfOrder(const CString& first, const CString& second)
{
    // Equal names must give false, or the sort in Load would swap them for ever.
    return std::strcmp(first.GetString(), second.GetString()) > 0;
}

}  // namespace

COPPPrintLayoutList::~COPPPrintLayoutList() { RemoveAll(); }

// The list owns its layouts, so pointers obtained from GetAt or GetSelectedLayout end here.
void COPPPrintLayoutList::RemoveAll()
{
    for (INT_PTR i = 0; i < m_layouts.GetSize(); ++i)
        delete m_layouts[i];
    m_layouts.RemoveAll();
}

COPPPrintImageLayout* COPPPrintLayoutList::GetAt(INT_PTR index) const
{
    return index >= 0 && index < m_layouts.GetSize() ? m_layouts[index] : nullptr;
}

// Replaces the whole list. A file that cannot be loaded is left out and the others are still read.
void COPPPrintLayoutList::Load(const char* folder)
{
    RemoveAll();
    CStringArray files;
    CString pattern;
    pattern.Format("*.%s", "PIL");
    OSPFindFiles(folder, pattern, files, FALSE, TRUE);
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        auto* layout = new COPPPrintImageLayout;
        if (layout->LoadFromFile(files[i]))
            m_layouts.Add(layout);
        else
            delete layout;
    }
    // Adjacent swaps until a pass swaps nothing: equal names keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (INT_PTR i = 0; i + 1 < m_layouts.GetSize(); ++i) {
            if (NamesOutOfOrder(m_layouts[i]->m_name, m_layouts[i + 1]->m_name)) {
                COPPPrintImageLayout* first = m_layouts[i];
                m_layouts[i] = m_layouts[i + 1];
                m_layouts[i + 1] = first;
                swapped = true;
            }
        }
    }
}

// Ignores case, unlike the sort order, and returns the first match; a null name is treated as an
// empty one.
int COPPPrintLayoutList::FindByName(const char* name) const
{
    for (INT_PTR i = 0; i < m_layouts.GetSize(); ++i) {
        if (m_layouts[i]->m_name.CompareNoCase(name ? name : "") == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Recently used layouts come first in their own colour, then a separator, then the full list, so a
// recent layout appears twice.
void COPPPrintLayoutList::FillLayoutComboBox(COCTRLPComboBox* comboBox, const char* nameToSelect) const
{
    if (comboBox == nullptr)
        return;
    comboBox->ResetContent();
    if (m_layouts.GetSize() == 0) {
        COCTRLPComboBox::EntryValues none;
        none.firstText = OSPTranslate("<No Layouts Defined>");
        // While the list is empty, GetSelectedLayout returns null for this entry whatever value it
        // carries.
        comboBox->AddDualSingleLineEntryEx(none);
        comboBox->SetCurSel(0);
        return;
    }
    auto add = [comboBox](const COPPPrintImageLayout* layout, INT_PTR index, bool recent) {
        COCTRLPComboBox::EntryValues values;
        values.firstText = layout->m_name;
        values.secondText = layout->m_description;
        values.bitmapId = kLayoutIcon;
        // Position plus one: the first layout carries 1, and GetSelectedLayout takes the one off
        // again. A value of 0 becomes -1, which GetAt answers with null. Both entries of a recent
        // layout carry the same value.
        values.userValue0 = static_cast<DWORD>(index + 1);
        COCTRLPComboBoxEntryDualSingleLineString* entry = comboBox->AddDualSingleLineEntryEx(values);
        if (entry && recent) {
            entry->SetFirstColor(kRecentColor);
            entry->SetSecondColor(kRecentColor);
        }
    };
    const COSPMRUTracker& recent = theConfiguration.m_printLayouts;
    bool anyRecent = false;
    for (int i = 0; i < recent.GetCount(); ++i) {
        const int index = FindByName(recent.GetAt(i));
        // A remembered name whose layout is no longer in the list is passed over.
        if (index < 0)
            continue;
        add(m_layouts[index], index, true);
        anyRecent = true;
    }
    if (anyRecent)
        comboBox->AddSeparator(kSeparatorValue);
    for (INT_PTR i = 0; i < m_layouts.GetSize(); ++i)
        add(m_layouts[i], i, false);
    const int selected = nameToSelect && *nameToSelect ? comboBox->SelectByText(0, nameToSelect) : -1;
    // No name, or one not found, selects the top entry, which is a recent layout if there is one.
    if (selected < 0)
        comboBox->SetCurSel(0);
}

COPPPrintImageLayout* COPPPrintLayoutList::GetSelectedLayout(const COCTRLPComboBox* comboBox) const
{
    if (comboBox == nullptr || comboBox->GetCurSel() < 0)
        return nullptr;
    return GetAt(static_cast<INT_PTR>(comboBox->GetSelectedValue(0)) - 1);
}

COPPPrintLayoutList& ThePrintLayouts()
{
    // Built on first use and shared by all callers.
    static COPPPrintLayoutList layouts;
    return layouts;
}

void LoadPrintLayouts() { ThePrintLayouts().Load(theConfiguration.GetBinFolder()); }

int FindPrintLayoutByName(const char* name) { return ThePrintLayouts().FindByName(name); }

void FillLayoutComboBox(COCTRLPComboBox* comboBox, const char* nameToSelect)
{
    ThePrintLayouts().FillLayoutComboBox(comboBox, nameToSelect);
}

void FillLayoutComboBoxWithLastLayout(COCTRLPComboBox* comboBox)
{
    // The lambda hands the name out as a string of its own. Entry 0 is also the one that
    // FillLayoutComboBox lists first.
    const CString last = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return f.m_printLayouts.GetCount() > 0 ? f.m_printLayouts.GetAt(0) : CString();
    });
    FillLayoutComboBox(comboBox, last);
}
