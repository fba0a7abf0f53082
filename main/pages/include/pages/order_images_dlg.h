// COrderImagesDlg: "Order Images", one button per image of a borrowed list
// (caption the SOP instance UID, tool tip the image summary, picture a
// thumbnail of at most one inch a side) that the user drags into a new
// order. OK rewrites the list in the order shown; Cancel leaves it alone.
// An image without a thumbnail keeps an empty button in its place.
#pragma once

#include <vector>

#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "platform/ui/button.h"

class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

class COrderImagesDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 650;
    static constexpr UINT IDC_TITLE = 1021;
    static constexpr UINT IDC_IMAGES = 1049;
    // The list's reorder notices; the dialog only lets them pass.
    static constexpr UINT kReorderMessage = 0x400;

    explicit COrderImagesDlg(CWnd* parent = nullptr);

    // Borrowed; none until set.
    void SetImages(CKoDicomImageWrapperList* images) { m_images = images; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    COCTRLPGraphicButtonListCtrl& GetList() { return m_list; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void FillList();

    CKoDicomImageWrapperList* m_images = nullptr;
    // The wrapper of each button, by button id.
    std::vector<CKoDicomImageWrapper*> m_wrappers;
    COCTRLPColorStatic m_title;
    COCTRLPGraphicButtonListCtrl m_list;
    CButton m_ok, m_cancel;
};

// The side lengths a thumbnail of an image of width x height gets when
// neither side may exceed limit: the aspect ratio kept, an image that fits
// unchanged, never a side below 1.
SIZE OrderImagesThumbnailSize(DWORD width, DWORD height, int limit);
