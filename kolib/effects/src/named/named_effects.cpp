/*
 * Defines the named bitmap effects, mostly thin wrappers over ko::effects. A constructor registers
 * the effect's parameters and keeps the returned handles; Process reads them when it runs, so a
 * changed value applies to the next run. Most effects change the pixels in place, while flips,
 * rotation and resizing build a result that TakeOver moves into the caller's buffer. The Create
 * functions make an effect with its starting values.
 */
#include "koeffects/named_effects.h"

#include <cmath>
#include <stdexcept>

#include "kobitmap/resize.h"
#include "koeffects/operations.h"
#include "koeffects/planes.h"

namespace Vu::Effects {

namespace fx = ko::effects;
using Limits = AlgorithmBase::Limits;

namespace {

// The default is not checked against the range here, and Blur uses that: its default 1 lies below
// its minimum 3.
Limits Ranged(const char* display, double def, double min, double max, int digits = -1, int delta = -1)
{
    Limits l;
    l.displayName = display;
    l.hasDefault = true;
    l.defaultValue = def;
    l.hasRange = true;
    l.min = min;
    l.max = max;
    l.floatDigits = digits;
    l.delta = delta;
    return l;
}

// Sets no range, for values such as Amount that are given a default alone.
Limits DefaultOnly(const char* display, double def)
{
    Limits l;
    l.displayName = display;
    l.hasDefault = true;
    l.defaultValue = def;
    return l;
}

// A transform's result replaces the bitmap's buffer when it is new memory.
void TakeOver(ko::pixel_buffer& pixels, ko::pixel_buffer&& result)
{
    // The same address means the transform handed back the caller's own memory, so there is
    // nothing to move.
    if (result.pixels != pixels.pixels)
        pixels = std::move(result);
}

}  // namespace

Invert::Invert(float maximum) : BitmapEffect("Invert", "Invert"), m_maximum(maximum) {}
// Slope -1 and intercept m_maximum turn x into m_maximum - x: with a maximum of 1, 0.25 becomes
// 0.75.
void Invert::Process(ko::pixel_buffer& p) { fx::Rescale(p, -1.0f, m_maximum); }
// m_maximum is a plain field and not a parameter, so the copy gets it through the constructor by
// way of CreateInvert.
Ko::Handle<Ko::IBitmapEffect> Invert::CreateCopy()
{
    Ko::Handle<Invert> copy = CreateInvert(m_maximum);
    return Ko::Handle<Ko::IBitmapEffect>(copy.Get());
}

// The defaults, slope 1 and intercept 0, leave the pixel values as they are.
Rescale::Rescale() : BitmapEffect("Rescale", "Rescale")
{
    slope = AddParameter("Slope", Ko::VariantTypeFloat32, Ranged("Slope", 1, 0, 5, 2));
    intercept = AddParameter("Intercept", Ko::VariantTypeFloat32, Ranged("Intercept", 0, -1, 1, 2));
}
void Rescale::Process(ko::pixel_buffer& p) { fx::Rescale(p, ReadFloat(slope), ReadFloat(intercept)); }

Window::Window() : BitmapEffect("Window", "Window")
{
    centre = AddParameter("WindowCenter", Ko::VariantTypeFloat32, Ranged("Window Center", 0.5, 0, 1, 2));
    width = AddParameter("WindowWidth", Ko::VariantTypeFloat32, Ranged("Window Width", 1, 0, 1, 2));
    min = AddParameter("Min", Ko::VariantTypeFloat32, Ranged("Min", 0, 0, 1, 2));
    max = AddParameter("Max", Ko::VariantTypeFloat32, Ranged("Max", 1, 0, 1, 2));
}
void Window::Process(ko::pixel_buffer& p)
{
    fx::Window(p, ReadFloat(centre), ReadFloat(width), ReadFloat(min), ReadFloat(max));
}

Normalize::Normalize() : BitmapEffect("Normalize", "Normalize")
{
    min = AddParameter("Min", Ko::VariantTypeFloat32, Ranged("Min", 0, 0, 1, 2));
    max = AddParameter("Max", Ko::VariantTypeFloat32, Ranged("Max", 1, 0, 1, 2));
}
void Normalize::Process(ko::pixel_buffer& p) { fx::Normalize(p, ReadFloat(min), ReadFloat(max)); }

AdaptiveNormalize::AdaptiveNormalize() : BitmapEffect("AdaptiveNormalize", "Adaptive Normalize")
{
    low = AddParameter("Low", Ko::VariantTypeInt32, Ranged("Low", 1, 0, 100));
    high = AddParameter("High", Ko::VariantTypeInt32, Ranged("High", 1, 0, 100));
}
// The parameters are whole percents and the operation takes fractions: 1 becomes 0.01.
void AdaptiveNormalize::Process(ko::pixel_buffer& p)
{
    fx::AdaptiveNormalize(p, static_cast<float>(ReadInt32(low)) / 100.0f, static_cast<float>(ReadInt32(high)) / 100.0f);
}

BC::BC() : BitmapEffect("BC", "Brightness/Contrast")
{
    brightness = AddParameter("Brightness", Ko::VariantTypeFloat32, Ranged("Brightness", 0.5, 0, 1, 2));
    contrast = AddParameter("Contrast", Ko::VariantTypeFloat32, Ranged("Contrast", 1, 0, 10, 1));
}
void BC::Process(ko::pixel_buffer& p) { fx::BC(p, ReadFloat(brightness), ReadFloat(contrast)); }

Clamp::Clamp() : BitmapEffect("Clamp", "Clamp")
{
    min = AddParameter("Min", Ko::VariantTypeFloat32, Ranged("Min", 0, 0, 1, 2));
    max = AddParameter("Max", Ko::VariantTypeFloat32, Ranged("Max", 1, 0, 1, 2));
}
void Clamp::Process(ko::pixel_buffer& p) { fx::Clamp(p, ReadFloat(min), ReadFloat(max)); }

Gamma::Gamma() : BitmapEffect("Gamma", "Gamma")
{
    amount = AddParameter("Amount", Ko::VariantTypeFloat32, Ranged("Amount", 1, 0, 4, 2));
}
// Raises the gray plane to the power amount in double precision, without going through fx::Gamma.
// With amount 0.5, 0.25 becomes 0.5; an amount of 0 gives 1 everywhere, and a negative pixel with
// a fractional amount gives NaN.
void Gamma::Process(ko::pixel_buffer& p)
{
    const ko::imaging::float_plane plane = ko::imaging::gray_plane(p);
    const double e = ReadFloat(amount);
    const ko::imaging::plane_view& v = plane.view;
    for (uint32_t r = 0; r < v.rows; ++r)
        for (uint32_t c = 0; c < v.columns; ++c)
            v.at(r, c) = static_cast<float>(std::pow(static_cast<double>(v.at(r, c)), e));
}

Equalize::Equalize() : BitmapEffect("Equalize", "Equalize") {}
void Equalize::Process(ko::pixel_buffer& p) { fx::Equalize(p); }

CLAHE::CLAHE() : BitmapEffect("CLAHE", "CLAHE")
{
    scale = AddParameter("Scale", Ko::VariantTypeUInt32, Ranged(nullptr, 15, 1, 30));
    limit = AddParameter("Limit", Ko::VariantTypeFloat32, Ranged(nullptr, 1.25, 0, 10, 2));
}
// fx::CLAHE takes the tile count as a float and truncates it, so 15 goes out as 15.0 and is used
// as 15 again.
void CLAHE::Process(ko::pixel_buffer& p) { fx::CLAHE(p, static_cast<float>(ReadUInt32(scale)), ReadFloat(limit)); }

// The default 1 means no blur, as Process skips sizes up to 1. From 3, a delta of 2 steps through
// the odd sizes.
Blur::Blur() : BitmapEffect("Blur", "Blur")
{
    size = AddParameter("Size", Ko::VariantTypeUInt32, Ranged("Size", 1, 3, 99, -1, 2));
}
void Blur::Process(ko::pixel_buffer& p)
{
    const uint32_t k = ReadUInt32(size);
    if (k > 1)
        fx::Blur(p, k);
}

// Works as Blur does: the default 1 lies below the range and turns the effect off.
MedianBlur::MedianBlur() : BitmapEffect("MedianBlur", "Median Blur")
{
    size = AddParameter("Size", Ko::VariantTypeUInt32, Ranged("Size", 1, 3, 25, -1, 2));
}
void MedianBlur::Process(ko::pixel_buffer& p)
{
    const uint32_t k = ReadUInt32(size);
    if (k > 1)
        fx::MedianBlur(p, k);
}

WaveletDenoise::WaveletDenoise() : BitmapEffect("WaveletDenoise", "Wavelet Denoise")
{
    threshold = AddParameter("Threshold", Ko::VariantTypeFloat32, DefaultOnly("Threshold", 0.3));
}
void WaveletDenoise::Process(ko::pixel_buffer& p) { fx::WaveletDenoise(p, ReadFloat(threshold)); }

Sharpen::Sharpen() : BitmapEffect("Sharpen", "Sharpen")
{
    size = AddParameter("Size", Ko::VariantTypeUInt32, Ranged("Size", 5, 3, 25, -1, 2));
    amount = AddParameter("Amount", Ko::VariantTypeFloat32, DefaultOnly("Amount", 50));
}
// Unlike Blur, this has no skip for small sizes; the value read goes straight to the operation.
void Sharpen::Process(ko::pixel_buffer& p) { fx::Sharpen(p, ReadUInt32(size), ReadFloat(amount)); }

UnsharpMask::UnsharpMask() : BitmapEffect("UnsharpMask", "UnsharpMask")
{
    size = AddParameter("Size", Ko::VariantTypeUInt32, DefaultOnly("Size", 5));
    amount = AddParameter("Amount", Ko::VariantTypeFloat32, DefaultOnly("Amount", 50));
}
void UnsharpMask::Process(ko::pixel_buffer& p) { fx::UnsharpMask(p, ReadUInt32(size), ReadFloat(amount)); }

FlipH::FlipH() : BitmapEffect("FlipH", "Horizontal Flip") {}
// fx::FlipH leaves its source alone and returns a new buffer, which then replaces the one in p.
void FlipH::Process(ko::pixel_buffer& p) { TakeOver(p, fx::FlipH(p)); }

FlipV::FlipV() : BitmapEffect("FlipV", "Vertical Flip") {}
void FlipV::Process(ko::pixel_buffer& p) { TakeOver(p, fx::FlipV(p)); }

Rotate::Rotate() : BitmapEffect("Rotate", "Rotate")
{
    // The range and delta stand for the quarter turns 0, 90, 180 and 270. fx::Rotate reduces other
    // angles itself, so 450 acts as 90.
    Limits l = Ranged(nullptr, 0, 0, 270, -1, 90);
    angle = AddParameter("Angle", Ko::VariantTypeInt32, l);
}
void Rotate::Process(ko::pixel_buffer& p) { TakeOver(p, fx::Rotate(p, ReadInt32(angle))); }

// Neither size is given a default or a range here, so a caller has to set both before Process
// runs.
Resize::Resize() : BitmapEffect("Resize", "Resize")
{
    width = AddParameter("Width", Ko::VariantTypeUInt32, Limits{});
    height = AddParameter("Height", Ko::VariantTypeUInt32, Limits{});
}
void Resize::Process(ko::pixel_buffer& p)
{
    const uint32_t w = ReadUInt32(width), h = ReadUInt32(height);
    // A size never set reads 0: refused before resampling.
    if (w == 0 || h == 0)
        throw std::invalid_argument("Invalid size");
    TakeOver(p, ko::codec::resize_pixels(p, w, h));
}

Ko::Handle<Invert> CreateInvert(float maximum) noexcept { return Create<Invert>(maximum); }

Ko::Handle<Rescale> CreateRescale(float slope, float intercept) noexcept
{
    Ko::Handle<Rescale> made = Create<Rescale>();
    // Create can give an empty handle; it is returned as it is, so callers have to test the
    // result.
    if (!!made) {
        // The constructor has already registered both parameters as Float32, and the variants
        // carry that same type.
        Ko::Property(made->slope.Get()).SetValue(NumberVariant(Ko::VariantTypeFloat32, slope));
        Ko::Property(made->intercept.Get()).SetValue(NumberVariant(Ko::VariantTypeFloat32, intercept));
    }
    return made;
}

Ko::Handle<Window> CreateWindow(float centre, float width, float min, float max) noexcept
{
    Ko::Handle<Window> made = Create<Window>();
    if (!!made) {
        // As in CreateRescale, the effect is made with its defaults first and the arguments then
        // replace them.
        Ko::Property(made->centre.Get()).SetValue(NumberVariant(Ko::VariantTypeFloat32, centre));
        Ko::Property(made->width.Get()).SetValue(NumberVariant(Ko::VariantTypeFloat32, width));
        Ko::Property(made->min.Get()).SetValue(NumberVariant(Ko::VariantTypeFloat32, min));
        Ko::Property(made->max.Get()).SetValue(NumberVariant(Ko::VariantTypeFloat32, max));
    }
    return made;
}

}  // namespace Vu::Effects
