// CPrefPageLanguage: "Language": the user-interface language among the
// language files of the Bin folder. A pick is stored and loaded into the
// translator at once, whatever OK or Cancel; windows that exist keep their
// texts until the next start, as the page's note says.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_box.h"
#include "preferences/language_file_list.h"

class CPrefPageLanguage : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26046;
    static constexpr UINT IDC_LANGUAGES = 1049;
    static constexpr UINT IDC_NOTE = 1555;

    CPrefPageLanguage();
    ~CPrefPageLanguage() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    COCTRLPColorStatic& GetNote() { return m_note; }

protected:
    void CreateControls() override;
    void OnLanguageSelected();
    void ShowLanguageNote();

private:
    COCTRLPColorStatic m_note;
    CListBox m_languages;
    CLanguageFileList m_files;
};
