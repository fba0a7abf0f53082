// "Measurement Properties": five pages over a working copy of a measurement
// label's look (scheme, unit, texts and fonts of the total and of each
// segment, dots and dashes), a sample measurement drawn in that look and
// the list of every point's distances.
#pragma once

#include <memory>

#include "annotations/label_measurement.h"
#include "annotations/label_property_page.h"
#include "annotations/label_style_dlg.h"
#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/drop_down_button.h"
#include "controls/property_sheet_control.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/static_ctrl.h"

// The working copy: the label's two records and its points, read only.
struct MeasurementValues {
    // The dialog works on these copies, so nothing in it needs to touch the label before the user
    // confirms.
    LabelCommonRecord common{};
    LabelMeasurementRecord type{};
    CPoint origin;
    // Two separate vectors, one number per point in each. The types do not keep their lengths
    // equal, so code that indexes one by the other depends on whoever fills them.
    std::vector<int32_t> dx;
    std::vector<int32_t> dy;
    // Starts FALSE, so an opener has to allow watermarks explicitly.
    BOOL watermarksAllowed = FALSE;
};

// The pages hold a reference to the dialog and the dialog holds the pages by value, so the pages
// have to be declared first, knowing just the dialog's name.
class CLabelMeasurementDlg;

class CLabelMeasurementPage1 : public CLabelPropertyPage {
public:
    // Some numbers return on the other pages, such as 1404 on the text pages and on page 4. They
    // do not clash, because a control id has to be unique within its own parent window only.
    enum : UINT {
        kScheme = 1393,
        kLevelButton = 1386,
        kLevel = 1387,
        kLevelSpin = 1388,
        kUnit = 1396,
        kCalibration = 1430,
        kXResolution = 1353,
        kYResolution = 1354,
        kWarning = 1414,
    };
    explicit CLabelMeasurementPage1(CLabelMeasurementDlg& owner);
    BOOL OnInitDialog() override;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SchemeChanged();

    // A reference, not a copy: the page edits the dialog's one set of values and must not outlive
    // the dialog.
    CLabelMeasurementDlg& m_owner;
    // Setting an edit's text raises EN_CHANGE just as typing does. A flag that starts false lets
    // the handler tell set-up from the user's input; the pages without an edit field have none.
    bool m_live = false;
    CStatic m_schemeLabel, m_unitLabel;
    CComboBox m_scheme, m_unit;
    COCTRLPDropDownButton m_levelButton;
    CEdit m_level;
    CSpinButtonCtrl m_levelSpin;
    COCTRLPColorStatic m_calibrationLabel, m_xLabel, m_yLabel, m_calibration, m_x, m_y, m_warning;
};

// Page 2 (the total length) and page 3 (the segment lengths).
class CLabelMeasurementTextPage : public CLabelPropertyPage {
public:
    // One m_show button but two ids for it, one for each role of the page; the other ids serve
    // both instances.
    enum : UINT {
        kShowTotal = 1431,
        kShowSegments = 1434,
        kFont = 1412,
        kPosition = 1433,
        kTextColorButton = 1404,
        kBackgroundButton = 1402,
        kTextSwatch = 1407,
        kBackgroundSwatch = 1405,
    };
    CLabelMeasurementTextPage(CLabelMeasurementDlg& owner, bool total);
    BOOL OnInitDialog() override;
    void RepaintSwatches();

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // These five accessors return references, so an assignment through one changes the chosen
    // field itself and the handlers need not ask which page they are on.
    uint32_t& Show();
    LOGFONTA& Font();
    uint32_t& TextColor();
    uint32_t& NoBox();
    uint32_t& BoxColor();
    void ChooseBackground();

    CLabelMeasurementDlg& m_owner;
    // Tells the two instances apart: true for the total length, false for the segments.
    bool m_total;
    CButton m_show;
    COCTRLPBitmapButton m_font;
    CStatic m_positionLabel;
    CComboBox m_position;
    COCTRLPDropDownButton m_textColorButton, m_backgroundButton;
    CLabelPaintedStatic m_textSwatch, m_backgroundSwatch;
};

class CLabelMeasurementPage4 : public CLabelPropertyPage {
public:
    enum : UINT {
        kDotSizeButton = 1395,
        kDotSize = 1397,
        kDotSizeSpin = 1401,
        kDotColorButton = 1404,
        kDash1Button = 1400,
        kDash2Button = 1403,
        kDotSwatch = 1407,
        kDash1Swatch = 1406,
        kDash2Swatch = 1409,
    };
    explicit CLabelMeasurementPage4(CLabelMeasurementDlg& owner);
    BOOL OnInitDialog() override;
    void RepaintSwatches();

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CLabelMeasurementDlg& m_owner;
    bool m_live = false;
    COCTRLPDropDownButton m_dotSizeButton, m_dotColorButton, m_dash1Button, m_dash2Button;
    CEdit m_dotSize;
    CSpinButtonCtrl m_dotSizeSpin;
    CLabelPaintedStatic m_dotSwatch, m_dash1Swatch, m_dash2Swatch;
};

// Shows results only: it overrides no OnCommand and has no edit field, so it sends no change back
// to the values.
class CLabelMeasurementPage5 : public CPropertyPage {
public:
    enum : UINT { kTotalLabel = 1435, kTotalInches = 1437, kTotalMillimeters = 1438, kUnitNote = 1436, kList = 1049 };
    explicit CLabelMeasurementPage5(CLabelMeasurementDlg& owner);
    BOOL OnInitDialog() override;
    // Public because the dialog refills the list from RepaintSample, after a change made on
    // another page.
    void FillList();

protected:
    void CreateControls() override;

private:
    CLabelMeasurementDlg& m_owner;
    // The page's own measurement, separate from the edited label and from the dialog's sample
    // label.
    CLabelMeasurement m_measurement;
    CStatic m_totalLabel, m_unitNote;
    COCTRLPColorStatic m_inches, m_millimeters;
    CListCtrl m_list;
};

class CLabelMeasurementDlg : public CDialog {
public:
    enum : UINT { kFreeze = 1398, kSample = 1007, kSampleTitle = 1385, kSheetPlace = 1000, kNote = 1425 };

    explicit CLabelMeasurementDlg(CWnd* parent = nullptr);

    // Declared before the pages, so it is built before them and destroyed after them, and their
    // references to the dialog find it alive.
    MeasurementValues values;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Repaints the sample and refills the list of page 5.
    void RepaintSample();
    void RepaintSwatches();
    CLabelMeasurementPage5& ListPage() { return m_page5; }
    COCTRLPPropertySheetControl& Sheet() { return m_sheet; }

protected:
    void CreateControls() override;

private:
    void SetUpSample(const CRect& client);
    void PaintSample(CDC& dc, const CRect& client);

    // The pages stand before m_sheet, and members are destroyed in reverse order, so the sheet
    // goes first and never outlives a page.
    CLabelMeasurementPage1 m_page1;
    CLabelMeasurementTextPage m_page2;
    CLabelMeasurementTextPage m_page3;
    CLabelMeasurementPage4 m_page4;
    CLabelMeasurementPage5 m_page5;
    COCTRLPPropertySheetControl m_sheet;
    CStatic m_sheetPlace;
    CButton m_freeze;
    CStatic m_sampleTitle;
    CLabelPaintedStatic m_sample;
    COCTRLPColorStatic m_note;
    CButton m_ok, m_cancel;
    CLabelMeasurement m_sampleLabel;
    bool m_sampleReady = false;
    // Held by pointer, so it can be made once the dialog's window exists. As the last member it is
    // destroyed first, before the controls above it.
    std::unique_ptr<CDialogLayout> m_layout;
};

// The label is taken by reference so that its look can be changed; the image is only read.
BOOL RunMeasurementProperties(CLabelMeasurement& label, const COIPImage* image);
