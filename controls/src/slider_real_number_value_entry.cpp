#include "controls/slider_real_number_value_entry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "controls/color_static.h"
#include "utility_ui/window_class.h"

namespace {

// A bound in hundredths: whole numbers without decimals, others with two.
CString BoundText(int hundredths)
{
    CString text;
    if (hundredths % 100 == 0)
        text.Format("%ld", static_cast<long>(hundredths / 100));
    else
        text.Format("%0.2lf", hundredths / 100.0);
    return text;
}

int Hundredths(double value)
{
    const double scaled = std::trunc(value * 100.0);
    if (!(scaled > -2147483648.0))
        return INT32_MIN;
    return scaled < 2147483647.0 ? static_cast<int>(scaled) : INT32_MAX;
}

}  // namespace

COCTRLPSliderRealNumberValueEntry::COCTRLPSliderRealNumberValueEntry()
{
    minimum = -10000;
    maximum = 10000;
    position = 5000;
}

LPCTSTR COCTRLPSliderRealNumberValueEntry::RegisterEntryClass()
{
    return OWPRegisterWindowClass(kClassName, CS_DBLCLKS | CS_OWNDC, nullptr, nullptr, nullptr, nullptr);
}

// Decimals must be typable.
DWORD COCTRLPSliderRealNumberValueEntry::ValueEditStyle() const { return 0; }

void COCTRLPSliderRealNumberValueEntry::SetRange(double low, double high)
{
    COCTRLPSliderValueEntry::SetRange(Hundredths(low), Hundredths(high));
    if (slider && slider->GetSafeHwnd()) {
        const int page = (maximum - minimum) / 20;
        slider->SetPageSize(page < 1 ? 1 : page);
    }
}

double COCTRLPSliderRealNumberValueEntry::GetValue() const { return GetPosition(position) / 100.0; }

void COCTRLPSliderRealNumberValueEntry::SetValue(double value) { SetPosition(Hundredths(value)); }

void COCTRLPSliderRealNumberValueEntry::UpdateValueText()
{
    if (!valueEdit || !valueEdit->GetSafeHwnd())
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%0.2lf", GetPosition(0) / 100.0);
    valueEdit->SetWindowText(text);
}

void COCTRLPSliderRealNumberValueEntry::UpdateRangeText()
{
    if (!rangeStatic || !rangeStatic->GetSafeHwnd())
        return;
    CString text = BoundText(minimum);
    text += " to ";
    text += BoundText(maximum);
    rangeStatic->SetWindowText(text);
}

int COCTRLPSliderRealNumberValueEntry::TypedPosition(const CString& text) const
{
    const double value = std::strtod(text, nullptr);
    const double scaled = std::trunc(value * 100.0 + 0.5);
    if (!(scaled > -2147483648.0))
        return INT32_MIN;
    return scaled < 2147483647.0 ? static_cast<int>(scaled) : INT32_MAX;
}
