// The named effects: tone effects, contrast, noise and detail effects, and
// transforms, each a front of one operation on pixel buffers, with the
// creation functions through which callers and Clone make them.
#pragma once

#include "koeffects/effect_base.h"

namespace Vu::Effects {

using Param = Ko::Handle<Ko::IProperty>;

// Maps every sample v to maximum - v.
class Invert final : public BitmapEffect<Invert> {
public:
    // The default of 1.0 is what the registry's argument-free creation uses; with it a sample of
    // 0.25 becomes 0.75.
    explicit Invert(float maximum = 1.0f);
    void Process(ko::pixel_buffer& pixels) override;
    // The maximum is a plain member and not a property, so copying the parameter set alone would
    // lose it.
    Ko::Handle<Ko::IBitmapEffect> CreateCopy() override;

private:
    float m_maximum;
};

// Maps v to slope * v + intercept: slope 2 and intercept -0.5 turn 0.75 into 1.0.
class Rescale final : public BitmapEffect<Rescale> {
public:
    Rescale();
    void Process(ko::pixel_buffer& pixels) override;
    // Handles on properties, not numbers: the values live in the properties and can change between
    // two calls of Process.
    Param slope, intercept;
};

// The centre and width describe a band of input values, min and max the range it is mapped to.
class Window final : public BitmapEffect<Window> {
public:
    Window();
    void Process(ko::pixel_buffer& pixels) override;
    Param centre, width, min, max;
};

class Normalize final : public BitmapEffect<Normalize> {
public:
    Normalize();
    void Process(ko::pixel_buffer& pixels) override;
    Param min, max;
};

class AdaptiveNormalize final : public BitmapEffect<AdaptiveNormalize> {
public:
    AdaptiveNormalize();
    void Process(ko::pixel_buffer& pixels) override;
    Param low, high;
};

class BC final : public BitmapEffect<BC> {
public:
    BC();
    void Process(ko::pixel_buffer& pixels) override;
    Param brightness, contrast;
};

// Samples below min become min and those above max become max; the others stay.
class Clamp final : public BitmapEffect<Clamp> {
public:
    Clamp();
    void Process(ko::pixel_buffer& pixels) override;
    Param min, max;
};

// v raised to Amount, on gray float pixels only.
class Gamma final : public BitmapEffect<Gamma> {
public:
    Gamma();
    void Process(ko::pixel_buffer& pixels) override;
    Param amount;
};

// The second template argument is the interface whose IID the registry lists for this effect, so a
// change here needs the same change in kRegistry.
class Equalize final : public BitmapEffect<Equalize, Ko::BitmapEffects::IContrastEnhancement> {
public:
    Equalize();
    void Process(ko::pixel_buffer& pixels) override;
};

class CLAHE final : public BitmapEffect<CLAHE, Ko::BitmapEffects::IContrastEnhancement> {
public:
    CLAHE();
    void Process(ko::pixel_buffer& pixels) override;
    Param scale, limit;
};

class Blur final : public BitmapEffect<Blur, Ko::BitmapEffects::INoiseRemoval> {
public:
    Blur();
    void Process(ko::pixel_buffer& pixels) override;
    Param size;
};

// A median drops lone outliers where an average would spread them: of 1, 2 and 90 it takes 2.
class MedianBlur final : public BitmapEffect<MedianBlur, Ko::BitmapEffects::INoiseRemoval> {
public:
    MedianBlur();
    void Process(ko::pixel_buffer& pixels) override;
    Param size;
};

class WaveletDenoise final : public BitmapEffect<WaveletDenoise, Ko::BitmapEffects::INoiseRemoval> {
public:
    WaveletDenoise();
    void Process(ko::pixel_buffer& pixels) override;
    Param threshold;
};

class Sharpen final : public BitmapEffect<Sharpen, Ko::BitmapEffects::IDetailEnhancement> {
public:
    Sharpen();
    void Process(ko::pixel_buffer& pixels) override;
    Param size, amount;
};

class UnsharpMask final : public BitmapEffect<UnsharpMask, Ko::BitmapEffects::IDetailEnhancement> {
public:
    UnsharpMask();
    void Process(ko::pixel_buffer& pixels) override;
    Param size, amount;
};

// The flip operation returns a new buffer instead of changing its input, so the result has to go
// back through the reference Process is given.
class FlipH final : public BitmapEffect<FlipH, Ko::BitmapEffects::ITransform> {
public:
    FlipH();
    void Process(ko::pixel_buffer& pixels) override;
};

class FlipV final : public BitmapEffect<FlipV, Ko::BitmapEffects::ITransform> {
public:
    FlipV();
    void Process(ko::pixel_buffer& pixels) override;
};

// Turns clockwise by whole quarter turns: an angle of 90 makes one, and the image's width and
// height change places.
class Rotate final : public BitmapEffect<Rotate, Ko::BitmapEffects::ITransform> {
public:
    Rotate();
    void Process(ko::pixel_buffer& pixels) override;
    Param angle;
};

class Resize final : public BitmapEffect<Resize, Ko::BitmapEffects::ITransform> {
public:
    Resize();
    void Process(ko::pixel_buffer& pixels) override;
    Param width, height;
};

// A new effect of the kind with one reference in the handle, or an empty
// handle with E_OUTOFMEMORY recorded.
template <class X, class... Arguments>
Ko::Handle<X> Create(Arguments... arguments) noexcept
{
    // The function is noexcept, so an exception that got past this block would end the program.
    try {
        X* made = new X(arguments...);
        // Filled through its address, so that it takes over the reference the new object starts
        // with and adds none.
        Ko::Handle<X> held;
        *held.ReleaseAndGetAddressOf() = made;
        return held;
    } catch (...) {
        SetErrorFromException(std::current_exception());
        return {};
    }
}

// The creation functions with initial values.
Ko::Handle<Invert> CreateInvert(float maximum) noexcept;
Ko::Handle<Rescale> CreateRescale(float slope, float intercept) noexcept;
// With four floats in a row the compiler cannot notice swapped arguments: the input band comes
// first, the output range second.
Ko::Handle<Window> CreateWindow(float centre, float width, float min, float max) noexcept;

}  // namespace Vu::Effects
