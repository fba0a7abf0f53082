// CImageBarDlg: "Image Bar", a top-most tool window that keeps the images of
// the open list in view: one small layout per series, newest first, each
// tile a thumbnail with a short caption and a detailed tool tip, optionally
// only the images of chosen teeth. Selecting a tile shows its image full
// screen. The bar docks along the bottom (horizontal) or right (vertical)
// edge of its monitor, or opens where it was left with "Remember location".
// The content is built when the bar opens and after each teeth change.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/multiple_window_thumbnail_control.h"
#include "Ko/DicomDataset.h"
#include "platform/ui/button.h"
#include "layouts/layout_organizer.h"

class CBackgroundImageDownloader;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
class CToolTipCtrl;

class CImageBarDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 411;
    static constexpr UINT IDC_HEADER = 1653;
    static constexpr UINT IDC_TEETH = 1517;
    static constexpr UINT IDC_REMEMBER_LOCATION = 1812;
    static constexpr UINT IDC_STRIP = 335;
    static constexpr UINT kSelectionMessage = 0x402;
    static constexpr WPARAM kSelectionChanged = 1;
    // 125 x 130 dialog units.
    static constexpr int kTemplateWidth = 188;
    static constexpr int kTemplateHeight = 212;

    CImageBarDlg(CKoDicomImageWrapperList* images, CBackgroundImageDownloader* downloader);
    ~CImageBarDlg() override;

    // The window as a top-level window, placed and shown; FALSE when it
    // cannot be made.
    BOOL CreateBar();
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;

    void Rebuild();
    BOOL PassesTeethFilter(const CKoDicomImageWrapper& image) const;
    void SetTeethFilter(uint64_t adult, uint64_t deciduous);
    // Every layout view of the strip but the given one loses its selection.
    void ClearOtherSelections(COLPLayoutView* keep);
    // The image of a tile: the list's image holding the tile's first item.
    CKoDicomImageWrapper* FindImageOfTile(const COLPLayoutTile* tile) const;

    COCTRLPColorStatic& GetHeader() { return m_header; }
    COCTRLPBitmapButton& GetTeethButton() { return m_teeth; }
    CButton& GetRememberBox() { return m_remember; }
    COCTRLPMultipleWindowThumbnailControl& GetStrip() { return m_strip; }
    COLPLayoutOrganizer* GetOrganizer() const { return m_organizer.get(); }
    std::vector<COLPLayoutView*> GetViews() const;
    BOOL IsHorizontal() const { return m_horizontal; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceWindow() override;
    void Arrange();
    void UpdateHeaderText();
    void AddSeriesEntries(BOOL severalPatients);
    void PlaceImages(BOOL severalPatients);
    void CreateViews();
    void RemoveViews();
    void ChooseTeeth();
    LRESULT OnSelectionNotice(WPARAM code, LPARAM tileParam);
    static BOOL TileTip(void* data, COLPLayoutView* view, COLPLayoutTile* tile, int x, int y, CString& text);

    CKoDicomImageWrapperList* m_images;
    CBackgroundImageDownloader* m_downloader;
    uint64_t m_adultFilter = 0;
    uint64_t m_deciduousFilter = 0;
    int m_speciesGroup = 0;
    BOOL m_horizontal = FALSE;
    std::unique_ptr<COLPLayoutOrganizer> m_organizer;
    COCTRLPColorStatic m_header;
    COCTRLPBitmapButton m_teeth;
    CButton m_remember;
    COCTRLPMultipleWindowThumbnailControl m_strip;
    std::unique_ptr<CToolTipCtrl> m_toolTip;
    BOOL m_destroying = FALSE;
};

// The strip's cells for its client size: a horizontal bar has one row of
// width / height + 1 cells, a vertical one one column of height / width + 1.
// FALSE (grid left as it is) when the divisor is 0.
BOOL ImageBarStripGrid(BOOL horizontal, int width, int height, int& columns, int& rows);

// The detailed description of one image, lines joined by "\n".
CString FormatImageDetailsText(const Ko::Dicom::Dataset& dataset);
