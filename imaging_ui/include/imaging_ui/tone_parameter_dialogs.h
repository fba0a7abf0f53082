// The parameter dialogs of the tone operations: brightness and contrast
// (two sliders and the pad), gamma (one slider for a grey image, red, green
// and blue for a colour one, with the curves) and the level adjustment
// (minimum, level and maximum with the input and output histograms).
#pragma once

#include "controls/bc_adjust_control.h"
#include "controls/slider_value_entry.h"
#include "imaging_ui/gamma_control.h"
#include "imaging_ui/histogram_control.h"
#include "imaging_ui/histogram_level_control.h"
#include "imaging_ui/operation_parameter_dialog_base.h"

// The input histogram's marker notification and its three wParams.
constexpr UINT OIP_MSG_LEVEL_MARKER = 0x468;
constexpr WPARAM OIP_LEVEL_MARKER_LEVEL = 0x1234;
constexpr WPARAM OIP_LEVEL_MARKER_MINIMUM = 0x1235;
constexpr WPARAM OIP_LEVEL_MARKER_MAXIMUM = 0x1236;

class COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST : public COIPImageOperationParameterDialogBASE {
public:
    BOOL Create(CWnd* parent) override;
    CString GetTitle() override;
    BOOL Apply(COIPImagePair* source, COIPImagePair* result, OSPPositionCallback progress) override;
    COIPImage* Preview(const COIPImage* image, OSPPositionCallback progress) override;

    COCTRLPSliderValueEntry brightnessSlider;
    COCTRLPSliderValueEntry contrastSlider;
    COCTRLPBCAdjustControl curve;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class COIPImageOperationParameterDialog_GAMMA : public COIPImageOperationParameterDialogBASE {
public:
    BOOL Create(CWnd* parent) override;
    CString GetTitle() override;
    BOOL Apply(COIPImagePair* source, COIPImagePair* result, OSPPositionCallback progress) override;
    COIPImage* Preview(const COIPImage* image, OSPPositionCallback progress) override;
    // Red, green and blue (the one gamma thrice for a single channel).
    void GetGammas(double* red, double* green, double* blue) const;

    COCTRLPSliderValueEntry redSlider;
    COCTRLPSliderValueEntry greenSlider;
    COCTRLPSliderValueEntry blueSlider;
    COIPGammaControl curve;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class COIPImageOperationParameterDialog_LEVELADJUSTEMENT : public COIPImageOperationParameterDialogBASE {
public:
    COIPImageOperationParameterDialog_LEVELADJUSTEMENT();
    BOOL Create(CWnd* parent) override;
    CString GetTitle() override;
    BOOL Apply(COIPImagePair* source, COIPImagePair* result, OSPPositionCallback progress) override;
    COIPImage* Preview(const COIPImage* image, OSPPositionCallback progress) override;
    // Moves the markers to the sliders and rebuilds the output histogram.
    void RefreshLevelDisplay();

    COCTRLPSliderValueEntry minimumSlider;
    COCTRLPSliderValueEntry levelSlider;
    COCTRLPSliderValueEntry maximumSlider;
    COIPHistogramControl outputHistogram;
    COIPHistogramLevelControl inputHistogram;
    RGBQUAD paletteCopy[256];

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Shows the source's histogram; no preview, no OK, and nothing to apply.
class COIPImageOperationParameterDialog_DISPLAYHISTOGRAM : public COIPImageOperationParameterDialogBASE {
public:
    BOOL Create(CWnd* parent) override;
    CString GetTitle() override;
    BOOL Apply(COIPImagePair* source, COIPImagePair* result, OSPPositionCallback progress) override;
    COIPImage* Preview(const COIPImage* image, OSPPositionCallback progress) override;
    void OnHostReady() override;
    uint64_t GetViewerToolbarButtons() override;

    COIPHistogramControl histogram;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
