// The slider value entry for a real number with two decimals: the slider
// holds hundredths, the value box shows and takes the number itself, and
// the range reads as whole numbers where the bounds are whole.
#pragma once

#include "controls/slider_value_entry.h"

class COCTRLPSliderRealNumberValueEntry : public COCTRLPSliderValueEntry {
public:
    // The range -100.00 to 100.00 with the slider at 50.00 until set.
    COCTRLPSliderRealNumberValueEntry();

    // Hundredths from low × 100 and high × 100, cut towards zero.
    void SetRange(double low, double high);
    double GetValue() const;
    // Slider at trunc(value × 100), then the value box.
    void SetValue(double value);

    static constexpr const char* kClassName = "OCTRLPSliderRealNumberValueEntry";

protected:
    LPCTSTR RegisterEntryClass() override;
    DWORD ValueEditStyle() const override;
    void UpdateValueText() override;
    void UpdateRangeText() override;
    int TypedPosition(const CString& text) const override;
};
