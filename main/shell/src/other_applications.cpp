/*
 * Manages the list of external programs the user can launch with an image. Initialize installs the
 * hooks the list relies on, loads the definitions file, fills in presets and converts the stored
 * command lines. After that, entries are launched by index or name, and AddLaunchButtons offers
 * the enabled ones in a button list. An entry's index ties its button to its launch, so the list
 * must keep its order while such buttons are in use.
 */
#include "shell/other_applications.h"

#include <cstdio>
#include <memory>

#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "platform/ui/cursor.h"
#include "shell/command_line_macros.h"
#include "shell/image_variables.h"
#include "utility/application_variables.h"
#include "utility/last_error.h"
#include "utility/paths_status.h"

COtherApplications theOtherApplications;

namespace {

constexpr const char* kDefinitionsFileName = "OtherAppDefinitions.DAT";
constexpr const char* kUnreadableSuffix = ".unreadable";
constexpr COLORREF kMagenta = 0xFF00FF;

struct Preset {
    const char* name;
    int location;
    const char* program;
    const char* registryValuePath;
    const char* commandLine;  // inside the quotes
    bool assistant;
};

constexpr const char* kAssistantKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\ApplicationLocations\\QMe4";

// The name identifies a preset in the stored list. Changing a name here makes AddPresets treat it
// as a new entry and leaves the old one beside it.
const Preset kPresets[] = {
    {"Orvane Quillmoss", OSPLocationRegistryKeyAndProgram, "RUVezidovov.exe", kAssistantKey,
     "<<TempImageFile_JPEG>>", true},
    {"Orvane Quillmoss - Permanently Exported Image", OSPLocationRegistryKeyAndProgram, "RUVezidovov.exe",
     kAssistantKey, "<<ImageFile_JPEG(C:\\[[LastName]]_[[FirstName]]_[[Last4ID]]_[[DateTag]][[TimeTag]].JPG)>>", true},
    {"Partner A 3D Viewer", OSPLocationRegistryKeyAndProgram, "PartnerA3D.EXE",
     "HKEY_CLASSES_ROOT\\PartnerA\\3D Visualization Application\\InstallDir", "<<TempImageDir_DICOMSF_DCM>>", false},
    {"Partner B 3D Viewer", OSPLocationProgramPath, "C:\\Program Files\\PartnerB\\Viewer\\PartnerBViewer.bat", "",
     "<<ImageFile_DICOM(C:\\Program Files\\PartnerB\\Viewer\\Dicom3DVolume.DCM)>>", false},
    {"Partner C Classic 3D Viewer", OSPLocationRegistryKeyAndProgram, "PartnerCClassic.EXE",
     "HKEY_CURRENT_USER\\Software\\PartnerC\\Classic\\Defaults\\InstallDir", "<<TempImageDir_DICOMSF_DCM>>", false},
    {"Partner C Volume 3D Viewer", OSPLocationRegistryKeyAndProgram, "PartnerCVolume.EXE",
     "HKEY_CURRENT_USER\\Software\\PartnerC\\Volume\\Defaults\\InstallDir", "<<TempImageDir_DICOMSF_DCM>>", false},
    {"Partner C Exam 3D Viewer", OSPLocationRegistryKeyAndProgram, "PartnerCExam.EXE",
     "HKEY_CURRENT_USER\\Software\\PartnerC\\Exam\\Defaults\\InstallDir", "<<TempImageDir_DICOMSF_DCM>>", false},
};

COSPOtherApplicationEntry MakePreset(const Preset& preset, BOOL enabled)
{
    COSPOtherApplicationEntry entry;
    entry.m_name = preset.name;
    entry.m_enabled = enabled;
    entry.m_location = preset.location;
    entry.m_program = preset.program;
    entry.m_registryKey = preset.registryValuePath;
    // The quotes keep a path with blanks together as one argument once the macro is expanded:
    // <<TempImageFile_JPEG>> is stored as "<<TempImageFile_JPEG>>", quotes included.
    entry.m_arguments = CString("\"") + preset.commandLine + "\"";
    return entry;
}

// The site's definitions must outlive a file this version cannot read: the
// presets are about to be written over it.
void KeepUnreadableFile(const CString& path)
{
    const CString kept = path + kUnreadableSuffix;
    // Renaming onto an existing file fails on some platforms, so an earlier kept copy is deleted
    // first. One kept copy exists at a time, the newest.
    std::remove(kept.GetString());
    std::rename(path.GetString(), kept.GetString());
}

}  // namespace

// Without a file, the first AddPresets call adds the whole set and the second finds each name
// present. With a loaded file, the second call adds just the presets it lacks, disabled. After an
// unreadable file the presets also come in disabled, since the file had existed.
void COtherApplications::Initialize()
{
    OSPSetVariableHook(ExpandImageVariableHook);
    InstallOtherApplicationWindowFinder();
    const CString path = GetDefinitionsFilePath();
    if (OSPFileExists(path)) {
        if (!m_list.Load(path))
            KeepUnreadableFile(path);
    } else {
        AddPresets(TRUE);
    }
    AddPresets(FALSE);
    // This runs after the save in AddPresets, so the converted text is in memory and reaches the
    // file with a later save.
    ConvertCommandLines();
}

CString COtherApplications::GetDefinitionsFilePath() const
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetConfigsFolder().GetString(), kDefinitionsFileName);
    return path;
}

BOOL COtherApplications::Save() { return m_list.Save(GetDefinitionsFilePath()); }

void COtherApplications::AddPresets(BOOL newFile)
{
    for (const Preset& preset : kPresets) {
        int index = -1;
        if (!newFile && m_list.FindByName(preset.name, index))
            continue;
        // Only assistant presets start enabled, and only when there was no definitions file. In
        // the other cases the site has to switch a preset on itself.
        m_list.AddOrReplace(MakePreset(preset, newFile && preset.assistant ? TRUE : FALSE));
    }
    Save();
}

CString COtherApplications::GetName(int index) const
{
    const COSPOtherApplicationEntry* entry = m_list.GetAt(index);
    return entry != nullptr ? entry->m_name : CString("<Unknown>");
}

BOOL COtherApplications::LaunchByIndex(int index, const Ko::Dicom::Dataset* dataset)
{
    if (m_list.GetAt(index) == nullptr)
        return FALSE;
    CWaitCursor wait;
    // The list carries the dataset as a plain integer, so the pointer must stay valid for as long
    // as the launch uses it.
    return m_list.Launch(index, reinterpret_cast<uintptr_t>(dataset));
}

BOOL COtherApplications::LaunchByName(const char* name, const Ko::Dicom::Dataset* dataset)
{
    CWaitCursor wait;
    return m_list.LaunchByName(name, reinterpret_cast<uintptr_t>(dataset));
}

void COtherApplications::ConvertCommandLines()
{
    for (int i = 0; i < m_list.GetCount(); ++i) {
        COSPOtherApplicationEntry* entry = m_list.GetAt(i);
        entry->m_arguments = ConvertCommandLineMacros(entry->m_arguments);
    }
}

void COtherApplications::AddLaunchButtons(COCTRLPGraphicButtonListCtrl& buttons)
{
    if (m_list.CountEnabled() == 0)
        return;
    // Sorting has to come before the buttons are made, because the loop below turns each entry's
    // position into its button id and data. A later sort would make buttons point to other
    // entries.
    m_list.SortByName();
    if (buttons.GetCount() > 0)
        buttons.AddSeparator(5, 0);
    buttons.AddButtonWithSubList(kLaunchApplicationButtonId, kLaunchApplicationBitmap, "Launch Application", nullptr,
                                 0, TRUE, 0, 0, nullptr, nullptr, kMagenta);
    COCTRLPGraphicButtonListCtrl* menu = buttons.GetSubList(kLaunchApplicationButtonId);
    if (menu == nullptr)
        return;
    for (int i = 0; i < m_list.GetCount(); ++i) {
        const COSPOtherApplicationEntry* entry = m_list.GetAt(i);
        if (!entry->m_enabled)
            continue;
        // Disabled entries leave gaps in the ids. If entry 1 is disabled, entries 0 and 2 get base
        // + 0 and base + 2, so id minus base still gives the list index.
        const UINT id = kLaunchApplicationButtonId + static_cast<UINT>(i);
        menu->AddButton(id, kLaunchApplicationBitmap, entry->m_name, nullptr, 0, TRUE, 0, 0, nullptr, nullptr,
                        kMagenta);
        menu->SetButtonData(id, static_cast<DWORD>(i));
        // GetIcon hands over a bitmap that this code owns. It moves on to the button, and without
        // an icon the button keeps the general launch bitmap.
        std::unique_ptr<CBitmap> icon(entry->GetIcon());
        if (icon)
            menu->SetButtonImage(id, std::move(icon), kMagenta);
    }
}
