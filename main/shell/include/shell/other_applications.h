// The workstation's other applications: the one list of programs the
// operator may start for the image on screen, kept in the Configs folder as
// "OtherAppDefinitions.DAT", with the maker's presets added whenever one is
// missing.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "utility/other_applications.h"

class COCTRLPGraphicButtonListCtrl;

// Button ids of the image pages' launch menu: the menu itself, and the
// definition at index i as kLaunchApplicationButtonId + i.
constexpr UINT kLaunchApplicationButtonId = 250;
constexpr UINT kLaunchApplicationBitmap = 284;

class COtherApplications {
public:
    virtual ~COtherApplications() = default;

    // Installs the image variables, loads the file (or writes the presets
    // into a new one), adds missing presets and converts the presets' short
    // command-line forms in memory. A file that cannot be read is kept as
    // "<file>.unreadable" before the presets are written over it.
    void Initialize();
    CString GetDefinitionsFilePath() const;
    // FALSE with the reason in OSPLastError; the old file stays whole.
    BOOL Save();
    // newFile: every preset, the assistant ones enabled; otherwise only the
    // presets whose name is missing (exact case), all disabled. Saves.
    void AddPresets(BOOL newFile);
    // "<Unknown>" out of range.
    CString GetName(int index) const;

    // The dataset may be null (no image open).
    BOOL LaunchByIndex(int index, const Ko::Dicom::Dataset* dataset);
    BOOL LaunchByName(const char* name, const Ko::Dicom::Dataset* dataset);
    // Sorts the list by name and adds the "Launch Application" menu with
    // one button per enabled definition; nothing when none is enabled.
    void AddLaunchButtons(COCTRLPGraphicButtonListCtrl& buttons);
    void ConvertCommandLines();

    COSPOtherApplicationList& GetList() { return m_list; }
    const COSPOtherApplicationList& GetList() const { return m_list; }

private:
    COSPOtherApplicationList m_list;
};

extern COtherApplications theOtherApplications;

// The running-window search of single-instance definitions over the X11
// top-level windows: title and class both contain their texts, ignoring
// case, an empty text not compared. Without a display nothing is found.
void InstallOtherApplicationWindowFinder();
BOOL FindAndActivateOtherApplicationWindow(const char* titleText, const char* classText);
