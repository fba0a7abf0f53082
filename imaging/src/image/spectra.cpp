/*
 * Fills 256-entry colour tables with false-colour scales. Each scale is a list of segments handed
 * to a small helper, which first blacks out the table and then sets one channel over a range of
 * entries. Segments for different channels may overlap; on the same channel the later call wins.
 */
#include "imaging/spectra.h"

#include <algorithm>
#include <cmath>

namespace {

enum Channel { kRed, kGreen, kBlue };

// A table built segment by segment: each segment runs over entries and sets
// channels either to a fixed value or to a ramp growing or falling by the
// step from a start, held within 0..255 and rounded.
class Spectrum {
public:
    // Starting from black lets a scale name only the channels that are lit. The table is borrowed
    // and must hold 256 entries.
    explicit Spectrum(RGBQUAD* table) : m_table(table)
    {
        for (int i = 0; i < 256; ++i)
            m_table[i] = {0, 0, 0, 0};
    }
    // first..last entries: channel c = start + step × (i − first).
    void Ramp(int first, int last, Channel channel, double start, double step)
    {
        for (int i = first; i <= last; ++i)
            Set(i, channel, start + step * (i - first));
    }
    void Fixed(int first, int last, Channel channel, int value)
    {
        for (int i = first; i <= last; ++i)
            Set(i, channel, value);
    }

private:
    void Set(int i, Channel channel, double value)
    {
        // Clamping comes before the cast, since converting a double outside the range of BYTE is
        // undefined.
        const auto byte = static_cast<BYTE>(std::trunc(std::clamp(value, 0.0, 255.0) + 0.5));
        if (channel == kRed)
            m_table[i].rgbRed = byte;
        else if (channel == kGreen)
            m_table[i].rgbGreen = byte;
        else
            m_table[i].rgbBlue = byte;
    }
    RGBQUAD* m_table;
};

}  // namespace

void OIPFillSpectrumStandard(RGBQUAD table[256])
{
    // Five segments of 51 entries with step 5: red climbs to 250 at entry 50 and is held at 255
    // from 51. Entry 255 is left over and set on its own.
    Spectrum s(table);
    s.Ramp(0, 50, kRed, 0, 5);
    s.Fixed(51, 101, kRed, 255);
    s.Ramp(51, 101, kGreen, 0, 5);
    s.Ramp(102, 152, kRed, 255, -5);
    s.Fixed(102, 152, kGreen, 255);
    s.Fixed(153, 203, kGreen, 255);
    s.Ramp(153, 203, kBlue, 0, 5);
    s.Ramp(204, 254, kGreen, 255, -5);
    s.Fixed(204, 254, kBlue, 255);
    s.Fixed(255, 255, kBlue, 255);
}

void OIPFillSpectrumFire(RGBQUAD table[256])
{
    // Three segments of 85 entries with step 3 light red, green and blue in turn, from black
    // through red and yellow to white.
    Spectrum s(table);
    s.Ramp(0, 84, kRed, 0, 3);
    s.Fixed(85, 169, kRed, 255);
    s.Ramp(85, 169, kGreen, 0, 3);
    s.Fixed(170, 254, kRed, 255);
    s.Fixed(170, 254, kGreen, 255);
    s.Ramp(170, 254, kBlue, 0, 3);
    for (Channel c : {kRed, kGreen, kBlue})
        s.Fixed(255, 255, c, 255);
}

void OIPFillSpectrumIce(RGBQUAD table[256])
{
    Spectrum s(table);
    s.Ramp(0, 84, kRed, 0, 3);
    s.Ramp(0, 84, kBlue, 0, 3);
    // Red falls to 3 at entry 169 while blue stays full, so entry 170 is pure blue before red and
    // green climb together to white.
    s.Ramp(85, 169, kRed, 255, -3);
    s.Fixed(85, 169, kBlue, 255);
    s.Ramp(170, 254, kRed, 0, 3);
    s.Ramp(170, 254, kGreen, 0, 3);
    s.Fixed(170, 254, kBlue, 255);
    for (Channel c : {kRed, kGreen, kBlue})
        s.Fixed(255, 255, c, 255);
}

void OIPFillSpectrumRedGreenBlue(RGBQUAD table[256])
{
    // Neighbouring colours cross-fade: entry 127 has red 255 - 126 = 129 and green 126.
    Spectrum s(table);
    s.Ramp(0, 84, kRed, 0, 3);
    s.Ramp(85, 169, kRed, 255, -3);
    s.Ramp(85, 169, kGreen, 0, 3);
    s.Ramp(170, 254, kGreen, 255, -3);
    s.Ramp(170, 254, kBlue, 0, 3);
    s.Fixed(255, 255, kBlue, 255);
}

void OIPFillSpectrumGreenRedBlue(RGBQUAD table[256])
{
    // The same cross-fade with red and green exchanged, so entry 85 is pure green and entry 170
    // pure red.
    Spectrum s(table);
    s.Ramp(0, 84, kGreen, 0, 3);
    s.Ramp(85, 169, kGreen, 255, -3);
    s.Ramp(85, 169, kRed, 0, 3);
    s.Ramp(170, 254, kRed, 255, -3);
    s.Ramp(170, 254, kBlue, 0, 3);
    s.Fixed(255, 255, kBlue, 255);
}
