// "Graphic Properties": the picture of a graphic label (from the clipboard
// or a file, and back to the clipboard), its size in pixels and percent
// with the aspect kept or not, the colour scheme, watermark level, colour
// correct and freeze, the format the image will have after a burn, and a
// sample of the picture.
#pragma once

#include <memory>

#include "annotations/label_graphic.h"
#include "annotations/label_style_dlg.h"
#include "controls/bitmap_button.h"
#include "controls/drop_down_button.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/static_ctrl.h"

struct GraphicValues {
    uint32_t scheme = kLabelSchemeColor;
    int32_t watermarkLevel = -25;
    BOOL watermarksAllowed = FALSE;
    BOOL colorCorrect = TRUE;
    int freeze = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

class CLabelGraphicDlg : public CDialog {
public:
    enum : UINT {
        kScheme = 1393,
        kLevelButton = 1386,
        kLevel = 1387,
        kLevelSpin = 1388,
        kColorCorrect = 1416,
        kFreeze = 1398,
        kFromClipboard = 1421,
        kFromFile = 1422,
        kToClipboard = 1419,
        kWidthPercent = 1456,
        kWidthPercentSpin = 1330,
        kHeightPercent = 1457,
        kHeightPercentSpin = 1341,
        kWidthPixels = 1006,
        kWidthPixelsSpin = 1334,
        kHeightPixels = 1009,
        kHeightPixelsSpin = 1343,
        kAspect = 1183,
        kMergedGroup = 1417,
        kMerged = 1418,
        kSample = 1007,
        kSampleTitle = 1385,
    };

    // The working picture starts as the label's (not owned).
    CLabelGraphicDlg(COIPImage* labelPicture, const COIPImage* image, CWnd* parent = nullptr);
    ~CLabelGraphicDlg() override;

    GraphicValues values;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // After OK: the picture the label takes (the label's own or a new one).
    COIPImage* TakePicture();

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    enum class Field { WidthPixels, HeightPixels, WidthPercent, HeightPercent };
    void SchemeChanged();
    void UpdateMerged();
    void SetSizeFields();
    void SyncSizeFields(Field changed);
    void SetField(CEdit& edit, const CString& text);
    void SetPercent(CEdit& edit, double fraction);
    double ReadNumber(CEdit& edit) const;
    void NewPicture(COIPImage* picture);
    void FromClipboard();
    void FromFile();
    void ToClipboard();
    void PaintSample(CDC& dc, const CRect& client);

    COIPImage* m_labelPicture;
    COIPImage* m_picture;
    const COIPImage* m_image;
    bool m_live = false;
    bool m_writing = false;
    BOOL m_keepAspect = FALSE;
    bool m_taken = false;
    CStatic m_schemeLabel;
    CComboBox m_scheme;
    COCTRLPDropDownButton m_levelButton;
    CEdit m_level;
    CSpinButtonCtrl m_levelSpin;
    CButton m_colorCorrect, m_freeze, m_aspect, m_toClipboard, m_ok, m_cancel;
    COCTRLPBitmapButton m_fromClipboard, m_fromFile;
    CStatic m_percentLabel, m_pixelsLabel, m_widthLabel, m_heightLabel;
    CEdit m_widthPercent, m_heightPercent, m_widthPixels, m_heightPixels;
    CSpinButtonCtrl m_widthPercentSpin, m_heightPercentSpin, m_widthPixelsSpin, m_heightPixelsSpin;
    CStatic m_mergedGroup, m_merged, m_sampleTitle;
    CLabelPaintedStatic m_sample;
};

BOOL RunGraphicProperties(CLabelGraphic& label, const COIPImage* image);
