// Decoding frames: the bytes of one frame, the decoder, sign extension and
// palette lookup, and the display transforms of a presentation state run over
// the frame in floating point.
#include <cstring>
#include <limits>
#include <stdexcept>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "Ko/ClientString.h"
#include "image_attributes.h"
#include "image_failure.h"
#include "kobitmap/bitmap.h"
#include "kobitmap/convert.h"
#include "kobitmap/palette_lookup.h"
#include "kobitmap/pixel_format.h"
#include "kodicom/errors.h"
#include "kodicom/image.h"
#include "kodicom/presentation_state.h"
#include "koeffects/pipeline.h"

namespace Vu::Dicom {

namespace pf = ko::pixel_format;

namespace {

// Every sample whose bit at the high-bit position is set gets all bits from
// there upward set.
template <class Sample>
void SignExtend(ko::pixel_buffer& buffer, int32_t highBit)
{
    // With the high bit at the top of the type (15 for 16 bits) the samples are complete as they
    // stand. The test also keeps the shifts below within the width of the type.
    constexpr int bits = sizeof(Sample) * 8;
    if (highBit < 0 || highBit >= bits - 1)
        return;
    // For 16-bit samples with high bit 11, sign is 0x0800 and upper 0xF800: 0x0FFF becomes 0xFFFF,
    // which is -1 once read as signed, while 0x07FF stays 2047.
    const Sample sign = static_cast<Sample>(Sample{1} << highBit);
    const Sample upper = static_cast<Sample>(~Sample{0} << highBit);
    auto* samples = reinterpret_cast<Sample*>(buffer.pixels);
    // The samples are walked as one run, so the buffer must hold one sample per pixel; DecodeFrame
    // checks that before calling.
    const size_t count = size_t{buffer.width} * buffer.height;
    for (size_t i = 0; i < count; ++i)
        samples[i] = samples[i] & sign ? static_cast<Sample>(samples[i] | upper) : samples[i];
}

// (v - min) / (max - min) into a new Gray32Float buffer, so that a pipeline
// that maps 0..1 onto the pixel range sees the stored values again.
ko::pixel_buffer ToDisplayRange(const ko::pixel_buffer& source, float min, float max)
{
    const uint32_t format = source.format;
    // Anything but a single 8 or 16-bit integer grey sample goes to the general conversion,
    // without the range. So does an empty or reversed range, which would divide by zero or flip
    // the picture; written as !(max > min), the test catches NaN too.
    if (pf::ColorModelOf(format) != pf::Grey || pf::SamplesPerPixel(format) != 1 ||
        (pf::BitsPerSample(format) != 8 && pf::BitsPerSample(format) != 16) || pf::SampleTypeOf(format) == pf::Float ||
        !(max > min))
        return ko::codec::convert_pixels(Ko::Gray32Float, source);
    ko::pixel_buffer target;
    target.AllocateWithDpi(source.width, source.height, Ko::Gray32Float, source.dpiX, source.dpiY);
    const size_t count = size_t{source.width} * source.height;
    // For a range of -1024 to 3071, scale is 1/4095 and offset 1024/4095, so -1024 maps to 0 and
    // 3071 to 1. Nothing is clamped here: stored values outside the range land below 0 or above 1.
    const float scale = 1.0f / (max - min);
    const float offset = -min * scale;
    auto* out = reinterpret_cast<float*>(target.pixels);
    // The pointer type passed in decides how the bits are read: 0xFFFF gives 65535 through
    // uint16_t and -1 through int16_t.
    auto convert = [&](const auto* in) {
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(in[i]) * scale + offset;
    };
    const bool isSigned = pf::SampleTypeOf(format) == pf::Signed;
    if (pf::BitsPerSample(format) == 8) {
        if (isSigned)
            convert(reinterpret_cast<const int8_t*>(source.pixels));
        else
            convert(source.pixels);
    } else if (isSigned) {
        convert(reinterpret_cast<const int16_t*>(source.pixels));
    } else {
        convert(reinterpret_cast<const uint16_t*>(source.pixels));
    }
    return target;
}

// The pixel range a pipeline maps its samples from, when it carries one.
bool PipelineRange(Ko::IEffectPipeline* pipeline, float& min, float& max)
{
    Ko::Handle<Ko::IPropertySet> parameters;
    if (FAILED(pipeline->QueryInterface(Ko::IPropertySet::IID,
                                        reinterpret_cast<void**>(parameters.ReleaseAndGetAddressOf()))))
        return false;
    HRESULT result = S_OK;
    Vu::PropertySet* own = Vu::PropertySet::From(parameters.Get(), result);
    if (!own)
        return false;
    // Both ends must be there and read as floats. On false, min may already have been overwritten,
    // so callers use the two values only after true.
    const Ko::Variant* low = own->Metadata().Find("P-Min");
    const Ko::Variant* high = own->Metadata().Find("P-Max");
    return low && high && low->TryGetFloat(min) && high->TryGetFloat(max);
}

// Display values of every stored sample pattern of a grey frame, made by
// running the pipeline over one row that holds each pattern once. Only for
// pipelines of pointwise transforms, as this library's own states make.
std::vector<float> DisplayTable(Ko::IEffectPipeline* pipeline, uint32_t bits, bool isSigned, int32_t highBit,
                                float min, float max)
{
    // The table is indexed by the raw bit pattern of a sample, not its value, so it needs an entry
    // for each pattern of the sample size, including those that stand for negative numbers.
    const uint32_t count = bits == 8 ? 256u : 65536u;
    ko::pixel_buffer row;
    row.Allocate(count, 1, Ko::Gray32Float);
    auto* values = reinterpret_cast<float*>(row.pixels);
    const float scale = 1.0f / (max - min);
    const float offset = -min * scale;
    const bool extend = isSigned && highBit >= 0 && static_cast<uint32_t>(highBit) < bits - 1;
    // Without extension sign is 0 and the test in the loop never fires. With it, the same rule as
    // in SignExtend applies, so samples read in place show as decoded ones do: for 16 bits and
    // high bit 11, entry 0x0FFF is computed for -1.
    const uint32_t sign = extend ? 1u << highBit : 0;
    const uint32_t upper = extend ? (~0u << highBit) & (count - 1) : 0;
    for (uint32_t pattern = 0; pattern < count; ++pattern) {
        const uint32_t stored = pattern & sign ? pattern | upper : pattern;
        float v;
        if (!isSigned)
            v = static_cast<float>(stored);
        else if (bits == 8)
            v = static_cast<float>(static_cast<int8_t>(stored));
        else
            v = static_cast<float>(static_cast<int16_t>(stored));
        // The same mapping as in ToDisplayRange, so the pipeline sees the input it would get from
        // a whole frame.
        values[pattern] = v * scale + offset;
    }
    // The row is moved into the bitmap, so from here on the values are reached through the bitmap
    // and no longer through the pointer above.
    Ko::Handle<Ko::IBitmap> bitmap;
    if (FAILED(Vu::HandOut(std::move(row), bitmap.ReleaseAndGetAddressOf())) || !bitmap)
        throw std::bad_alloc();
    const HRESULT applied = pipeline->Apply(bitmap.Get());
    if (FAILED(applied))
        ko::throw_system_error(applied);
    // The pipeline has changed the bitmap in place. Its values are copied out because the bitmap
    // is let go on return.
    const auto* mapped = reinterpret_cast<const float*>(bitmap->GetPixels());
    return std::vector<float>(mapped, mapped + count);
}

// Every sample through the table into a new Gray32Float buffer.
ko::pixel_buffer MapThroughTable(const uint8_t* samples, uint32_t bits, uint32_t width, uint32_t height,
                                 double dpiX, double dpiY, const std::vector<float>& table)
{
    ko::pixel_buffer target;
    target.AllocateWithDpi(width, height, Ko::Gray32Float, dpiX, dpiY);
    auto* out = reinterpret_cast<float*>(target.pixels);
    const size_t count = size_t{width} * height;
    const float* lookup = table.data();
    // Blocks of rows on the thread pool: the frame is written once, and its
    // fresh pages are touched by several threads at a time.
    constexpr size_t kBlock = 1 << 16;
    // Ranges count samples and may begin in the middle of a row. Each output index belongs to one
    // range and the table is only read, so no locking is needed. A range is split while it exceeds
    // 65536 samples: 512 x 512 pixels make at most four pieces.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, kBlock), [&](const tbb::blocked_range<size_t>& range) {
        if (bits == 8) {
            for (size_t i = range.begin(); i < range.end(); ++i)
                out[i] = lookup[samples[i]];
        } else {
            // The index is put together from two bytes, low byte first: 0x34 0x12 looks up entry
            // 0x1234. This also works where the samples start at an odd address.
            for (size_t i = range.begin(); i < range.end(); ++i)
                out[i] = lookup[samples[2 * i] | samples[2 * i + 1] << 8];
        }
    });
    return target;
}

// This library's own state behind the interface, or null; the caller's
// reference keeps it alive.
PresentationState* OwnState(Ko::Dicom::IPresentationState* state)
{
    void* own = nullptr;
    // A state of another implementation does not answer to this class id, and null then sends the
    // caller down the general route through the interface.
    if (FAILED(state->QueryInterface(PresentationState::ClassId, &own)) || !own)
        return nullptr;
    // The void pointer is first read back as the interface type and only then cast down, so that
    // the compiler can adjust the address if the interface is not at the start of the object.
    auto* held = static_cast<Ko::Dicom::IPresentationState*>(own);
    held->Release();
    return static_cast<PresentationState*>(held);
}

// Lowest and highest of count little-endian samples of one type.
template <class Sample>
void PlainRange(const uint8_t* bytes, size_t count, double& low, double& high)
{
    // Starting from the opposite extremes lets the first sample replace both. With no samples low
    // would end above high; StoredRange turns away images without pixels beforehand.
    Sample lowest = std::numeric_limits<Sample>::max();
    Sample highest = std::numeric_limits<Sample>::lowest();
    for (size_t i = 0; i < count; ++i) {
        Sample v;
        // Copied rather than read through a cast pointer, since the bytes may lie at an address
        // not aligned for the type.
        std::memcpy(&v, bytes + i * sizeof(Sample), sizeof(Sample));
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    low = lowest;
    high = highest;
}

// Lowest and highest value of count samples of the given size, each sign
// extended from the high bit when signed (highBit -1: already extended).
void SampleRange(const uint8_t* samples, size_t count, uint32_t bits, bool isSigned, int32_t highBit, double& low,
                 double& high)
{
    const uint32_t patterns = bits == 8 ? 0xFFu : 0xFFFFu;
    // The same condition as in DisplayTable, so the range is measured on the values the table is
    // later built for.
    const bool extend = isSigned && highBit >= 0 && static_cast<uint32_t>(highBit) < bits - 1;
    if (!extend) {
        // Samples whose width is their type's: one plain loop per type,
        // which the compiler does many samples at a time.
        if (bits == 8 && isSigned)
            PlainRange<int8_t>(samples, count, low, high);
        else if (bits == 8)
            PlainRange<uint8_t>(samples, count, low, high);
        else if (isSigned)
            PlainRange<int16_t>(samples, count, low, high);
        else
            PlainRange<uint16_t>(samples, count, low, high);
        return;
    }
    // For 8 bits and high bit 5, sign is 0x20 and upper 0xE0: 0x3F becomes 0xFF and counts as -1,
    // while 0x1F stays 31.
    const uint32_t sign = extend ? 1u << highBit : 0;
    const uint32_t upper = extend ? (~0u << highBit) & patterns : 0;
    int32_t lowest = INT32_MAX;
    int32_t highest = INT32_MIN;
    for (size_t i = 0; i < count; ++i) {
        uint32_t pattern = bits == 8 ? samples[i] : static_cast<uint32_t>(samples[2 * i] | samples[2 * i + 1] << 8);
        if (pattern & sign)
            pattern |= upper;
        int32_t v;
        if (!isSigned)
            v = static_cast<int32_t>(pattern);
        else if (bits == 8)
            v = static_cast<int8_t>(pattern);
        else
            v = static_cast<int16_t>(pattern);
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    low = lowest;
    high = highest;
}

// A decoded frame of one grey integer sample of 8 or 16 bits per pixel, the
// kind whose every stored value a range or a display table covers.
bool IsIntegerGrey(const ko::pixel_buffer& frame)
{
    // Float samples are excluded because their bit patterns cannot serve as table indexes. Frames
    // that went through a palette are no longer grey and fail here as well.
    const uint32_t bits = pf::BitsPerSample(frame.format);
    return pf::ColorModelOf(frame.format) == pf::Grey && pf::SamplesPerPixel(frame.format) == 1 &&
           pf::SampleTypeOf(frame.format) != pf::Float && (bits == 8 || bits == 16);
}

}  // namespace

UINT Image::GetFrameCount()
{
    if (m_decoder) {
        // Many native frames can share one fragment, where counting fragments would give 1. A
        // count of 0 or 1 from the option does not decide; the number of fragments then does.
        const uint32_t option = FrameCountOption(*m_decoder);
        if (option > 1)
            return option;
    }
    if (!m_pixels)
        return 0;
    return static_cast<UINT>(m_pixels->Value().span<ko::dicom::fragment>().size());
}

std::span<const uint8_t> Image::FrameBytes(uint32_t index) const
{
    // Selects the stored bytes of one frame without decoding or copying them. The pixel element
    // must exist, which GetFrame checks first, and the span is valid only as long as the
    // fragment's data.
    if (!m_decoder)
        ko::dicom::throw_error(ko::dicom::errc::invalid_image_encoding);
    const auto& fragments = m_pixels->Value().values<ko::dicom::fragment>();
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    // Raw frames with a known count lie end to end in the first fragment. With 524288 bytes per
    // frame, frame 2 starts at byte 1048576 and the fragment must hold at least 1572864. The index
    // is widened before 1 is added, so the largest one does not wrap to 0.
    if (m_decoder->GetKind() == ko::codec::Raw && FrameCountOption(*m_decoder) > 0) {
        const uint64_t frameSize = FrameSize();
        if (fragments.size() == 0 || fragments[0].size() < (uint64_t{index} + 1) * frameSize)
            throw std::range_error("Frame out of range");
        bytes = fragments[0].data() + uint64_t{index} * frameSize;
        length = static_cast<size_t>(frameSize);
    } else {
        // Otherwise each fragment is taken as one whole frame.
        if (index >= fragments.size())
            throw std::range_error("Frame out of range");
        bytes = fragments[index].data();
        length = fragments[index].size();
    }
    if (m_decoder->GetKind() == ko::codec::Raw) {
        // This also covers frames taken from a fragment of their own, whose length has not been
        // compared with the frame size yet. For a frame of 524288 bytes, mode 2 passes from 8192
        // bytes up, while other modes need all 524288.
        const uint64_t frameSize = FrameSize();
        // Native bytes must hold the whole frame; a PackBits run turns two
        // bytes into at most 128, so RLE data cannot describe more than 64
        // times their length.
        if (m_decoder->GetMode() == 2 ? frameSize / 64 > length : frameSize > length)
            throw std::range_error("Frame out of range");
    }
    return {bytes, length};
}

void Image::ReleaseFrameBytes(std::span<const uint8_t> bytes) const noexcept
{
    // Looks for the fragment that contains the whole span and hands the range back to that
    // fragment's source. Fragments without a source are passed over, and if none fits nothing
    // happens. Call it once the bytes have been read for the last time.
    for (const ko::dicom::fragment& piece : m_pixels->Value().span<ko::dicom::fragment>()) {
        if (piece.source() && bytes.data() >= piece.data() &&
            bytes.data() + bytes.size() <= piece.data() + piece.size()) {
            piece.source()->release(bytes.data(), bytes.size());
            return;
        }
    }
}

ko::pixel_buffer Image::DecodeFrame(uint32_t index)
{
    const std::span<const uint8_t> selected = FrameBytes(index);
    const uint8_t* bytes = selected.data();
    const size_t length = selected.size();
    // The decoder gets the bytes of the chosen frame alone, so what it calls frame 0 is the frame
    // at index.
    m_decoder->Open(bytes, length);
    ko::pixel_buffer frame = m_decoder->DecodeFrame(0);
    ReleaseFrameBytes(selected);

    const uint32_t model = pf::ColorModelOf(m_format);
    // Signedness comes from the image's own format, not from what the decoder reports. Other
    // colour models keep their samples as decoded.
    if ((model == pf::Grey || model == pf::Indexed) && pf::SampleTypeOf(m_format) == pf::Signed) {
        const uint32_t bits = pf::BitsPerSample(frame.format);
        if (pf::SamplesPerPixel(frame.format) != 1 || (bits != 8 && bits != 16))
            throw std::runtime_error("Cannot cannonicalize format");
        if (bits == 8)
            SignExtend<uint8_t>(frame, m_highBit);
        else
            SignExtend<uint16_t>(frame, m_highBit);
        // Bits 8 to 11 of the format hold the sample type. Marking the frame signed makes later
        // steps read 0xFFFF as -1 and not as 65535.
        frame.format = (frame.format & ~0xF00u) | (pf::Signed << 8);
    }
    // The palette is looked up last, so that signed indexes are already extended. The frame then
    // holds palette colours, and the grey table route no longer applies to it.
    if (model == pf::Indexed) {
        if (!m_palette)
            ko::dicom::throw_error(ko::dicom::errc::internal_error);
        frame = ko::codec::apply_palette(frame, static_cast<Vu::Palette*>(m_palette.Get())->Entries());
    }
    return frame;
}

HRESULT Image::GetFrame(UINT index, Ko::Dicom::IPresentationState* state, UINT flags, Ko::IBitmap** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    if (!m_pixels)
        return Vu::SetError(E_NOINTERFACE);
    // Indexes start at 0, so an image without frames refuses every index here.
    if (index >= GetFrameCount())
        return Vu::SetError(E_BOUNDS);
    try {
        // Without a state, or with no transform asked for, the caller gets the decoded frame in
        // its own format, not a float one.
        if (!state || flags == 0)
            return Vu::HandOut(DecodeFrame(index), out);

        Ko::Handle<Ko::IEffectPipeline> pipeline;
        PresentationState* own = OwnState(state);
        double low = 0.0, high = 0.0;
        // Decoded once when the range needs the decoded samples.
        ko::pixel_buffer decoded;
        // A window that depends on the frame needs the lowest and highest stored value before the
        // pipeline can be made. StoredRange stands last because it reads the whole frame. If it
        // returns false the ordinary pipeline is made, and samples it has decoded are still used
        // further down.
        const HRESULT made = own && own->WindowsFrameRange() && (flags & Ko::Dicom::PresentationWindow) &&
                                     StoredRange(index, low, high, decoded)
                                 ? own->CreateFramePipeline(flags, low, high, pipeline.ReleaseAndGetAddressOf())
                                 : state->CreatePipeline(flags, pipeline.ReleaseAndGetAddressOf());
        // S_FALSE counts as success, so it is tested by name. No pipeline means nothing to apply,
        // and the frame goes out as if no state had been given.
        if (made == S_FALSE || (SUCCEEDED(made) && !pipeline))
            return Vu::HandOut(DecodeFrame(index), out);
        if (FAILED(made)) {
            // The error left by the state is fetched before a new one is set, so that it can go
            // along as the detail.
            Ko::Handle<Ko::IError> detail;
            Ko_GetError(detail.ReleaseAndGetAddressOf());
            return Vu::SetErrorEx(static_cast<HRESULT>(ko::dicom::errc::invalid_image), Ko::ErrorCategoryDicom,
                                  detail.Get());
        }
        Ko::String uid;
        state->GetSopClassUid(uid.ReleaseAndGetAddressOf());
        // The view points into uid, which must therefore live as long as sopClass is used.
        const std::string_view sopClass = uid.Get() ? std::string_view(uid.Get()->data, uid.Get()->length) : "";
        if (sopClass == PresentationState::kGrayscaleClass) {
            float min = 0.0f, max = 0.0f;
            // The table divides by max - min, so the range must be real. It is also kept to this
            // library's own states, since a foreign pipeline may mix neighbouring pixels and has
            // to run over the full frame.
            const bool ranged = PipelineRange(pipeline.Get(), min, max) && max > min;
            if (ranged && own) {
                ko::pixel_buffer shown = DisplayByTable(index, pipeline.Get(), min, max, decoded);
                // A buffer without pixels means the frame does not suit a table; the general route
                // below then takes over.
                if (shown.pixels)
                    return Vu::HandOut(std::move(shown), out);
            }
        }
        // Samples decoded by StoredRange or DisplayByTable are moved here, which saves decoding
        // the frame twice.
        ko::pixel_buffer frame = decoded.pixels ? std::move(decoded) : DecodeFrame(index);
        ko::pixel_buffer display;
        if (sopClass == PresentationState::kGrayscaleClass) {
            float min = 0.0f, max = 0.0f;
            // The range is not compared here as it was above, because ToDisplayRange itself falls
            // back when max is not greater than min.
            display = PipelineRange(pipeline.Get(), min, max) ? ToDisplayRange(frame, min, max)
                                                              : ko::codec::convert_pixels(Ko::Gray32Float, frame);
        } else if (sopClass == PresentationState::kColorClass) {
            display = ko::codec::convert_pixels(Ko::Rgb96Float, frame);
        } else {
            ko::throw_system_error(E_NOTIMPL);  // a state of a class this library cannot show
        }
        // The decoded samples are not needed after the conversion; letting them go now avoids
        // holding both buffers while the pipeline runs.
        frame.Release();
        Ko::Handle<Ko::IBitmap> bitmap;
        if (FAILED(Vu::HandOut(std::move(display), bitmap.ReleaseAndGetAddressOf())) || !bitmap)
            return E_OUTOFMEMORY;
        const HRESULT applied = pipeline->Apply(bitmap.Get());
        if (FAILED(applied))
            ko::throw_system_error(applied);
        // The local handle gives up its reference on return, so the caller needs one of its own.
        bitmap->AddRef();
        *out = bitmap.Get();
        return S_OK;
    } catch (...) {
        // Failures thrown anywhere in the block, such as a frame out of range or a decoder error,
        // end here, so no exception crosses the interface.
        return RecordImageFailure(std::current_exception());
    }
}

bool Image::NativeGreyInPlace() const noexcept
{
    // Mode 2 data are run-length coded and must be expanded first. The four formats have one grey
    // sample of 8 or 16 bits per pixel, so sample i starts at byte i or 2 * i.
    return m_decoder && m_decoder->GetKind() == ko::codec::Raw && m_decoder->GetMode() == 1 &&
           (m_format == Ko::Gray8 || m_format == Ko::Gray16 || m_format == Ko::GrayInt8 || m_format == Ko::GrayInt16);
}

bool Image::StoredRange(uint32_t index, double& low, double& high, ko::pixel_buffer& decoded)
{
    const size_t count = size_t{m_width} * m_height;
    if (count == 0)
        return false;
    if (NativeGreyInPlace()) {
        const std::span<const uint8_t> bytes = FrameBytes(index);
        const uint32_t bits = pf::BitsPerSample(m_format);
        if (bytes.size() < count * (bits / 8))
            return false;
        // The stored bytes are not extended yet, so the high bit is passed for SampleRange to do
        // it value by value; the bytes themselves stay unchanged.
        SampleRange(bytes.data(), count, bits, pf::SampleTypeOf(m_format) == pf::Signed, m_highBit, low, high);
        ReleaseFrameBytes(bytes);
        return true;
    }
    // Decoded into the caller's buffer, which stays filled even when false is returned below, so
    // GetFrame can go on with it.
    decoded = DecodeFrame(index);
    const ko::pixel_buffer& frame = decoded;
    if (!IsIntegerGrey(frame) || !frame.pixels)
        return false;
    const uint32_t bits = pf::BitsPerSample(frame.format);
    // DecodeFrame has already extended the signs, hence the -1.
    SampleRange(frame.pixels, size_t{frame.width} * frame.height, bits, pf::SampleTypeOf(frame.format) == pf::Signed,
                -1, low, high);
    return true;
}

ko::pixel_buffer Image::DisplayByTable(uint32_t index, Ko::IEffectPipeline* pipeline, float min, float max,
                                        ko::pixel_buffer& decoded)
{
    const bool isSigned = pf::SampleTypeOf(m_format) == pf::Signed;
    // Native grey samples are read where they lie, sign extension folded
    // into the table; other data are decoded first.
    if (NativeGreyInPlace()) {
        const std::span<const uint8_t> bytes = FrameBytes(index);
        const uint32_t bits = pf::BitsPerSample(m_format);
        // No decoded buffer exists on this route to take the resolution from, so the decoder's
        // frame information supplies it.
        const ko::codec::frame_info info = m_decoder->GetFrameInfo();
        // The pipeline runs over at most 65536 values instead of every pixel: for 2048 x 2048
        // samples of 16 bits that is one value in 64, and the rest is lookup.
        const std::vector<float> table = DisplayTable(pipeline, bits, isSigned, m_highBit, min, max);
        ko::pixel_buffer shown = MapThroughTable(bytes.data(), bits, m_width, m_height, info.dpiX, info.dpiY, table);
        // Handed back only now, because the mapping reads straight from these bytes.
        ReleaseFrameBytes(bytes);
        return shown;
    }
    // The buffer may be filled from StoredRange. If not, it is filled here and stays with the
    // caller, also when the frame turns out not to suit a table.
    if (!decoded.pixels)
        decoded = DecodeFrame(index);
    const ko::pixel_buffer& frame = decoded;
    if (!IsIntegerGrey(frame))
        return {};
    const uint32_t bits = pf::BitsPerSample(frame.format);
    // Decoded samples are already sign-extended.
    const std::vector<float> table =
        DisplayTable(pipeline, bits, pf::SampleTypeOf(frame.format) == pf::Signed, -1, min, max);
    // Size and resolution come from the decoded frame, which the samples belong to, and not from
    // the image's attributes.
    return MapThroughTable(frame.pixels, bits, frame.width, frame.height, frame.dpiX, frame.dpiY, table);
}

}  // namespace Vu::Dicom
