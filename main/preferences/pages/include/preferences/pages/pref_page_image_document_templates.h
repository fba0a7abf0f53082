// CPrefPageImageDocumentTemplates: "Document Templates": where documents made
// from templates are saved and how they are named, and which word processor
// opens them. All kept in the per-computer file.
#pragma once

#include "controls/scrollable_options_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

// Declares a dialog page with two groups of controls, one for naming and placing documents and one
// for the word processor's path. The controls are held by value, so they live as long as the page.
// Button clicks reach the page through OnCommand, and the browse and search actions have handlers
// of their own.
class CPrefPageImageDocumentTemplates : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26060;
    // Windows dialogs use 0xFFFF for static text that needs no lookup, so it is not a unique key.
    static constexpr UINT IDC_NAMING_LABEL = 0xFFFF;
    static constexpr UINT IDC_TEMPORARY_FILE = 2118;
    static constexpr UINT IDC_SAVE_IN_FOLDER = 1311;
    static constexpr UINT IDC_FOLDER_LABEL = 1006;
    static constexpr UINT IDC_FOLDER = 1553;
    static constexpr UINT IDC_CHOOSE_FOLDER = 1019;
    static constexpr UINT IDC_FORMAT_LABEL = 1016;
    // Both ends count: 1271 to 1274 is four IDs, as many as m_formats has elements. Moving either
    // end means resizing that array.
    static constexpr UINT IDC_FORMAT_FIRST = 1271;
    static constexpr UINT IDC_FORMAT_LAST = 1274;
    static constexpr UINT IDC_WORD_LABEL = 1554;
    static constexpr UINT IDC_WORD = 1552;
    static constexpr UINT IDC_CHOOSE_WORD = 1018;
    static constexpr UINT IDC_SEARCH_WORD = 1488;
    static constexpr UINT IDC_LARGE_IMAGES = 2129;

    CPrefPageImageDocumentTemplates();
    ~CPrefPageImageDocumentTemplates() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnChooseWordProcessor();
    void OnChooseFolder();
    void OnSearchWordProcessor();

protected:
    void CreateControls() override;
    void UpdateNamingControls();

private:
    CStatic m_namingLabel;
    CButton m_temporaryFile;
    CButton m_saveInFolder;
    CStatic m_folderLabel;
    CEdit m_folder;
    CButton m_chooseFolder;
    CStatic m_formatLabel;
    CButton m_formats[4];
    CStatic m_wordLabel;
    CEdit m_word;
    CButton m_chooseWord;
    CButton m_searchWord;
    CButton m_largeImages;
};
