// CEditImageNotesDlg: one image with its information and its notes, the
// Image Comments (0020,4000) of its dataset, for editing. The caller sets
// the image and the dataset (both borrowed) before DoModal; OK writes the
// trimmed notes into the dataset, split at ";" into values, and saves
// nothing else. An on-screen keyboard below the notes can be expanded for
// touch screens when on-screen keyboards are switched on.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/multiple_window_control.h"
#include "controls/on_screen_keyboard.h"
#include "controls/owner_drawn_button.h"
#include "Ko/DicomDataset.h"
#include "imaging_ui/image_viewer_control.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"

class COIPImage;

class CEditImageNotesDlg : public CDialog {
public:
    static constexpr UINT IDD = 185;
    static constexpr UINT IDC_VIEWER = 1007;
    static constexpr UINT IDC_NOTES = 1008;
    static constexpr UINT IDC_KEYBOARD_BAR = 1087;
    static constexpr UINT IDC_KEYBOARD = 1090;
    static constexpr UINT IDC_INFORMATION = 1143;
    static constexpr UINT IDC_NOTES_LABEL = 1245;

    explicit CEditImageNotesDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSizing(UINT side, LPRECT rect) override;

    // Whether the keyboard is shown expanded: one state for the whole run,
    // shared by every dialog that hosts a keyboard.
    static BOOL& OnScreenKeyboardExpanded();

    COIPImage* m_image = nullptr;
    Ko::Dicom::Dataset m_dataset{nullptr};

    CEdit& GetNotesEdit() { return m_notes; }
    COCTRLPButton& GetKeyboardBar() { return m_keyboardBar; }
    COCTRLPOnScreenKeyboard& GetKeyboard() { return m_keyboard; }
    COCTRLPMultipleWindowControl& GetInformation() { return m_information; }
    COIPImageViewerControl& GetViewer() { return m_viewer; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void LoadNotes();
    void SaveNotes();
    void OnToggleKeyboard();

    COCTRLPMultipleWindowControl m_information;
    CEdit m_notes;
    COCTRLPColorStatic m_notesLabel;
    COCTRLPButton m_keyboardBar;
    COCTRLPOnScreenKeyboard m_keyboard;
    COCTRLPButtonWithHelp m_ok;
    COCTRLPButtonWithHelp m_cancel;
    CRect m_initialRect;
    COIPImageViewerControl m_viewer;
};
