// CCopyImagesDlg: the folder whose images the Import command brings into the
// image database, typed or chosen with the folder picker, and whether its
// subfolders are included. OK refuses a folder that does not exist; the
// members then already hold the new values.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "databases/image_store_context.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "shell/start_page_tools.h"

class CCopyImagesDlg : public CDialog {
public:
    static constexpr UINT IDD = 175;
    static constexpr UINT IDC_BROWSE = 1018;
    static constexpr UINT IDC_PROMPT = 1160;
    static constexpr UINT IDC_PATH_LABEL = 1534;
    static constexpr UINT IDC_PATH = 1536;
    static constexpr UINT IDC_RECURSE = 1194;
    static constexpr UINT kBrowsePicture = 133;

    explicit CCopyImagesDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString m_folder;
    BOOL m_recurse = FALSE;

    CEdit& GetPathEdit() { return m_path; }
    COCTRLPButton& GetBrowseButton() { return m_browse; }
    COCTRLPCheckBox& GetRecurseBox() { return m_recurseBox; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void Browse();

    COCTRLPColorStatic m_prompt;
    COCTRLPColorStatic m_pathLabel;
    CEdit m_path;
    COCTRLPButton m_browse;
    COCTRLPCheckBox m_recurseBox;
    CButton m_ok;
    CButton m_cancel;
};

namespace qm::import_export {

// The Import command's last step: CCopyImagesDlg preset with LastImportFolder
// and ImportRecurseSubfolders (shown once more when it cannot be shown);
// after OK the two settings take the new values and the folder is imported
// interactively, each image stored in the given context. The number
// imported, 0 after Cancel.
UINT RunImportImagesCommand(const ImageStoreContext& store, CWnd* owner, const char* pattern,
                            const qm::shell::ImportImageOptions& choices);

}  // namespace qm::import_export
