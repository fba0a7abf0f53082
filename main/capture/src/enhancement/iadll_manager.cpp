/*
 * Keeps the list of image filter plug-ins found in a folder and makes them reachable by GUID,
 * display name, file name or toolbar button. Loading scans the folder and fills m_entries; the
 * lookups, the button builders and ApplyRealTimeFilter then work on that same list. A plug-in's
 * position in it decides its button id, so buttons have to be built again once the list has
 * changed. Key 0 stands for no filter, and kRulesKey hands the choice to the rules, image by
 * image.
 */
#include "capture/iadll_manager.h"

#include <memory>
#include <new>

#include "capture/iadll_rules.h"
#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "platform/ui/gdi_bitmap.h"
#include "utility/folders_scan.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

constexpr UINT kColorPermissionButton = 329;
constexpr UINT kLargePermissionButton = 330;
constexpr UINT kRulesButton = 339;
constexpr UINT kRulesOptionsButton = 340;
// Inclusive range with room for 40 plug-ins: the one at index 3 gets id 128, and index 39 gets the
// last id, 164.
constexpr UINT kFirstFilterButton = 125;
constexpr UINT kLastFilterButton = 164;
// Room for 30 options buttons, numbered by list index just like the filter buttons.
constexpr UINT kFirstOptionsButton = 32929;
constexpr UINT kLastOptionsButton = 32958;
// The high byte is set, which RGB() never does, so this value cannot be confused with a real
// colour, not even white (0x00FFFFFF).
constexpr COLORREF kIadllManagerNoBackground = 0xFFFFFFFF;
constexpr COLORREF kIadllManagerMagenta = RGB(255, 0, 255);

void AddPluginButton(COCTRLPGraphicButtonListCtrl* list, UINT id, INT_PTR index, CIADLLEntry* entry,
                     COLORREF first, COLORREF second)
{
    list->AddButton(id, 0, entry->GetName(), entry->GetDescription(), 0, TRUE, first, second, nullptr, nullptr,
                    kIadllManagerMagenta);
    // The list's user values are 32 bits: they hold the plug-in's index.
    list->SetButtonData(id, static_cast<DWORD>(index));
    // The bitmap pointer is owned from here on and passes to the list, so GetBitmap has to hand
    // out a bitmap that the entry does not delete itself. With a null result the button simply
    // gets no image.
    if (CBitmap* bitmap = entry->GetBitmap(kIadllManagerMagenta))
        list->SetButtonImage(id, std::unique_ptr<CBitmap>(bitmap), kIadllManagerMagenta);
}

}  // namespace

// The program folder of this system is the data root's "Bin".
void CIADLLManager::LoadExtensions() { LoadExtensionsFrom(theConfiguration.GetBinFolder()); }

// May be called again on a filled list: plug-ins already listed keep their entries, new files are
// appended, and entries whose file has gone are dropped at the end.
void CIADLLManager::LoadExtensionsFrom(const char* folder)
{
    CStringArray found;
    OSPFindFiles(folder, "*.IADLL", found, FALSE, TRUE);
    for (INT_PTR i = 0; i < found.GetSize(); ++i) {
        CString path;
        // Building the path from the folder and the bare file name gives the same text on each
        // scan of the same folder, which the comparison below depends on to recognise known
        // plug-ins.
        path.Format("%s/%s", folder, OSPGetFileName(found[i]).GetString());
        bool known = false;
        for (INT_PTR j = 0; j < m_entries.GetSize() && !known; ++j)
            known = m_entries[j]->GetPath().CompareNoCase(path) == 0;
        if (known)
            continue;
        auto* entry = new (std::nothrow) CIADLLEntry(path);
        // Running out of memory ends the adding, but the entries made so far stay and the clean-up
        // below still runs.
        if (!entry)
            break;
        m_entries.Add(entry);
    }
    // A scan that finds nothing returns before the clean-up, so the entries already listed stay as
    // they are.
    if (found.GetSize() == 0)
        return;
    // Runs backwards because RemoveAt moves later entries down; going forwards would skip the
    // entry that follows a removed one.
    for (INT_PTR i = m_entries.GetSize() - 1; i >= 0; --i)
        if (!OSPFileExists(m_entries[i]->GetPath())) {
            delete m_entries[i];
            m_entries.RemoveAt(i);
        }
}

// Unmount needs a living entry, so it comes before the delete. Pointers obtained from the list
// earlier are dangling afterwards.
void CIADLLManager::UnloadAll()
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        m_entries[i]->Unmount();
        delete m_entries[i];
    }
    m_entries.RemoveAll();
}

// Returns the first entry with this GUID, or -1. Key 0 gets no special treatment here, which is
// why the callers test for it first.
int CIADLLManager::FindIndexByGUID(uint64_t key) const
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        if (m_entries[i]->GetGUID() == key)
            return static_cast<int>(i);
    return -1;
}

// Gives an empty string for key 0 and for a key whose plug-in is not loaded.
CString CIADLLManager::GetFilterDisplayName(uint64_t key, const char* prefix) const
{
    CString name;
    if (key == kRulesKey) {
        name.Format(OSPTranslate("%sReal-Time Filter Rules"), prefix ? prefix : "");
    } else if (key != 0) {
        const int index = FindIndexByGUID(key);
        if (index >= 0)
            name.Format(OSPTranslate("%s%s"), prefix ? prefix : "", m_entries[index]->GetName().GetString());
    }
    return name;
}

// Appends in list order without clearing the array first.
void CIADLLManager::ListDisplayNames(CStringArray& names, const char* prefix) const
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        names.Add(CString(prefix ? prefix : "") + m_entries[i]->GetName());
}

// The prefix must be the one given to ListDisplayNames: with prefix "F: " and a plug-in named
// "Invert", the text "f: invert" matches. If names repeat, the first entry wins.
uint64_t CIADLLManager::FindGUIDByDisplayName(const char* text, const char* prefix) const
{
    if (!text || !*text)
        return 0;
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        if ((CString(prefix ? prefix : "") + m_entries[i]->GetName()).CompareNoCase(text) == 0)
            return m_entries[i]->GetGUID();
    return 0;
}

uint64_t CIADLLManager::FindGUIDByFileName(const char* path) const
{
    // The folder is left out of the comparison, so a stored path still finds its plug-in after the
    // folder has moved.
    const CString wanted = OSPGetBaseName(path ? path : "");
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        if (OSPGetBaseName(m_entries[i]->GetPath()).CompareNoCase(wanted) == 0)
            return m_entries[i]->GetGUID();
    return 0;
}

COIPImage* CIADLLManager::ApplyRealTimeFilter(uint64_t key, BOOL stamp, const COIPImage* image, const char* fileName,
                                              const tagImageAttributes* record, CString& outputName,
                                              OSPPositionCallback progress) const
{
    // Set before any test, so each early return below leaves the caller with a text to show beside
    // the null image.
    outputName = OSPTranslate("<No applicable RTF Rule>");
    // Remembered now because key is overwritten with the rule's filter, while the output name
    // still has to tell the two cases apart.
    const bool byRule = key == kRulesKey;
    if (byRule)
        key = GetIADLLRules().FindMatchingKey(image, record);
    if (key == 0)
        return nullptr;
    const int index = FindIndexByGUID(key);
    // Also reached when a matching rule names a plug-in that is no longer loaded.
    if (index < 0)
        return nullptr;
    CIADLLEntry* entry = m_entries[index];
    if (byRule)
        outputName.Format("Rule: %s", entry->GetName().GetString());
    else
        outputName = entry->GetName();
    return entry->ApplyToImage(stamp, image, fileName, record, progress);
}

void CIADLLManager::AddFilterButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF first, COLORREF second) const
{
    // Without plug-ins even the permission and rules buttons are left out.
    if (!list || m_entries.GetSize() == 0)
        return;
    if (list->GetCount() > 0)
        list->AddSeparator(0, 0);
    list->AddButton(kColorPermissionButton, 240, OSPTranslate("Allow Real Time Filters On Color Images"), "", 0,
                    TRUE, first, second, nullptr, nullptr, kIadllManagerMagenta);
    list->SetButtonBackground(kColorPermissionButton, RGB(192, 192, 192));
    CString largeTip;
    // The limit is written into the text here, so a later change of the setting shows only when
    // the buttons are built again.
    largeTip.Format(OSPTranslate("Large images are currently defined to have a dimension greater than %lu pixels"),
                    static_cast<unsigned long>(theConfiguration.m_realTimeFilterSizeLimit));
    list->AddButton(kLargePermissionButton, 240, OSPTranslate("Allow Real Time Filters On Large Images"), largeTip,
                    0, TRUE, first, second, nullptr, nullptr, kIadllManagerMagenta);
    list->SetButtonBackground(kLargePermissionButton, RGB(192, 192, 192));
    list->AddSeparator(0, 0);
    list->AddButton(kRulesButton, 666, OSPTranslate("Real-Time Filter Rules"),
                    OSPTranslate("Runs the corresponding Real Time Filter as defined by the Real Time Filter Rules"),
                    0, TRUE, first, second, nullptr, nullptr, kIadllManagerMagenta);
    list->SetButtonBackground(kRulesButton, kIadllManagerMagenta);
    list->AddSeparator(0, 0);
    for (INT_PTR i = 0; i < m_entries.GetSize() && kFirstFilterButton + i <= kLastFilterButton; ++i)
        AddPluginButton(list, static_cast<UINT>(kFirstFilterButton + i), i, m_entries[i], first, second);
}

void CIADLLManager::UpdateFilterButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF on) const
{
    if (!list || m_entries.GetSize() == 0)
        return;
    // One stored key drives the rules button and the plug-in buttons, while the two permission
    // buttons have settings of their own.
    const uint64_t selected = static_cast<uint64_t>(theConfiguration.m_defaultRealTimeFilterId);
    const auto show = [list, on](UINT id, bool isOn, const char* text) {
        CString caption;
        caption.Format(isOn ? "ON - %s" : "OFF - %s", text);
        list->SetButtonText(id, caption);
        list->SetButtonBackground(id, isOn ? on : kIadllManagerNoBackground);
    };
    show(kColorPermissionButton, theConfiguration.m_realTimeFiltersOnColor != 0,
         "Allow Real Time Filters On Color Images");
    show(kLargePermissionButton, theConfiguration.m_realTimeFiltersOnLarge != 0,
         "Allow Real Time Filters On Large Images");
    show(kRulesButton, selected == kRulesKey, "Real-Time Filter Rules");
    // The test for 0 keeps a plug-in that reports GUID 0 from showing as ON when no filter is
    // selected.
    for (INT_PTR i = 0; i < m_entries.GetSize() && kFirstFilterButton + i <= kLastFilterButton; ++i)
        show(static_cast<UINT>(kFirstFilterButton + i), selected != 0 && m_entries[i]->GetGUID() == selected,
             m_entries[i]->GetName());
}

uint64_t CIADLLManager::GetKeyForButton(UINT id) const
{
    if (id == kRulesButton)
        return kRulesKey;
    // The lower bound is tested before the subtraction, because an unsigned id below the range
    // would wrap to a huge index.
    if (id >= kFirstFilterButton && id <= kLastFilterButton && id - kFirstFilterButton < m_entries.GetSize())
        return m_entries[id - kFirstFilterButton]->GetGUID();
    return 0;
}

void CIADLLManager::AddOptionsButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF first, COLORREF second) const
{
    if (!list)
        return;
    list->AddButton(kRulesOptionsButton, 665, OSPTranslate("Real-Time Filter Rules Options"),
                    OSPTranslate("Permits you to edit the Real-Time Filter Rules"), 0, TRUE, first, second, nullptr,
                    nullptr, kIadllManagerMagenta);
    list->AddSeparator(0, 0);
    // Plug-ins without an options export leave gaps in the ids: if only entries 0 and 2 have one,
    // the ids are 32929 and 32931. ShowOptionsForButton can therefore turn an id straight back
    // into an index.
    for (INT_PTR i = 0; i < m_entries.GetSize() && kFirstOptionsButton + i <= kLastOptionsButton; ++i)
        if (m_entries[i]->HasExport(CIADLLEntry::kOptions))
            AddPluginButton(list, static_cast<UINT>(kFirstOptionsButton + i), i, m_entries[i], first, second);
}

// Returns the plug-in's GUID only if its ShowOptions succeeded, otherwise 0, as for an id outside
// the range.
uint64_t CIADLLManager::ShowOptionsForButton(UINT id) const
{
    if (id < kFirstOptionsButton || id > kLastOptionsButton || id - kFirstOptionsButton >= m_entries.GetSize())
        return 0;
    CIADLLEntry* entry = m_entries[id - kFirstOptionsButton];
    return entry->ShowOptions() ? entry->GetGUID() : 0;
}

CIADLLManager& GetIADLLManager()
{
    static CIADLLManager manager;
    return manager;
}
