/*
 * Turns a known true length into a correction factor for measured distances. The dialog shows
 * reportedDistance in millimetres, the user types the actual distance, and OnOK has
 * ParseActualDistance read it and stores actual divided by reported in calibrationFactor. It
 * closes with OK only when that factor is finite and above zero; otherwise it warns and stays
 * open.
 */
#include "annotations/calibrate_measurements_dlg.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/ui/dc_window.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

const CRect kCalibrateMeasurementsDlgAny(0, 0, 10, 10);
constexpr DWORD kCalibrateMeasurementsDlgChild = WS_CHILD | WS_VISIBLE;
constexpr const char* kMessageCaption = "Calibrate Measurement";

}  // namespace

// Reads the longest decimal number at the start of the text and ignores what follows, so "12.5 mm"
// gives 12.5. TRUE means a finite value above zero. `empty` tells blank or null text from unusable
// text, which lets OnOK word its warning to suit.
BOOL ParseActualDistance(const char* text, double& distance, BOOL& empty)
{
    std::string trimmed = text != nullptr ? text : "";
    // The cast matters: isspace and isdigit are undefined for negative values, which a plain char
    // above 127 can be.
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    size_t start = 0;
    while (start < trimmed.size() && std::isspace(static_cast<unsigned char>(trimmed[start])))
        ++start;
    trimmed.erase(0, start);
    empty = trimmed.empty();
    distance = 0;
    if (empty)
        return FALSE;
    // A plain decimal number only: strtod would also take "inf", "nan" and
    // hexadecimal forms, and an infinite distance makes an infinite factor.
    size_t end = 0;
    if (end < trimmed.size() && (trimmed[end] == '+' || trimmed[end] == '-'))
        ++end;
    bool digits = false;
    while (end < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[end]))) {
        ++end;
        digits = true;
    }
    if (end < trimmed.size() && trimmed[end] == '.') {
        ++end;
        while (end < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[end]))) {
            ++end;
            digits = true;
        }
    }
    // An exponent counts only when a digit follows it: "2e3" is 2000, while "5e" and "5e+" stop
    // before the letter and read as 5.
    if (digits && end < trimmed.size() && (trimmed[end] == 'e' || trimmed[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < trimmed.size() && (trimmed[exponent] == '+' || trimmed[exponent] == '-'))
            ++exponent;
        if (exponent < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[exponent]))) {
            end = exponent;
            while (end < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[end])))
                ++end;
        }
    }
    // Without a digit, as in "-" or ".", distance stays 0 and the test below refuses it.
    if (digits)
        distance = std::strtod(trimmed.substr(0, end).c_str(), nullptr);
    // A number too large for a double, such as 1e999, comes back from strtod as infinity and is
    // refused here.
    return std::isfinite(distance) && distance > 0;
}

CCalibrateMeasurementsDlg::CCalibrateMeasurementsDlg(CWnd* parent) : CDialog(416, parent)
{
    SetTemplateCaption("Calibrate Measurements");
}

void CCalibrateMeasurementsDlg::CreateControls()
{
    m_reportedLabel.Create("Reported Distance", kCalibrateMeasurementsDlgChild, kCalibrateMeasurementsDlgAny, this, kReportedLabel);
    m_reported.Create("", kCalibrateMeasurementsDlgChild, kCalibrateMeasurementsDlgAny, this, kReported);
    m_actualLabel.Create("Actual Distance", kCalibrateMeasurementsDlgChild, kCalibrateMeasurementsDlgAny, this, kActualLabel);
    m_actual.Create(kCalibrateMeasurementsDlgChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kCalibrateMeasurementsDlgAny, this, kActual);
    m_ok.Create("OK", kCalibrateMeasurementsDlgChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kCalibrateMeasurementsDlgAny, this, IDOK);
    m_cancel.Create("Cancel", kCalibrateMeasurementsDlgChild | WS_TABSTOP, kCalibrateMeasurementsDlgAny, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_reportedLabel, 0, 0);
    layout.Add(&m_reported, 0, 1);
    layout.Add(&m_actualLabel, 1, 0);
    layout.Add(&m_actual, 1, 1);
    layout.AddButtonRow(2, {&m_ok, &m_cancel});
    m_actual.SetMinimumTrackSize(140, 22);
}

BOOL CCalibrateMeasurementsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate("Calibrate Measurements"));
    CString reported;
    reported.Format("%.3lf  mm", reportedDistance);
    m_reported.SetWindowText(reported);
    m_actual.SetFocus();
    // FALSE leaves the focus on the edit box, where it was just put.
    return FALSE;
}

void CCalibrateMeasurementsDlg::OnOK()
{
    CString text;
    m_actual.GetWindowText(text);
    double actual = 0;
    BOOL empty = FALSE;
    const bool parsed = ParseActualDistance(text.GetString(), actual, empty);
    // A reported distance of 0 cannot be divided by, so the factor is then 1. Otherwise 25 typed
    // for a reported 20 gives 1.25. Two finite numbers can still give an infinite or zero
    // quotient, hence the second check on the factor.
    const double factor = reportedDistance == 0 ? 1.0 : actual / reportedDistance;
    if (!parsed || !std::isfinite(factor) || factor <= 0) {
        if (empty)
            OSPMessageBoxWarning(OSPTranslate(kMessageCaption), "%s",
                                 OSPTranslate("You must supply the actual measurement!").GetString());
        else
            OSPMessageBoxWarning(
                OSPTranslate(kMessageCaption), "%s",
                OSPTranslate("You must supply the actual measurement!\nThis measurement must be greater than 0.0!")
                    .GetString());
        return;
    }
    calibrationFactor = factor;
    CDialog::OnOK();
}
