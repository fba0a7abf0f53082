// CVerbackDlg: the downgrade tool's one window. It lists the backups of the
// application folder's "Backups" folder grouped by file, with the version
// installed now, the version each backup would put back and when it was
// made, and restores the chosen backup after asking.
#pragma once

#include <cstdint>

#include "controls/bitmap_button.h"
#include "controls/bitmap_window.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/tree_view.h"
#include "downgrade/backup_catalog.h"
#include "platform/ui/gdi_font.h"
#include "utility_ui/image_list.h"

// "version %lu.%lu  build %lu" when the major number is not 0, else the
// modification time as date text.
CString VerbackVersionText(uint32_t major, uint32_t minor, uint32_t build, uint32_t modified);
// Local time as "%B %d, %Y  %-I:%M%p" with English month names.
CString VerbackDateText(uint32_t seconds);
// The text of the file installed at path: "<Unknown>" when it does not exist.
CString VerbackCurrentVersionText(const char* path);

class CVerbackDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 102;
    static constexpr UINT IDC_TITLE = 1001;
    static constexpr UINT IDC_BACKUPS = 1000;

    // applicationFolder: the tool's own folder; the backups lie in its "Backups".
    explicit CVerbackDlg(const char* applicationFolder, CWnd* parent = nullptr);
    ~CVerbackDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    COCTRLPTreeViewCtrl& GetList() { return m_list; }
    COCTRLPBitmapButton& GetDowngradeButton() { return m_downgrade; }
    COCTRLPBitmapButton& GetCloseButton() { return m_close; }
    const CBackupCatalog& GetCatalog() const { return m_catalog; }
    const CString& GetBackupsFolder() const { return m_backupsFolder; }

protected:
    void CreateControls() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CRect Units(int left, int top, int width, int height) const;
    void FillList();
    void UpdateDowngradeButton();
    uint32_t SelectedBackupId();
    CString CurrentVersionOf(const CString& fileName) const;
    CString DowngradeVersionOf(const ABUBackupRecord* record) const;

    CString m_applicationFolder;
    CString m_backupsFolder;
    CBackupCatalog m_catalog;
    COCTRLPBitmap m_band;
    COCTRLPColorStatic m_title;
    COCTRLPTreeViewCtrl m_list;
    COCTRLPBitmapButton m_downgrade;
    COCTRLPBitmapButton m_close;
    CFont m_rowFont;
    CFont m_titleFont;
    COSPImageList m_images;  // 0 a file row, 1 a backup row
};
