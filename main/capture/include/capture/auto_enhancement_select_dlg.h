// CAutoEnhancementDlg: one image through every automatic enhancement, as a
// grid of previews captioned with the name and the time each took; the user
// picks one, or adds, edits and deletes enhancements (the list is saved
// after every change). The selection points into the program's list.
#pragma once

#include <map>
#include <memory>

#include "capture/image_filters.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

class COIPImage;

class CAutoEnhancementDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26009;
    static constexpr UINT IDC_STATUS = 1001;
    static constexpr UINT IDC_GRID = 1136;
    static constexpr UINT IDC_BUTTONS = 1234;
    static constexpr UINT ID_THUMBNAILS = 32797;
    static constexpr UINT ID_THUMBNAIL_MODE = 1593;
    static constexpr UINT ID_DELETE = 1186;
    static constexpr UINT ID_EDIT = 1275;
    static constexpr UINT ID_ADD = 1214;
    static constexpr UINT ID_ADD_DEFAULTS = 1215;
    // The grid's notification codes (window message WM_USER, cell index).
    static constexpr WPARAM kCellSelected = 43707;
    static constexpr WPARAM kCellSelectedToo = 48042;
    static constexpr WPARAM kCellActivated = 52445;

    explicit CAutoEnhancementDlg(CWnd* parent = nullptr);
    ~CAutoEnhancementDlg() override;

    // Keeps the image (deleted at close when owned) and makes the preview copy.
    void SetImage(const COIPImage* image, BOOL owned);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void AddPreview(CImageFilters* chain);
    void RefreshPreviews();
    // "Thumbnails": the grid's rows and columns picked in the grid size picker.
    void ChooseGridSize();
    void UpdateButtons();
    void BuildButtons();

    CImageFilters* GetSelected() const { return m_selected; }
    COCTRLPGraphicButtonListCtrl& GetButtons() { return m_buttons; }
    COIPThumbnailCtrl& GetGrid() { return m_grid; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }
    const COIPImage* GetPreviewCopy() const { return m_thumbnail.get(); }
    // The enhancement a cell shows; null for none.
    CImageFilters* GetCellChain(int cell);

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnAddDefaults();
    void RemoveCellOf(CImageFilters* chain);

    const COIPImage* m_image = nullptr;
    BOOL m_ownsImage = FALSE;
    std::unique_ptr<COIPImage> m_thumbnail;
    CImageFilters* m_selected = nullptr;
    // The grid's cells name their enhancement by a key of their own.
    std::map<int32_t, CImageFilters*> m_cellChains;
    int32_t m_nextCellKey = 1;
    COCTRLPGraphicButtonListCtrl m_buttons;
    COIPThumbnailCtrl m_grid;
    CStatic m_status;
    CButton m_ok, m_cancel;
    CWnd* m_previousStatusHost = nullptr;
};
