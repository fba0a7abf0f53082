// Binding an image to a dataset's pixel data: the bitmap description from the
// pixel attributes, the palette, and the codecs that read and write frames.
#include "kodicom/image.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "image_attributes.h"
#include "kobitmap/bitmap.h"
#include "kobitmap/pixel_format.h"
#include "kobitmap/raw_decoder.h"
#include "kodicom/errors.h"
#include "kodicom/presentation_state.h"

namespace Vu::Dicom {

namespace pf = ko::pixel_format;
namespace tags = attributes::tags;
using attributes::FirstText;
using attributes::FirstUnsigned;

namespace {

// These numbers are compared with the compression field of a transfer syntax, so they must stay
// equal to the values used there.
enum NamedCompression : uint32_t { kNoCompression = 0, kJpegCompression = 1, kJpegLsCompression = 2, kJpeg2000Compression = 3, kRleCompression = 4 };

// The colour model a Photometric Interpretation names; 0 for none.
uint32_t NamedColorModel(const std::optional<std::string>& photometric) noexcept
{
    // A result of 0, for a missing or unlisted name, makes BindToPixelData work out the model from
    // the data's length instead.
    if (!photometric)
        return 0;
    // Text values may be padded to an even length, so trailing spaces and NULs are dropped first;
    // "RGB " then matches "RGB".
    std::string_view text = *photometric;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    using attributes::SameText;
    if (SameText(text, "MONOCHROME1") || SameText(text, "MONOCHROME2"))
        return pf::Grey;
    if (SameText(text, "PALETTE COLOR"))
        return pf::Indexed;
    for (const char* colour : {"RGB", "HSV", "ARGB", "CMYK", "YBR_FULL", "YBR_FULL_422", "YBR_PARTIAL_422",
                               "YBR_PARTIAL_420", "YBR_ICT", "YBR_RCT"})
        if (SameText(text, colour))
            return pf::Color;
    return 0;
}

// Finds the bytes that size and codec checks are made on. The pointer leads into the element's own
// value, so it must not outlive it; null means that no fragment holds data.
const ko::dicom::fragment* FirstNonEmpty(const Element& pixels)
{
    for (const ko::dicom::fragment& bytes : (pixels.Value().values<ko::dicom::fragment>(), pixels.Value().span<ko::dicom::fragment>()))
        if (!bytes.empty())
            return &bytes;
    return nullptr;
}

// 25.4 / spacing when the spacing is a number other than 0.
bool Resolution(const std::optional<std::string>& text, double& dpi) noexcept
{
    if (!text)
        return false;
    // strtod gives 0 for text without a number, so one test covers both unusable cases and leaves
    // dpi as the caller set it. A spacing of 0.5 mm gives 25.4 / 0.5 = 50.8 dpi.
    const double spacing = std::strtod(text->c_str(), nullptr);
    if (spacing == 0.0)
        return false;
    dpi = 25.4 / spacing;
    return true;
}

}  // namespace

// Only takes references and cannot fail; the work that may throw is left to BindToPixelData. The
// handles adopt the raw pointers as they are, so each AddRef supplies the reference that the
// handle later releases.
Image::Image(Dataset& dataset, Element& pixels) noexcept
{
    dataset.AddRef();
    *m_dataset.ReleaseAndGetAddressOf() = &dataset;
    pixels.AddRef();
    *m_pixels.ReleaseAndGetAddressOf() = &pixels;
}

Ko::Handle<Image> Image::Bind(Dataset& dataset, Element& pixels)
{
    Ko::Handle<Image> image;
    *image.ReleaseAndGetAddressOf() = new Image(dataset, pixels);
    if (!image)
        throw std::bad_alloc();
    // The handle already owns the image here, so an exception from the binding releases it
    // together with its references to the dataset and the element.
    image->BindToPixelData();
    return image;
}

HRESULT Image::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = static_cast<Ko::Dicom::IImage*>(this);
        return S_OK;
    }
    // This interface is answered by the bound dataset, not by the image, so the reference handed
    // out is counted on the dataset.
    if (out && Ko::SameId(iid, Ko::Dicom::IDataset::IID)) {
        m_dataset->AddRef();
        *out = static_cast<Ko::Dicom::IDataset*>(m_dataset.Get());
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

// Not supported here. The out pointer is cleared before the error is returned, so that a caller
// who ignores the result does not use a stale handle.
HRESULT Image::CreateHBITMAP(HBITMAP* out)
{
    if (out)
        *out = nullptr;
    return Vu::SetError(E_NOTIMPL);
}

HRESULT Image::GetWicSource(GUID, IWICBitmapSource** out)
{
    if (out)
        *out = nullptr;
    return Vu::SetError(E_NOTIMPL);
}

// Bytes of one frame without row padding. The product is formed in 64 bits and divided last, so
// pixels smaller than a byte still count: 512 x 512 at 1 bit gives 32768, at 24 bits 786432.
uint64_t Image::FrameSize() const noexcept
{
    return uint64_t{pf::BitsPerPixel(m_format)} * m_width * m_height / 8;
}

// Copies the description that BindToPixelData stored in the members. A codec made before those are
// set would be given the wrong geometry.
ko::codec::frame_info Image::FrameInfo() const noexcept
{
    ko::codec::frame_info info;
    info.width = m_width;
    info.height = m_height;
    info.format = m_format;
    info.dpiX = m_dpiX;
    info.dpiY = m_dpiY;
    info.bitsStored = static_cast<uint32_t>(m_bitsStored);
    info.highBit = static_cast<uint32_t>(m_highBit);
    return info;
}

std::unique_ptr<ko::codec::basic_decoder> Image::MakeDecoder(const ko::dicom::transfer_syntax& syntax) const
{
    std::unique_ptr<ko::codec::basic_decoder> decoder = syntax.create_decoder();
    decoder->SetFrameInfo(FrameInfo());
    return decoder;
}

// A syntax may have no encoder; null is then passed on and the image can still be read.
std::unique_ptr<ko::codec::basic_encoder> Image::MakeEncoder(const ko::dicom::transfer_syntax& syntax) const
{
    std::unique_ptr<ko::codec::basic_encoder> encoder = syntax.create_encoder();
    if (encoder)
        encoder->SetFrameInfo(FrameInfo());
    return encoder;
}

// Gives 0 when the codec has no frame count, holds it as another type, or holds a value that is
// not positive, so callers need to test for one case only.
uint32_t Image::FrameCountOption(const ko::codec::basic_codec& codec)
{
    const auto value = codec.GetOption(ko::codec::OptionId::FrameCount);
    if (!value)
        return 0;
    const int32_t* count = std::get_if<int32_t>(&*value);
    return count && *count > 0 ? static_cast<uint32_t>(*count) : 0;
}

// Makes sure that m_decoder can read the actual bytes, whatever syntax the dataset names. If the
// named decoder is missing or refuses the first fragment, the other codecs are tried in order and
// the first that accepts it replaces m_decoder. The syntax returned is the one really in use,
// which may differ from the named one; when no codec accepts the bytes, this throws.
const ko::dicom::transfer_syntax& Image::CheckDecoder(const ko::dicom::transfer_syntax& named,
                                                      const ko::dicom::fragment& first)
{
    if (m_decoder && m_decoder->CanDecode(first.data(), first.size()))
        return named;
    m_decoder.reset();
    struct Try {
        const ko::dicom::transfer_syntax& syntax;
        bool skipped;
    };
    // The codec family that the dataset named has had its turn, so it is skipped. Native and RLE
    // count as one family: data named as either is tried only against the three JPEG codecs.
    const bool rawFamily = named.compression == kNoCompression || named.compression == kRleCompression;
    const Try tries[] = {
        {ko::dicom::jpeg_2000_lossless(), named.compression == kJpeg2000Compression},
        {ko::dicom::jpeg_baseline(), named.compression == kJpegCompression},
        {ko::dicom::jpeg_ls_lossless(), named.compression == kJpegLsCompression},
        {ko::dicom::implicit_vr_little_endian(), rawFamily},
        {ko::dicom::rle_lossless(), rawFamily},
    };
    for (const Try& attempt : tries) {
        if (attempt.skipped)
            continue;
        std::unique_ptr<ko::codec::basic_decoder> candidate;
        try {
            candidate = MakeDecoder(attempt.syntax);
        } catch (const std::bad_alloc&) {
            // Running out of memory says nothing about the data, so it must not be mistaken for a
            // codec that does not fit.
            throw;
        } catch (...) {
            continue;  // a codec this build cannot make reads nothing
        }
        if (candidate->CanDecode(first.data(), first.size())) {
            m_decoder = std::move(candidate);
            return attempt.syntax;
        }
    }
    ko::dicom::throw_error(ko::dicom::errc::invalid_image_encoding);
}

// Derives the image's whole state from the dataset: size and pixel format first, then resolution
// and palette, and last the codecs, which are set up from the members stored before them.
// Attributes that are missing or disagree with the data are replaced by what the data's length
// implies where that is clear; otherwise this throws.
void Image::BindToPixelData()
{
    Dataset& dataset = *m_dataset.Get();
    const ko::dicom::fragment* first = FirstNonEmpty(*m_pixels.Get());
    if (!first)
        ko::dicom::throw_error(ko::dicom::errc::invalid_image);
    const uint64_t length = first->size();

    const ko::dicom::transfer_syntax* named = dataset.GetTransferSyntax();
    if (!named)
        named = &ko::dicom::explicit_vr_little_endian();

    // A missing attribute reads as 0, which the check below refuses together with a stored 0.
    auto dimension = [&](uint32_t tag) -> uint32_t {
        const auto value = FirstUnsigned(dataset, tag);
        return value ? static_cast<uint16_t>(*value) : 0;
    };
    const uint32_t height = dimension(tags::Rows);
    const uint32_t width = dimension(tags::Columns);
    if (width == 0 || height == 0)
        ko::dicom::throw_error(ko::dicom::errc::invalid_image);
    uint32_t samples = static_cast<uint16_t>(FirstUnsigned(dataset, tags::SamplesPerPixel).value_or(0));
    const uint32_t bitsAllocated = static_cast<uint16_t>(FirstUnsigned(dataset, tags::BitsAllocated).value_or(0));
    // The bit count takes the low eight bits of the format word, so a larger value would run into
    // the sign flag and the sample count.
    if (bitsAllocated == 0 || bitsAllocated > 255)
        ko::dicom::throw_error(ko::dicom::errc::invalid_image);

    uint32_t model = NamedColorModel(FirstText(dataset, tags::PhotometricInterpretation));
    bool redFirst = model == pf::Color;
    bool readPalette = model == pf::Indexed;
    // For 512 x 512 at 8 bits, t is 262144: a length of 262144 is one sample, 786432 three and
    // 1048576 four. One extra byte is accepted for one and three samples, as padding to an even
    // length. The sample count found here replaces the dataset's own.
    if (model == 0) {
        // No usable name: the sample count follows from the data's length.
        const uint64_t t = uint64_t{bitsAllocated} * width * height / 8;
        if (length == t || length == t + 1) {
            samples = 1;
            // Length cannot tell grey from palette indices, so the presence of a red palette
            // descriptor decides.
            readPalette = dataset.FindElement(tags::RedPaletteDescriptor) != nullptr;
            model = readPalette ? pf::Indexed : pf::Grey;
        } else if (length == 3 * t || length == 3 * t + 1) {
            samples = 3;
            model = pf::Color;
            redFirst = true;  // colour of unknown order is taken as DICOM stores RGB
        } else if (length == 4 * t) {
            samples = 4;
            model = pf::Color;
            redFirst = true;
        } else {
            ko::dicom::throw_error(ko::dicom::errc::invalid_image);
        }
    }
    // A named model without samples describes no pixels at all.
    if (samples == 0 || samples > 15)
        ko::dicom::throw_error(ko::dicom::errc::invalid_image);

    // Plane order has a meaning only with several samples, and the sign is read only for grey, so
    // palette indices stay unsigned.
    bool planar = false;
    bool isSigned = false;
    if (samples > 1) {
        planar = FirstUnsigned(dataset, tags::PlanarConfiguration).value_or(0) != 0;
    } else if (model == pf::Grey) {
        isSigned = FirstUnsigned(dataset, tags::PixelRepresentation).value_or(0) != 0;
    }
    // Without the attributes all allocated bits count as stored and the high bit is the top stored
    // one: 12 bits stored gives high bit 11.
    int64_t bitsStored = static_cast<int64_t>(FirstUnsigned(dataset, tags::BitsStored).value_or(bitsAllocated));
    int64_t highBit = FirstUnsigned(dataset, tags::HighBit) ? static_cast<int64_t>(*FirstUnsigned(dataset, tags::HighBit))
                                                            : bitsStored - 1;

    // Packs bits in 0-7, the sign flag from bit 8, samples in 12-15 and the model from bit 16,
    // which is why samples above 15 were refused. Three samples of 8 bits give 0x3008 before the
    // model and order flags.
    uint32_t format = bitsAllocated | (isSigned ? pf::Signed << 8 : 0) | (samples << 12) | (model << 16) |
                      (redFirst ? pf::kRedFirst : 0) | (planar ? pf::kPlanar : 0);

    // Uncompressed data named as colour may hold only grey. When the length differs from what the
    // format needs, one byte a pixel (with or without a pad byte) is taken as Gray8 and two bytes
    // as Gray16. For 512 x 512 these are 262144 or 262145 bytes, and 524288. Other lengths keep
    // the colour format.
    if (named->compression == kNoCompression && model == pf::Color) {
        const uint64_t described = ko::pixel_buffer::ByteLength(width, height, format);
        const uint64_t pixelsCount = uint64_t{width} * height;
        if (described != length) {
            if (pixelsCount == length || pixelsCount == length - 1) {
                format = Ko::Gray8;
                bitsStored = 8;
                highBit = 7;
            } else if (2 * pixelsCount == length) {
                format = Ko::Gray16;
                bitsStored = 16;
                highBit = 15;
            }
        }
    }

    // The spacing's first value is between rows (vertical), the second
    // between columns (horizontal); one value serves both.
    double dpiX = 1.0, dpiY = 1.0;
    // The presence of the imager spacing alone decides which attribute is read; an unusable value
    // in it does not lead back to the other one.
    const uint32_t spacingTag =
        dataset.FindElement(tags::ImagerPixelSpacing) ? tags::ImagerPixelSpacing : tags::PixelSpacing;
    if (Resolution(attributes::TextAt(dataset, spacingTag, 0), dpiY)) {
        dpiX = dpiY;
        // The result is ignored on purpose: without a usable second value dpiX keeps the vertical
        // resolution. When the first value is unusable, both stay at 1.0.
        Resolution(attributes::TextAt(dataset, spacingTag, 1), dpiX);
    }

    // These must be stored before the codecs are made, since MakeDecoder and MakeEncoder read them
    // through FrameInfo.
    m_width = width;
    m_height = height;
    m_format = format;
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_highBit = static_cast<int32_t>(highBit);
    m_bitsStored = static_cast<int32_t>(bitsStored);
    if (readPalette)
        ReadPalette();

    try {
        m_decoder = MakeDecoder(*named);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        m_decoder.reset();  // the check below looks for another codec
    }
    const ko::dicom::transfer_syntax& used = CheckDecoder(*named, *first);
    try {
        // The encoder follows the syntax that really reads the data, not the one named, so that
        // both codecs of an image agree on the encoding.
        m_encoder = MakeEncoder(used);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        m_encoder.reset();  // reading works without; writing reports the missing encoder
    }

    const auto& fragments = m_pixels->Value().values<ko::dicom::fragment>();
    // Only native data hold frames back to back; an RLE fragment is one frame
    // whatever its length.
    if (m_decoder->GetKind() == ko::codec::Raw && used.compression == kNoCompression && fragments.size() == 1) {
        const uint64_t frameSize = FrameSize();
        const uint64_t bytes = fragments[0].size();
        // n frames of Z bytes, with at most one pad byte; a partial last frame counts.
        uint64_t count = 1;
        // Takes one byte off for padding, then rounds up. With frames of 100 bytes, 300 and 301
        // bytes both give 3, while 302 give 4, the last one partial.
        if (frameSize > 0 && bytes > 1)
            count = (bytes - 1 + frameSize - 1) / frameSize;
        if (count == 0)
            count = 1;
        if (count > 1) {
            // The option is a signed 32-bit number, so a larger count is capped at its maximum
            // instead of turning negative.
            const int32_t option = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(count);
            m_decoder->SetOption(ko::codec::OptionId::FrameCount, option);
            if (m_encoder)
                m_encoder->SetOption(ko::codec::OptionId::FrameCount, option);
        }
    }
}

// Builds a table of one row, with one RGB pixel for each palette entry, from the three descriptors
// and their data. Missing or disagreeing parts leave the table empty without an error; a value
// that cannot be read as a number throws.
void Image::ReadPalette()
{
    Dataset& dataset = *m_dataset.Get();
    const uint32_t descriptors[3] = {tags::RedPaletteDescriptor, tags::GreenPaletteDescriptor,
                                     tags::BluePaletteDescriptor};
    const uint32_t data[3] = {tags::RedPaletteData, tags::GreenPaletteData, tags::BluePaletteData};
    uint16_t descriptor[3][3] = {};
    bool complete = true;
    for (int c = 0; c < 3; ++c) {
        Element* element = dataset.FindElement(descriptors[c]);
        if (!element) {
            complete = false;
            continue;
        }
        const UINT count = element->GetCount();
        for (UINT i = 0; i < count && i < 3; ++i) {
            uint64_t value = 0;
            // Descriptors may be stored as signed or unsigned words. Keeping the low 16 bits makes
            // both read alike: a stored -32768 becomes 32768.
            if (FAILED(element->GetUInt64(i, &value))) {
                int64_t signedValue = 0;
                if (FAILED(element->GetInt64(i, &signedValue)))
                    ko::dicom::throw_error(ko::dicom::errc::type_mismatch);
                value = static_cast<uint64_t>(signedValue);
            }
            descriptor[c][i] = static_cast<uint16_t>(value);
        }
        if (count != 3)
            complete = false;
    }
    // The table words as stored (OW, or US/SS read one word each).
    std::vector<uint16_t> words[3];
    for (int c = 0; c < 3; ++c) {
        Element* element = dataset.FindElement(data[c]);
        if (!element) {
            complete = false;
            continue;
        }
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        if (element->Value().number_bytes(2, bytes, size)) {
            words[c].resize(size / 2);
            if (size >= 2)
                std::memcpy(words[c].data(), bytes, words[c].size() * 2);
        } else if (element->Value().number_bytes(1, bytes, size)) {
            // Single bytes are packed two to a word so that the loop below needs one layout only;
            // an odd last byte is dropped.
            words[c].resize(size / 2);
            if (size >= 2)
                std::memcpy(words[c].data(), bytes, words[c].size() * 2);
        } else {
            ko::dicom::throw_error(ko::dicom::errc::type_mismatch);
        }
    }
    ko::pixel_buffer entries;
    // The channels share one table, so entry count and bit depth must be equal in all three, and
    // only 8 and 16 bits are handled.
    if (complete && descriptor[0][0] == descriptor[1][0] && descriptor[0][0] == descriptor[2][0] &&
        descriptor[0][2] == descriptor[1][2] && descriptor[0][2] == descriptor[2][2] &&
        (descriptor[0][2] == 8 || descriptor[0][2] == 16)) {
        // A 16-bit word cannot hold 65536, so DICOM writes that entry count as 0.
        const uint32_t n = descriptor[0][0] == 0 ? 65536u : descriptor[0][0];
        const bool wide = descriptor[0][2] == 16;
        entries.AllocateWithDpi(n, 1, wide ? Ko::Rgb48 : Ko::Rgb24, 96.0, 96.0);
        for (int c = 0; c < 3; ++c) {
            const std::vector<uint16_t>& table = words[c];
            for (uint32_t i = 0; i < n; ++i) {
                if (wide) {
                    // Entries beyond the end of a short table become 0 instead of being read past
                    // it.
                    const uint16_t value = i < table.size() ? table[i] : 0;
                    reinterpret_cast<uint16_t*>(entries.pixels)[3 * i + c] = value;
                } else {
                    // Entries of 8 bits lie two to a word, the low byte first: a word of 0x2010
                    // gives 0x10 for the even entry and 0x20 for the odd one.
                    const uint16_t word = i / 2 < table.size() ? table[i / 2] : 0;
                    entries.pixels[3 * i + c] = static_cast<uint8_t>(i % 2 ? word >> 8 : word & 0xFF);
                }
            }
        }
    }
    // An unusable palette stays empty, and every frame then fails its lookup.
    Vu::Palette* palette = Vu::Palette::Create(std::move(entries));
    if (!palette)
        throw std::bad_alloc();
    *m_palette.ReleaseAndGetAddressOf() = palette;
}

HRESULT Image::CreatePresentationState(Ko::Dicom::IPresentationState** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    return Vu::Guarded([&] {
        // The local handle drops its reference when the lambda ends, so the caller needs the extra
        // one taken below. Since the out pointer was cleared beforehand, it stays null if creation
        // throws.
        Ko::Handle<PresentationState> state = PresentationState::Create(*this);
        state->AddRef();
        *out = state.Get();
        return S_OK;
    });
}

}  // namespace Vu::Dicom
