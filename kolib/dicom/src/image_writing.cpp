// Writing pixel data: new pixel data for a bitmap description, frames
// encoded into the pixel data element, and re-encoding every frame into
// another transfer syntax.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Ko/ClientString.h"
#include "image_attributes.h"
#include "image_failure.h"
#include "kobitmap/bitmap.h"
#include "kobitmap/convert.h"
#include "kobitmap/pixel_format.h"
#include "kocore/strings.h"
#include "kodicom/errors.h"
#include "kodicom/image.h"
#include "kodicom/vr.h"

namespace Vu::Dicom {

namespace pf = ko::pixel_format;
namespace tags = attributes::tags;
namespace vr = ko::dicom::vr;

namespace {

// SetTransferSyntax uses Rle as the upper bound of what it accepts, so a kind added after it is
// refused until that test changes too.
enum Compression : uint32_t { None = 0, Jpeg = 1, JpegLs = 2, Jpeg2000 = 3, Rle = 4 };

// The digits of the UID after "1.2.840.10008.1." without dots: 2450 for
// "1.2.840.10008.1.2.4.50".
uint64_t UidKey(const ko::dicom::transfer_syntax& syntax) noexcept
{
    // A UID outside the root gives 0, which matches none of the keys that IsLossy tests.
    std::string_view uid = syntax.uid;
    constexpr std::string_view root = "1.2.840.10008.1.";
    if (uid.substr(0, root.size()) != root)
        return 0;
    // Dots are dropped and the digits run together: "2.4.50" goes 2, 24, 245, 2450. The length of
    // the last part therefore shows in the key, so "2.4.100" becomes 24100 and stays outside the
    // ranges around 2450.
    uint64_t key = 0;
    for (const char c : uid.substr(root.size()))
        if (c >= '0' && c <= '9')
            key = key * 10 + static_cast<uint64_t>(c - '0');
    return key;
}

// Goes by the UID alone and says what the syntax permits, not what the encoder does;
// CodesIrreversibly answers the latter. SameCoding needs this one to tell apart syntaxes whose
// encoder settings agree.
bool IsLossy(const ko::dicom::transfer_syntax& syntax) noexcept
{
    const uint64_t key = UidKey(syntax);
    return (key >= 2450 && key <= 2456) || (key >= 2459 && key <= 2464) || key == 2481 || key == 2491 || key == 2493;
}

// Gives the defined term for Lossy Image Compression Method, chosen by codec family without asking
// whether the coding was lossy. Callers test that themselves, and must expect null for native and
// RLE data.
const char* LossyMethod(const ko::dicom::transfer_syntax& syntax) noexcept
{
    switch (syntax.compression) {
    case Jpeg: return "ISO_10918_1";
    case JpegLs: return "ISO_14495_1";
    case Jpeg2000: return "ISO_15444_1";
    default: return nullptr;
    }
}

// Whether this library's encoder for the syntax loses information: the DCT
// processes of JPEG and near-lossless JPEG-LS. The JPEG 2000 encoder writes
// the reversible wavelet only, so its data are bit-exact under either UID.
bool CodesIrreversibly(const ko::dicom::transfer_syntax& syntax) noexcept
{
    // For JPEG, mode 3 alone counts as reversible; for JPEG-LS the permitted error per sample
    // decides, with 0 meaning exact.
    if (syntax.compression == Jpeg)
        return syntax.encoder.mode != 3;
    if (syntax.compression == JpegLs)
        return syntax.encoder.allowedError > 0;
    return false;
}

// The caller must make sure that encoded is not zero, since it is the divisor. 1,048,576 bytes
// coded into 100,000 give 10.48576, written as "10.5".
std::string RatioText(uint64_t unencoded, uint64_t encoded)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", 1, static_cast<double>(unencoded) / static_cast<double>(encoded));
    std::string ratio(text);
    // A decimal string (DS) value holds at most 16 characters.
    if (ratio.size() > 16)
        ratio.resize(16);
    return ratio;
}

// Reads values by rising index until TextAt has none to give, so an absent element yields an empty
// list and not an error.
std::vector<std::string> Texts(const Dataset& dataset, uint32_t tag)
{
    std::vector<std::string> texts;
    for (unsigned i = 0; const auto value = attributes::TextAt(dataset, tag, i); ++i)
        texts.push_back(*value);
    return texts;
}

// Builds a new element from the complete list. To extend what the dataset holds, read the old
// values with Texts first and append to them, as MarkLossyCompression does.
void WriteTextList(Dataset& dataset, uint32_t tag, uint16_t code, const std::vector<std::string>& values)
{
    Ko::Handle<Element> element = Element::Create(tag, code);
    if (!element)
        throw std::bad_alloc();
    for (const std::string& value : values)
        element->Value().append_text(value);
    dataset.Put(std::move(element));
}

// Lossy Image Compression says what the pixel data have been through, never
// what the transfer syntax's name allows: once "01", always "01" (each lossy
// step named by its method and ratio, the newest last); data coded now by a
// reversible encoder are "00"; data left as they are keep their mark.
void MarkLossyCompression(Dataset& dataset, const ko::dicom::transfer_syntax& current,
                          const ko::dicom::transfer_syntax& target, bool reencoded, uint64_t unencoded, uint64_t encoded)
{
    // The old mark is read before anything is written, because the tests below must see the state
    // before this call.
    const auto mark = attributes::FirstText(dataset, tags::LossyImageCompression);
    // Data under a syntax whose coding loses information were lossy before
    // this call, marked or not.
    const bool wasLossy = (mark && mark->rfind("01", 0) == 0) || CodesIrreversibly(current);
    // Without re-encoding, a lossy target counts as a new lossy step only while there is no mark.
    // That is the case of a new image with no frames yet: it is marked "01" ahead of the frames
    // SetFrame will encode. An existing mark describes data that did not change, so it stands.
    const bool lossyNow = reencoded ? CodesIrreversibly(target) : CodesIrreversibly(target) && !mark;
    if (!wasLossy && !lossyNow) {
        // Data that were neither re-encoded nor marked stay unmarked, since nothing is known of
        // their past.
        if (reencoded || mark) {
            attributes::WriteText(dataset, tags::LossyImageCompression, vr::CS, "00");
            // Method and ratio describe lossy steps only.
            attributes::Remove(dataset, tags::LossyImageCompressionMethod);
            attributes::Remove(dataset, tags::LossyImageCompressionRatio);
        }
        return;
    }
    attributes::WriteText(dataset, tags::LossyImageCompression, vr::CS, "01");
    std::vector<std::string> methods = Texts(dataset, tags::LossyImageCompressionMethod);
    std::vector<std::string> ratios = Texts(dataset, tags::LossyImageCompressionRatio);
    // The loss that the current syntax caused is named first when no method is recorded, so that a
    // step added below comes after it in the list.
    if (methods.empty() && wasLossy && LossyMethod(current) && CodesIrreversibly(current))
        methods.emplace_back(LossyMethod(current));
    if (lossyNow && LossyMethod(target)) {
        // A step by the same method as the last entry adds no entry; its ratio replaces the last
        // one. With "ISO_10918_1" and "10.5" recorded, re-encoding 6,000,000 bytes into 1,500,000
        // of near-lossless JPEG-LS appends "ISO_14495_1" and "4.0".
        const bool newStep = methods.empty() || methods.back() != LossyMethod(target);
        if (newStep)
            methods.emplace_back(LossyMethod(target));
        // The byte counts are totals over all frames that Reencode coded, so one ratio stands for
        // the whole image.
        if (reencoded && encoded > 0) {
            if (newStep || ratios.empty())
                ratios.push_back(RatioText(unencoded, encoded));
            else
                ratios.back() = RatioText(unencoded, encoded);
        }
    }
    if (!methods.empty())
        WriteTextList(dataset, tags::LossyImageCompressionMethod, vr::CS, methods);
    // With no ratio known yet the element is still created, because its presence is what tells
    // SetFrame to write one.
    if (!ratios.empty())
        WriteTextList(dataset, tags::LossyImageCompressionRatio, vr::DS, ratios);
    else
        dataset.Require(tags::LossyImageCompressionRatio, vr::DS);  // filled by SetFrame
}

// Two syntaxes code pixel data alike when their codec, compression, encoder
// settings and lossiness agree; anything else needs new fragments.
bool SameCoding(const ko::dicom::transfer_syntax& a, const ko::dicom::transfer_syntax& b) noexcept
{
    // The lossiness test goes by UID, so JPEG 2000 under 1.2.840.10008.1.2.4.90 and under .91
    // counts as different coding even when all the other fields agree, and the frames are then
    // encoded again.
    return a.codec == b.codec && a.compression == b.compression && a.encoder.mode == b.encoder.mode &&
           a.encoder.predictor == b.encoder.predictor && a.encoder.allowedError == b.encoder.allowedError &&
           IsLossy(a) == IsLossy(b);
}

// The shortest text that reads back as the same double, cut to 16 characters.
std::string ShortestDecimal(double value)
{
    // At 96 dpi, 25.4 / 96 needs more digits than a DS value may hold and is cut to
    // "0.26458333333333".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    std::string out(text, result.ptr);
    if (out.size() > 16)
        out.resize(16);
    return out;
}

// Also serves as the test for formats that can be written: null makes both Create and
// PrepareNewPixelData refuse the format.
const char* PhotometricOf(uint32_t format) noexcept
{
    switch (format) {
    case Ko::Gray8:
    case Ko::Gray16:
    case Ko::GrayInt16: return "MONOCHROME2";
    case Ko::Indexed8: return "PALETTE COLOR";
    case Ko::Bgr24:
    case Ko::Rgb24: return "RGB";
    case Ko::Bgra32:
    case Ko::Rgba32: return "RGBA";
    default: return nullptr;
    }
}

// The format the raw encoder stores for native and RLE pixel data: grey and
// palette indices as they are, every colour format as Rgb24.
uint32_t NativeStoredFormat(uint32_t format) noexcept
{
    // Bgra32 is therefore described as Rgb24 in native and RLE data, and its alpha channel has no
    // place there.
    return pf::ColorModelOf(format) == pf::Color ? Ko::Rgb24 : format;
}

// Meant for data with one fragment per frame, where the fragment count is the frame count. One
// frame or none removes the attribute, so no old count stays behind.
void WriteNumberOfFrames(Dataset& dataset, size_t fragments)
{
    if (fragments > 1)
        attributes::WriteText(dataset, tags::NumberOfFrames, vr::IS, std::to_string(fragments));
    else
        attributes::Remove(dataset, tags::NumberOfFrames);
}

// Returns the element's own array, so resizing or assigning through it changes the dataset at
// once. Reencode takes it only after all encoding has succeeded.
ko::dicom::value_array<ko::dicom::fragment>& Fragments(Element& pixels)
{
    return pixels.Value().values<ko::dicom::fragment>();
}

}  // namespace

// Makes an image for a bitmap description without storing any frame; SetFrame supplies the pixels
// later. The codecs and the transfer syntax come from SetTransferSyntax, the describing attributes
// from PrepareNewPixelData.
Ko::Handle<Image> Image::Create(Dataset& dataset, Element& pixels, uint32_t width, uint32_t height, uint32_t format,
                                double dpiX, double dpiY)
{
    // Checked first, so that an unusable format leaves the dataset untouched.
    if (!PhotometricOf(format))
        ko::dicom::throw_error(ko::dicom::errc::invalid_image_format);
    Ko::Handle<Image> image;
    *image.ReleaseAndGetAddressOf() = new Image(dataset, pixels);
    if (!image)
        throw std::bad_alloc();
    // These fields must be set before PrepareNewPixelData, which derives the attributes from them.
    image->m_width = width;
    image->m_height = height;
    image->m_format = format;
    image->m_dpiX = dpiX;
    image->m_dpiY = dpiY;
    // A dataset that names no syntax gets Explicit VR Little Endian. Setting the syntax it already
    // has is not idle either: the new image has its codecs made on this path.
    const ko::dicom::transfer_syntax* named = dataset.GetTransferSyntax();
    const char* uid = named ? named->uid : ko::dicom::explicit_vr_little_endian().uid;
    Ko::String text(uid);
    if (FAILED(image->SetTransferSyntax(text.Get())))
        ko::throw_system_error(E_INVALIDARG);
    // Comes after the syntax is set, because the stored format and the planar configuration depend
    // on it.
    image->PrepareNewPixelData();
    return image;
}

// Writes the attributes that describe the samples as they will be stored, which may differ from
// the bitmap format. For Bgra32 under a native syntax, stored is Rgb24, so the dataset says "RGB"
// with three samples; under JPEG it keeps the values of Bgra32.
void Image::PrepareNewPixelData()
{
    const char* photometric = PhotometricOf(m_format);
    if (!photometric)
        ko::dicom::throw_error(ko::dicom::errc::invalid_image_format);
    if (!m_pixels)
        ko::dicom::throw_error(ko::dicom::errc::invalid_image);
    Dataset& dataset = *m_dataset.Get();
    const ko::dicom::transfer_syntax* syntax = dataset.GetTransferSyntax();
    // A dataset without a syntax counts as native, the same default that Create and Reencode use.
    const bool raw = !syntax || syntax->compression == None || syntax->compression == Rle;
    // Native and RLE data hold what the raw encoder stores, which for every
    // colour format is three samples, red first.
    const uint32_t stored = raw ? NativeStoredFormat(m_format) : m_format;
    if (raw && stored != m_format)
        photometric = PhotometricOf(stored);

    using attributes::WriteText;
    using attributes::WriteUnsigned;
    WriteUnsigned(dataset, tags::Rows, vr::US, m_height & 0xFFFF);
    WriteUnsigned(dataset, tags::Columns, vr::US, m_width & 0xFFFF);
    WriteText(dataset, tags::PhotometricInterpretation, vr::CS, photometric);
    // Bits allocated and stored are equal here, so every bit of a sample is in use and the high
    // bit is one less: 16 bits give 15.
    const uint32_t bits = pf::BitsPerSample(stored);
    WriteUnsigned(dataset, tags::SamplesPerPixel, vr::US, pf::SamplesPerPixel(stored));
    WriteUnsigned(dataset, tags::BitsAllocated, vr::US, bits);
    WriteUnsigned(dataset, tags::BitsStored, vr::US, bits);
    WriteUnsigned(dataset, tags::HighBit, vr::US, bits - 1);
    const uint32_t model = pf::ColorModelOf(stored);
    // Grey and palette images have one sample per pixel, so Planar Configuration has no meaning
    // and an old one is removed. Signed samples, as in GrayInt16, set Pixel Representation to 1.
    if (model == pf::Grey || model == pf::Indexed) {
        WriteUnsigned(dataset, tags::PixelRepresentation, vr::US, pf::SampleTypeOf(stored) == pf::Signed ? 1 : 0);
        attributes::Remove(dataset, tags::PlanarConfiguration);
        if (model == pf::Grey)
            WriteText(dataset, tags::PresentationLutShape, vr::CS, "IDENTITY");
    } else {
        // RLE codes each sample's bytes in segments of their own, so its colour data are described
        // as planar whatever the bitmap's layout.
        const bool planar = (stored & 0xF00000) == pf::kPlanar || (syntax && syntax->compression == Rle);
        WriteUnsigned(dataset, tags::PlanarConfiguration, vr::US, planar ? 1 : 0);
        // Type 1 for every image: colour samples are unsigned.
        WriteUnsigned(dataset, tags::PixelRepresentation, vr::US, 0);
    }
    // Row spacing (vertical) first, column spacing (horizontal) second.
    const std::string spacingX = ShortestDecimal(25.4 / m_dpiX);
    const std::string spacingY = ShortestDecimal(25.4 / m_dpiY);
    attributes::WriteTexts(dataset, tags::ImagerPixelSpacing, vr::DS, {spacingY, spacingX});
    const size_t fragments = m_pixels->Value().values<ko::dicom::fragment>().size();
    if (fragments > 1)
        WriteText(dataset, tags::NumberOfFrames, vr::IS, std::to_string(fragments));
}

// Encodes one bitmap and stores it as frame index, in one of two layouts: a native run keeps all
// frames end to end in the first fragment, other data have one fragment per frame.
HRESULT Image::SetFrame(UINT index, Ko::IBitmap* bitmap)
{
    if (!bitmap)
        return Vu::SetError(E_INVALIDARG);
    // The encoder can be missing on a valid image: Reencode accepts a syntax that cannot be
    // written as long as there are no frames to encode.
    if (!m_pixels || !m_encoder)
        return Vu::SetError(E_NOINTERFACE);
    try {
        Vu::Bitmap* own = nullptr;
        const HRESULT found = Vu::Bitmap::FromInterface(bitmap, &own);
        if (FAILED(found))
            ko::throw_system_error(found);
        // The handle takes over the reference from FromInterface, so it is released on the
        // throwing paths as well.
        Ko::Handle<Vu::Bitmap> hold;
        *hold.ReleaseAndGetAddressOf() = own;
        const ko::pixel_buffer& source = own->Pixels();
        const bool nativeRun = m_encoder->GetKind() == ko::codec::Raw && FrameCountOption(*m_encoder) > 0;
        // Refused before the encoder sees it: the raw encoder keeps the first
        // frame it is given as the size of every later one.
        if (nativeRun && (source.width != m_width || source.height != m_height))
            throw std::runtime_error("Invalid frame size");
        // The encoder gets frames in the image's own format, which is the one the dataset's
        // attributes were written for.
        const ko::pixel_buffer frame =
            source.format == m_format ? source : ko::codec::convert_pixels(m_format, source);
        m_encoder->Encode(frame);
        const ko::codec::byte_array encoded = m_encoder->TakeOutput();

        const uint64_t frameSize = FrameSize();
        // Frames in a run are found by index times frameSize, so a frame of another length would
        // shift or overwrite its neighbours.
        if (nativeRun && encoded.size() != frameSize)
            throw std::runtime_error("Invalid frame size");

        Dataset& dataset = *m_dataset.Get();
        auto& fragments = Fragments(*m_pixels.Get());
        if (source.width != m_width || source.height != m_height) {
            attributes::WriteUnsigned(dataset, tags::Rows, vr::US, source.height & 0xFFFF);
            attributes::WriteUnsigned(dataset, tags::Columns, vr::US, source.width & 0xFFFF);
        }
        if (nativeRun) {
            if (fragments.size() == 0)
                fragments.resize(1);
            std::vector<uint8_t>& bytes = fragments[0].own();
            // With frames of 524,288 bytes, index 2 needs 1,572,864 bytes and starts at 1,048,576.
            // If frames 0 and 1 were not set yet, resize fills them with zeros. The 64-bit
            // arithmetic keeps large indexes from wrapping.
            const uint64_t end = (uint64_t{index} + 1) * frameSize;
            if (bytes.size() < end)
                bytes.resize(end);
            if (!encoded.empty())
                std::memcpy(bytes.data() + uint64_t{index} * frameSize, encoded.data(), encoded.size());
            // A native run ends here; the ratio and the frame count below belong to data with one
            // fragment per frame.
            return S_OK;
        }
        const size_t unencoded = size_t{pf::BytesPerPixel(source.format)} * source.width * source.height;
        const size_t encodedLength = encoded.size();
        // Setting index 3 first leaves fragments 0 to 2 empty. Reencode passes such gaps on as
        // empty fragments.
        if (fragments.size() < size_t{index} + 1)
            fragments.resize(size_t{index} + 1);
        fragments[index] = ko::dicom::fragment(encoded.begin(), encoded.end());
        // The element exists when MarkLossyCompression asked for it or the dataset brought it
        // along; for reversible coding it was removed, and no ratio is written.
        if (dataset.FindElement(tags::LossyImageCompressionRatio) && encodedLength > 0) {
            char text[64];
            std::snprintf(text, sizeof(text), "%.*f", 1, static_cast<double>(unencoded) / encodedLength);
            std::string ratio(text);
            if (ratio.size() > 16)
                ratio.resize(16);
            attributes::WriteText(dataset, tags::LossyImageCompressionRatio, vr::DS, ratio);
        }
        WriteNumberOfFrames(dataset, fragments.size());
        return S_OK;
    } catch (...) {
        return RecordImageFailure(std::current_exception());
    }
}

// Records the real cause of a failure but returns E_INVALIDARG for each one, including a codec
// that cannot be written. Callers who need the difference must look at the recorded error.
HRESULT Image::SetTransferSyntax(KoString* uid)
{
    if (!uid)
        return Vu::SetError(E_INVALIDARG);
    try {
        std::string_view text = Vu::StringView(uid);
        // UID values are padded to an even length with a NUL, and some writers use a space; the
        // lookup needs the bare UID.
        while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
            text.remove_suffix(1);
        const ko::dicom::transfer_syntax* target = ko::dicom::find_transfer_syntax(text);
        if (!target || target->compression > Rle)
            throw std::invalid_argument("transfer syntax");
        Reencode(*target);
        return S_OK;
    } catch (...) {
        Vu::SetErrorFromException(std::current_exception());
        return E_INVALIDARG;
    }
}

// Works in two phases. First all frames are decoded with the old codec and encoded with the new
// one into local storage, where a throw leaves the dataset and codecs as they were; then
// fragments, codecs and attributes are changed together.
void Image::Reencode(const ko::dicom::transfer_syntax& target)
{
    Dataset& dataset = *m_dataset.Get();
    const ko::dicom::transfer_syntax* named = dataset.GetTransferSyntax();
    const ko::dicom::transfer_syntax& current = named ? *named : ko::dicom::explicit_vr_little_endian();
    // Without stored fragments, or between syntaxes that code alike, only the codecs, the syntax
    // UID and the lossy mark may need work.
    const bool needed = !SameCoding(current, target) && m_pixels.Get() &&
                        m_pixels->Value().values<ko::dicom::fragment>().size() > 0;

    std::unique_ptr<ko::codec::basic_decoder> decoder;
    std::unique_ptr<ko::codec::basic_encoder> encoder;
    // The new pair stays in locals for now, because m_decoder is still needed to read the old
    // frames.
    if (needed || !m_decoder || !m_encoder || !SameCoding(current, target)) {
        decoder = MakeDecoder(target);
        encoder = MakeEncoder(target);
    }

    bool deliveredRgb = false;
    uint64_t unencodedBytes = 0, encodedBytes = 0;
    std::vector<ko::dicom::fragment> outputs;
    if (needed) {
        if (!m_decoder)
            ko::dicom::throw_error(ko::dicom::errc::invalid_image_encoding);
        if (!encoder)
            ko::throw_system_error(E_NOTIMPL);  // this build cannot write the target's codec
        // Work on a copy: the fragments change only once every frame is encoded.
        const auto& fragments = m_pixels->Value().values<ko::dicom::fragment>();
        const bool nativeRun = m_decoder->GetKind() == ko::codec::Raw && FrameCountOption(*m_decoder) > 0;
        const uint64_t frameSize = FrameSize();
        // Each frame adds to the totals from which the compression ratio is worked out, and one
        // output fragment is added per frame, in frame order.
        auto encodeDecoded = [&](ko::pixel_buffer frame) {
            deliveredRgb = deliveredRgb || pf::ColorModelOf(frame.format) == pf::Color;
            unencodedBytes += uint64_t{pf::BytesPerPixel(frame.format)} * frame.width * frame.height;
            encoder->Encode(frame);
            const ko::codec::byte_array encoded = encoder->TakeOutput();
            encodedBytes += encoded.size();
            outputs.emplace_back(encoded.begin(), encoded.end());
        };
        if (nativeRun) {
            const uint32_t count = GetFrameCount();
            for (uint32_t i = 0; i < count; ++i) {
                // Checked before the pointer is formed: a fragment of 1,000,000 bytes with frames
                // of 524,288 holds frame 0, but frame 1 would need 1,048,576 and throws.
                if (fragments[0].size() < (uint64_t{i} + 1) * frameSize)
                    throw std::range_error("Frame out of range");
                m_decoder->Open(fragments[0].data() + uint64_t{i} * frameSize, static_cast<size_t>(frameSize));
                encodeDecoded(m_decoder->DecodeFrame(0));
            }
        } else {
            for (const ko::dicom::fragment& bytes : m_pixels->Value().span<ko::dicom::fragment>()) {
                // An empty fragment is a frame not set yet. It keeps its place, so later frames
                // keep their index.
                if (bytes.empty()) {
                    outputs.emplace_back();
                    continue;
                }
                // Native data of one fragment may be one frame or several.
                m_decoder->Open(bytes.data(), bytes.size());
                // The decoder is asked for its frame count after Open, and only for raw data in a
                // single fragment; otherwise a fragment stands for one frame.
                const uint32_t frames = m_decoder->GetKind() == ko::codec::Raw && fragments.size() == 1
                                            ? m_decoder->GetFrameCount()
                                            : 1;
                for (uint32_t i = 0; i < frames; ++i)
                    encodeDecoded(m_decoder->DecodeFrame(i));
            }
        }
    }

    // Everything is encoded: from here on only the dataset and codecs change.
    if (needed) {
        auto& fragments = Fragments(*m_pixels.Get());
        // The count may change here: a native run of three frames has one fragment before and
        // three after.
        fragments.resize(outputs.size());
        for (size_t i = 0; i < outputs.size(); ++i)
            fragments[i] = std::move(outputs[i]);
        if (fragments.size() > 1)
            attributes::WriteText(dataset, tags::NumberOfFrames, vr::IS, std::to_string(fragments.size()));
        // The JPEG and JPEG 2000 decoders hand colour on as RGB whatever the
        // stored colour space was: the new data hold RGB.
        const auto photometric = attributes::FirstText(dataset, tags::PhotometricInterpretation);
        // Leaving a YBR label on samples that are now RGB would make readers convert the colours a
        // second time. Other codecs are not covered, as the label is changed only where the
        // decoder is known to convert.
        if (deliveredRgb && photometric && photometric->rfind("YBR", 0) == 0 &&
            (current.compression == Jpeg || current.compression == Jpeg2000)) {
            attributes::WriteText(dataset, tags::PhotometricInterpretation, vr::CS, "RGB");
            const bool planar = target.compression == Rle;
            attributes::WriteUnsigned(dataset, tags::PlanarConfiguration, vr::US, planar ? 1 : 0);
        }
    }
    // A set decoder means that a new pair was made above. The encoder moved with it may be null,
    // which SetFrame checks for.
    if (decoder) {
        m_decoder = std::move(decoder);
        m_encoder = std::move(encoder);
    }

    // Written after the encoding, so that a failure there cannot leave the dataset naming a syntax
    // its fragments are not in.
    attributes::WriteText(dataset, tags::TransferSyntaxUid, vr::UI, target.uid);

    MarkLossyCompression(dataset, current, target, needed, unencodedBytes, encodedBytes);
}

}  // namespace Vu::Dicom
