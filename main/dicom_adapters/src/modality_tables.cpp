#include "dicom_adapters/modality_tables.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "controls/two_string_combo_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/cursor.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"

namespace {

constexpr KRMModalityEntry kMain[kModalityMainCount] = {
    {"CR", "Computed Radiography", "1.2.840.10008.5.1.4.1.1.1"},
    {"XA", "X-Ray Angiography", "1.2.840.10008.5.1.4.1.1.13.1.1"},
    {"MR", "Magnetic Resonance", "1.2.840.10008.5.1.4.1.1.501.6"},
    {"US", "Ultrasound", "1.2.840.10008.5.1.4.1.1.6.1"},
    {"BI", "Biomagnetic Imaging", ""},
    {"ES", "Endoscopy", "1.2.840.10008.5.1.4.1.1.77.1.1"},
    {"PT", "Positron Emission Tomography (PET)", "1.2.840.10008.5.1.4.1.1.77.1.5.4"},
    {"RTIMAGE", "Radiotherapy Image", "1.2.840.10008.5.1.4.1.1.481.1"},
    {"RTSTRUCT", "Radiotherapy Structure Set", "1.2.840.10008.5.1.4.1.1.481.3"},
    {"RTRECORD", "RT Treatment Record", "1.2.840.10008.5.1.4.1.1.481.4"},
    {"DX", "Cephalometric X-ray", "1.2.840.10008.5.1.4.1.1.1.1"},
    {"IO", "Intra-oral X-ray", "1.2.840.10008.5.1.4.1.1.1.3"},
    {"GM", "General Microscopy", "1.2.840.10008.5.1.4.1.1.77.1.4"},
    {"XC", "External-Camera Photography", "1.2.840.10008.5.1.4.1.1.77.1.4"},
    {"AU", "Audio", "1.2.840.10008.5.1.4.1.1.9.4.2"},
    {"EPS", "Cardiac Electrophysiology", "1.2.840.10008.5.1.4.1.1.9.3.1"},
    {"SR", "SR Document", "1.2.840.10008.5.1.4.1.1.88.11"},
    {"CT", "Computed Tomography", "1.2.840.10008.5.1.4.1.1.77.1.5.4"},
    {"NM", "Nuclear Medicine", ""},
    {"OT", "Other", "1.2.840.10008.5.1.4.1.1.7"},
    {"DG", "Diaphanography", ""},
    {"LS", "Laser Surface Scan", "1.2.840.10008.5.1.4.1.1.68.1"},
    {"RG", "Radiographic Image (conventional film/screen)", ""},
    {"TG", "Thermography", ""},
    {"RT", "Radio Fluoroscopy", "1.2.840.10008.5.1.4.1.1.481.1"},
    {"RTDOSE", "Radiotherapy Dose", "1.2.840.10008.5.1.4.1.1.481.2"},
    {"RTPLAN", "Radiotherapy Plan", "1.2.840.10008.5.1.4.1.1.481.5"},
    {"HC", "Hard Copy", "1.2.840.10008.5.1.4.1.1.7"},
    {"MG", "Mammography", "1.2.840.10008.5.1.4.1.1.1.2"},
    {"PX", "Panoramic X-Ray", "1.2.840.10008.5.1.4.1.1.1.1"},
    {"SM", "Slide Microscopy", "1.2.840.10008.5.1.4.1.1.77.1.4"},
    {"PR", "Presentation State", ""},
    {"ECG", "Electrocardiography", ""},
    {"HD", "Hemodynamic Waveform", "1.2.840.10008.5.1.4.1.1.9.2.1"},
    {"IVUS", "Intravascular Ultrasound", "1.2.840.10008.5.1.4.1.1.6.1"},
    {"M3D", "Encapsulated STL", "1.2.840.10008.5.1.4.1.1.104.3"},
    {"ASMT", "Content Assessment Results", "1.2.840.10008.5.1.4.1.1.90.1"},
    {"BDUS", "Bone Densitometry (ultrasound)", "1.2.840.10008.5.1.4.1.1.6.1"},
    {"BMD", "Bone Densitometry (X-Ray)", "1.2.840.10008.5.1.4.1.1.1"},
    {"DOC", "Document", "1.2.840.10008.5.1.4.1.1.104.1"},
    {"FID", "Fiducials", "1.2.840.10008.5.1.4.1.1.66.2"},
    {"IOL", "Intraocular Lens Data", "1.2.840.10008.5.1.4.1.1.78.8"},
    {"IVOCT", "Intravascular Optical Coherence Tomography", "1.2.840.10008.5.1.4.1.1.14.1"},
    {"KER", "Keratometry", "1.2.840.10008.5.1.4.1.1.78.3"},
    {"KO", "Key Object Selection", "1.2.840.10008.5.1.4.1.1.88.59"},
    {"LEN", "Lensometry", "1.2.840.10008.5.1.4.1.1.78.1"},
    {"OAM", "Ophthalmic Axial Measurements", "1.2.840.10008.5.1.4.1.1.78.7"},
    {"OCT", "Optical Coherence Tomography (non-Ophthalmic)", "1.2.840.10008.5.1.4.1.1.77.1.5.7"},
    {"OP", "Ophthalmic Photography", "1.2.840.10008.5.1.4.1.1.77.1.5.1"},
    {"OPM", "Ophthalmic Mapping", "1.2.840.10008.5.1.4.1.1.81.1"},
    {"OPT", "Ophthalmic Tomography", "1.2.840.10008.5.1.4.1.1.77.1.5.4"},
    {"OPV", "Ophthalmic Visual Field", "1.2.840.10008.5.1.4.1.1.80.1"},
    {"OSS", "Optical Surface Scan", "1.2.840.10008.5.1.4.1.1.68.1"},
    {"PLAN", "Plan", "1.2.840.10008.5.1.4.1.1.481.5"},
    {"REG", "Registration", ""},
    {"RESP", "Respiratory Waveform", "1.2.840.10008.5.1.4.1.1.9.6.1"},
    {"RWV", "Real World Value Map", "1.2.840.10008.5.1.4.1.1.67"},
    {"SEG", "Segmentation", "1.2.840.10008.5.1.4.1.1.66.4"},
    {"SMR", "Stereometric Relationship", "1.2.840.10008.5.1.4.1.1.77.1.5.3"},
    {"SRF", "Subjective Refraction", "1.2.840.10008.5.1.4.1.1.78.4"},
    {"STAIN", "Automated Slide Stainer", "1.2.840.10008.5.1.4.1.1.77.1.6"},
    {"VA", "Visual Acuity", "1.2.840.10008.5.1.4.1.1.78.5"},
};

constexpr KRMModalityEntry kAdded[] = {
    {"DXPA", "Cephalometric PA X-ray", "1.2.840.10008.5.1.4.1.1.1.1"},
};

constexpr KRMModalityEntry kRetired[] = {
    {"AS", "Angioscopy (retired)", ""},
    {"CD", "Color Flow Doppler (retired)", ""},
    {"CF", "Cinefluorography (retired)", ""},
    {"CP", "Culposcopy (retired)", ""},
    {"CS", "Cystoscopy (retired)", ""},
    {"DD", "Duplex Doppler (retired)", ""},
    {"DF", "Digital Fluoroscopy (retired)", ""},
    {"DM", "Digital Microscopy (retired)", ""},
    {"DS", "Digital Subtraction Angiography (retired)", ""},
    {"EC", "Echocardiography (retired)", ""},
    {"FA", "Fluorescein Angiography (retired)", ""},
    {"FS", "Fundoscopy (retired)", ""},
    {"LP", "Laparoscopy (retired)", ""},
    {"MA", "Magnetic Resonance Angiography (retired)", "1.2.840.10008.5.1.4.1.1.501.6"},
    {"MS", "Magnetic Resonance Spectroscopy (retired)", "1.2.840.10008.5.1.4.1.1.501.6"},
    {"ST", "Single-Photon Emission Computed Tomography (SPECT) (retired)", "1.2.840.10008.5.1.4.1.1.77.1.5.4"},
    {"VF", "Videofluorography (retired)", ""},
};

constexpr const char* kModalityTablesBodyParts[kBodyPartCount] = {
    "SKULL", "CSPINE",   "TSPINE", "SSPINE", "COCCYX", "CHEST", "CLAVICLE",  "BREAST",
    "ABDOMEN", "PELVIS", "HIP",    "SHOULDER", "ELBOW", "KNEE", "ANKLE",     "HAND",
    "FOOT",  "EXTREMITY", "HEAD",  "HEART",  "NECK",   "LEG",   "ARM",       "JAW",
};

template <size_t N>
const KRMModalityEntry* FindIn(const KRMModalityEntry (&table)[N], const char* code)
{
    for (const KRMModalityEntry& entry : table)
        if (strcasecmp(entry.code, code) == 0)
            return &entry;
    return nullptr;
}

CString SortKey(const KRMModalityEntry* entry, bool byDescription)
{
    return byDescription ? OSPTranslate(entry->description) : CString(entry->code);
}

CString ComboItemText(const KRMModalityEntry* entry, bool descriptionFirst)
{
    const CString description = OSPTranslate(entry->description);
    CString text;
    if (descriptionFirst)
        text.Format("%s\n%s", description.GetString(), entry->code);
    else
        text.Format("%s\n%s", entry->code, description.GetString());
    return text;
}

void SetEntryData(COCTRLP2StringComboBox* combo, int index, const KRMModalityEntry* entry)
{
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(entry));
    combo->SetItemData64(index, static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32));
}

// Only addresses from the tables count: an item's data may hold anything a
// caller put there.
const KRMModalityEntry* EntryFromData(uint64_t value)
{
    const auto* entry = reinterpret_cast<const KRMModalityEntry*>(static_cast<uintptr_t>(value));
    for (const KRMModalityEntry& e : kMain)
        if (&e == entry)
            return entry;
    for (const KRMModalityEntry& e : kAdded)
        if (&e == entry)
            return entry;
    for (const KRMModalityEntry& e : kRetired)
        if (&e == entry)
            return entry;
    return nullptr;
}

}  // namespace

const KRMModalityEntry* GetModalityEntry(int index)
{
    return index >= 0 && index < kModalityMainCount ? &kMain[index] : nullptr;
}

const KRMModalityEntry* FindModalityEntry(const char* code)
{
    if (!code)
        return nullptr;
    if (const KRMModalityEntry* entry = FindIn(kMain, code))
        return entry;
    if (const KRMModalityEntry* entry = FindIn(kAdded, code))
        return entry;
    return FindIn(kRetired, code);
}

CString GetModalityDescription(const char* code)
{
    const KRMModalityEntry* entry = FindModalityEntry(code);
    return entry ? CString(entry->description) : CString();
}

CString GetModalitySopClassUid(const char* code)
{
    const KRMModalityEntry* entry = FindModalityEntry(code);
    return entry ? CString(entry->sopClassUid) : CString();
}

bool IsKnownModality(const char* code, bool mainOnly)
{
    if (!code)
        return false;
    return mainOnly ? FindIn(kMain, code) != nullptr : FindModalityEntry(code) != nullptr;
}

void ListModalities(KRMModalityEntryArray& entries, bool sort, bool byDescription)
{
    for (const KRMModalityEntry& entry : kMain)
        entries.Add(&entry);
    if (sort)
        SortModalityEntries(entries, byDescription);
}

void AddModalityEntry(KRMModalityEntryArray& entries, const char* code, bool sort, bool byDescription)
{
    if (const KRMModalityEntry* entry = FindModalityEntry(code))
        entries.Add(entry);
    if (sort)
        SortModalityEntries(entries, byDescription);
}

void SortModalityEntries(KRMModalityEntryArray& entries, bool byDescription)
{
    const int count = static_cast<int>(entries.GetSize());
    if (count < 2)
        return;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < count; ++i) {
            if (std::strcmp(SortKey(entries[i], byDescription), SortKey(entries[i + 1], byDescription)) > 0) {
                const KRMModalityEntry* first = entries[i];
                entries[i] = entries[i + 1];
                entries[i + 1] = first;
                exchanged = true;
            }
        }
    }
}

void FillModalityListCtrl(CListCtrl* list, bool checkBoxes, bool designationFirst)
{
    if (!list)
        return;
    CWaitCursor wait;
    list->DeleteAllItems();
    while (list->GetColumnCount() > 0)
        list->DeleteColumn(0);
    list->InsertColumn(0, "Modality");
    list->InsertColumn(1, designationFirst ? "DICOM Modality Designation" : "Description");
    OSPListSetFullRowSelect(list);
    if (checkBoxes)
        OSPListSetCheckBoxes(list);
    for (int i = 0; i < kModalityMainCount; ++i) {
        const KRMModalityEntry& entry = kMain[i];
        const int row = list->InsertItem(list->GetItemCount(), designationFirst ? entry.description : entry.code);
        list->SetItemData(row, reinterpret_cast<DWORD_PTR>(&entry));
        list->SetItemText(row, 1, designationFirst ? entry.code : entry.description);
    }
    OSPListAutoSizeColumns(list, 20, 0, 50, 0);
}

void CheckModalitiesInListCtrl(CListCtrl* list, const CStringArray& codes)
{
    if (!list)
        return;
    const int rows = list->GetItemCount();
    for (INT_PTR c = 0; c < codes.GetSize(); ++c) {
        for (int row = 0; row < rows; ++row) {
            const KRMModalityEntry* entry = EntryFromData(list->GetItemData(row));
            if (entry && strcasecmp(entry->code, codes[c]) == 0) {
                list->SetCheck(row, TRUE);
                break;
            }
        }
    }
}

int GetCheckedModalities(CListCtrl* list, CStringArray& codes)
{
    codes.RemoveAll();
    if (!list)
        return 0;
    const int rows = list->GetItemCount();
    for (int row = 0; row < rows; ++row) {
        if (!list->GetCheck(row))
            continue;
        if (const KRMModalityEntry* entry = EntryFromData(list->GetItemData(row)))
            codes.Add(entry->code);
    }
    return static_cast<int>(codes.GetSize());
}

void FillModalityCombo(COCTRLP2StringComboBox* combo, bool addBlank, const char* code, bool descriptionFirst)
{
    if (!combo)
        return;
    combo->ResetContent();
    for (const KRMModalityEntry& entry : kMain) {
        const int index = combo->AddItemText(ComboItemText(&entry, descriptionFirst));
        SetEntryData(combo, index, &entry);
    }
    if (addBlank)
        AddBlankModalityComboItem(combo);
    SelectModalityComboItem(combo, code);
}

void AddModalityComboItem(COCTRLP2StringComboBox* combo, const char* code, bool descriptionFirst)
{
    const KRMModalityEntry* entry = FindModalityEntry(code);
    if (!combo || !entry)
        return;
    const int index = combo->AddItemText(ComboItemText(entry, descriptionFirst));
    SetEntryData(combo, index, entry);
}

void AddBlankModalityComboItem(COCTRLP2StringComboBox* combo)
{
    if (!combo)
        return;
    const int index = combo->AddItemText(" \n ");
    combo->SetItemData64(index, 0, 0);
}

void SelectModalityComboItem(COCTRLP2StringComboBox* combo, const char* code)
{
    if (!combo)
        return;
    const KRMModalityEntry* entry = code && *code ? FindModalityEntry(code) : nullptr;
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(entry));
    combo->SelectItemData64(static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32));
}

CString GetComboSelectedModality(COCTRLP2StringComboBox* combo)
{
    if (!combo || combo->GetCurSel() < 0)
        return CString();
    const KRMModalityEntry* entry = EntryFromData(combo->GetItemData64(combo->GetCurSel()));
    return entry ? CString(entry->code) : CString();
}

CString GetDefaultBodyPart(const char* modality)
{
    if (!modality)
        return CString();
    if (strcasecmp(modality, "IO") == 0 || strcasecmp(modality, "PX") == 0)
        return "JAW";
    if (strcasecmp(modality, "DX") == 0)
        return "SKULL";
    return CString();
}

const char* GetBodyPartName(int index)
{
    return index >= 0 && index < kBodyPartCount ? kModalityTablesBodyParts[index] : nullptr;
}

void FillBodyPartCombo(CComboBox* combo, bool addBlank)
{
    if (!combo)
        return;
    combo->ResetContent();
    if (addBlank) {
        const int index = combo->AddString(" ");
        combo->SetItemData(index, static_cast<DWORD_PTR>(-1));
    }
    for (int i = 0; i < kBodyPartCount; ++i) {
        const int index = combo->AddString(kModalityTablesBodyParts[i]);
        combo->SetItemData(index, static_cast<DWORD_PTR>(i));
    }
}

void SelectBodyPartCombo(CComboBox* combo, const char* modality, const char* bodyPart, bool lock)
{
    if (!combo)
        return;
    CString text = GetDefaultBodyPart(modality);
    if (lock)
        combo->EnableWindow(text.IsEmpty());
    if (text.IsEmpty())
        text = bodyPart ? bodyPart : "";
    if (text.IsEmpty())
        text = " ";
    const int count = combo->GetCount();
    const size_t length = std::strlen(text);
    for (int i = 0; i < count; ++i) {
        CString item;
        combo->GetLBText(i, item);
        if (strncasecmp(item, text, length) == 0) {
            combo->SetCurSel(i);
            return;
        }
    }
    combo->SetCurSel(0);
}

CString GetComboSelectedBodyPart(CComboBox* combo)
{
    if (!combo)
        return CString();
    const int selected = combo->GetCurSel();
    if (selected < 0)
        return CString();
    const auto data = static_cast<intptr_t>(combo->GetItemData(selected));
    const char* name = data >= 0 && data < kBodyPartCount ? kModalityTablesBodyParts[data] : nullptr;
    return name ? CString(name) : CString();
}
