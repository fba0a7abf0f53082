/*
 * Keeps a compile-time table of DICOM transfer syntaxes, each with its encoding flags, its codec
 * and the settings for that codec. A UID is found by folding its digits into an integer key and
 * searching the sorted rows; the named accessors look up fixed keys in the same table. Results
 * point into one static array, so they stay valid and can be compared by address. The create
 * methods build a codec object from a record and apply its settings.
 */
#include "kodicom/transfer_syntax.h"

#include <algorithm>
#include <cstring>

#include "kobitmap/codec.h"

namespace ko::dicom {
namespace {

constexpr uint32_t kRaw = 6, kJpeg = 1, kJpegLs = 5, kJpeg2000 = 4, kAny = 0;
// -1 marks an option that ApplySettings leaves alone, which keeps it apart from 0, a real mode in
// many rows below.
constexpr codec_settings kUnset{-1, -1, -1};

constexpr codec_settings CodecMode(int32_t mode) { return {mode, -1, -1}; }

struct Row {
    uint32_t key;  // the UID's digits after "1.2.840.10008.1."
    transfer_syntax record;
};

// Uncompressed syntaxes set mode 1 for both directions, while Jpeg and Other leave the decoder
// unset. The braces fill the record by position, encoder before decoder.
constexpr transfer_syntax Native(const char* uid, uint32_t explicitVr, uint32_t bigEndian = 0, uint32_t deflated = 0)
{
    return {explicitVr, 0, uid, bigEndian, deflated, kRaw, CodecMode(1), CodecMode(1)};
}
constexpr transfer_syntax Jpeg(const char* uid, codec_settings encoder)
{
    return {1, 1, uid, 0, 0, kJpeg, encoder, kUnset};
}
constexpr transfer_syntax Other(const char* uid, uint32_t compression, uint32_t codec, codec_settings encoder)
{
    return {1, compression, uid, 0, 0, codec, encoder, kUnset};
}

constexpr Row kRows[] = {
    {2, Native("1.2.840.10008.1.2", 0)},
    {21, Native("1.2.840.10008.1.2.1", 1)},
    {22, Native("1.2.840.10008.1.2.2", 1, 1)},
    {25, {1, 4, "1.2.840.10008.1.2.5", 0, 0, kRaw, CodecMode(2), CodecMode(2)}},
    {2199, Native("1.2.840.10008.1.2.1.99", 1, 0, 1)},
    {2450, Jpeg("1.2.840.10008.1.2.4.50", CodecMode(0))},
    {2451, Jpeg("1.2.840.10008.1.2.4.51", CodecMode(0))},
    {2452, Jpeg("1.2.840.10008.1.2.4.52", CodecMode(0))},
    {2453, Jpeg("1.2.840.10008.1.2.4.53", CodecMode(0))},
    {2454, Jpeg("1.2.840.10008.1.2.4.54", CodecMode(0))},
    {2455, Jpeg("1.2.840.10008.1.2.4.55", CodecMode(2))},
    {2456, Jpeg("1.2.840.10008.1.2.4.56", CodecMode(2))},
    {2457, Jpeg("1.2.840.10008.1.2.4.57", CodecMode(3))},
    {2458, Jpeg("1.2.840.10008.1.2.4.58", CodecMode(3))},
    {2459, Jpeg("1.2.840.10008.1.2.4.59", CodecMode(0))},
    {2460, Jpeg("1.2.840.10008.1.2.4.60", CodecMode(0))},
    {2461, Jpeg("1.2.840.10008.1.2.4.61", CodecMode(0))},
    {2462, Jpeg("1.2.840.10008.1.2.4.62", CodecMode(0))},
    {2463, Jpeg("1.2.840.10008.1.2.4.63", CodecMode(0))},
    {2464, Jpeg("1.2.840.10008.1.2.4.64", CodecMode(0))},
    {2465, Jpeg("1.2.840.10008.1.2.4.65", CodecMode(3))},
    {2466, Jpeg("1.2.840.10008.1.2.4.66", CodecMode(3))},
    {2470, Jpeg("1.2.840.10008.1.2.4.70", {3, 1, -1})},
    {2480, Other("1.2.840.10008.1.2.4.80", 2, kJpegLs, CodecMode(0))},
    {2481, Other("1.2.840.10008.1.2.4.81", 2, kJpegLs, {1, -1, 3})},
    {2490, Other("1.2.840.10008.1.2.4.90", 3, kJpeg2000, kUnset)},
    {2491, Other("1.2.840.10008.1.2.4.91", 3, kJpeg2000, kUnset)},
    {2492, Other("1.2.840.10008.1.2.4.92", 3, kJpeg2000, kUnset)},
    {2493, Other("1.2.840.10008.1.2.4.93", 3, kJpeg2000, kUnset)},
    {2494, Other("1.2.840.10008.1.2.4.94", 5, kAny, kUnset)},
    {2495, Other("1.2.840.10008.1.2.4.95", 5, kAny, kUnset)},
    {24100, Other("1.2.840.10008.1.2.4.100", 6, kAny, kUnset)},
    {24101, Other("1.2.840.10008.1.2.4.101", 6, kAny, kUnset)},
    {24102, Other("1.2.840.10008.1.2.4.102", 7, kAny, kUnset)},
    {24103, Other("1.2.840.10008.1.2.4.103", 7, kAny, kUnset)},
    {24104, Other("1.2.840.10008.1.2.4.104", 7, kAny, kUnset)},
    {24105, Other("1.2.840.10008.1.2.4.105", 7, kAny, kUnset)},
    {24106, Other("1.2.840.10008.1.2.4.106", 7, kAny, kUnset)},
    {24107, Other("1.2.840.10008.1.2.4.107", 8, kAny, kUnset)},
    {24108, Other("1.2.840.10008.1.2.4.108", 8, kAny, kUnset)},
};
static_assert(std::size(kRows) == 40);

// Strict order also rules out duplicate keys. The binary search in find_transfer_syntax depends on
// it, so a new row goes in by key and not by UID text: 2494 stands before 24100.
constexpr bool KeysAscending()
{
    for (size_t i = 1; i < std::size(kRows); ++i)
        if (kRows[i - 1].key >= kRows[i].key)
            return false;
    return true;
}
static_assert(KeysAscending());

struct Records {
    transfer_syntax all[std::size(kRows)];
};

// Copies the records out of the rows so that they lie side by side and can be handed out as a
// span. Index i means the same syntax in kRows and kRecords.all, and both lookups rely on that.
constexpr Records MakeRecords()
{
    Records records{};
    for (size_t i = 0; i < std::size(kRows); ++i)
        records.all[i] = kRows[i].record;
    return records;
}
constexpr Records kRecords = MakeRecords();

// The key must be one of the table's: a missing key reaches __builtin_unreachable, which is
// undefined behaviour. Removing a row therefore means checking the accessors at the end of the
// file.
const transfer_syntax& ByKey(uint32_t key) noexcept
{
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].key == key)
            return kRecords.all[i];
    __builtin_unreachable();
}

// Sets just the options the record names. The row with key 2470 sets mode 3 and predictor 1 and
// leaves the JPEG-LS error untouched; 2481 sets mode 1 and error 3.
void ApplySettings(ko::codec::basic_codec& codec, const codec_settings& settings)
{
    using ko::codec::OptionId;
    if (settings.mode != -1)
        codec.SetOption(OptionId::Mode, settings.mode);
    if (settings.predictor != -1)
        codec.SetOption(OptionId::JpegPredictor, settings.predictor);
    if (settings.allowedError != -1)
        codec.SetOption(OptionId::JpegLsError, settings.allowedError);
}

constexpr char kRoot[] = "1.2.840.10008.1.2";
constexpr size_t kRootLength = sizeof kRoot - 1;

}  // namespace

std::unique_ptr<ko::codec::basic_encoder> transfer_syntax::create_encoder() const
{
    auto encoder = ko::codec::create_encoder(codec);
    // The local variable hides the member of the same name, so the settings need this->.
    ApplySettings(*encoder, this->encoder);
    return encoder;
}

std::unique_ptr<ko::codec::basic_decoder> transfer_syntax::create_decoder() const
{
    auto decoder = ko::codec::create_decoder(codec);
    ApplySettings(*decoder, this->decoder);
    return decoder;
}

std::span<const transfer_syntax> transfer_syntaxes() noexcept { return kRecords.all; }

// Takes the length from the caller, so the text needs no terminator, but a padding space or null
// counted in the length makes the lookup fail. Null, short, foreign and unlisted UIDs all give
// null.
const transfer_syntax* find_transfer_syntax(const char* text, size_t length) noexcept
{
    if (!text || length < kRootLength || std::memcmp(text, kRoot, kRootLength) != 0)
        return nullptr;
    // Starts at 2 because the root already ends in that digit. For "1.2.840.10008.1.2.4.70" the
    // key then grows through 24 and 247 to 2470.
    uint32_t key = 2;
    for (size_t i = kRootLength; i < length; ++i) {
        const char c = text[i];
        if (c == '.')
            continue;
        // Testing the key before it grows keeps it at 1000009 or less, so a long UID cannot wrap
        // around to a listed key.
        if (c < '0' || c > '9' || key > 100000)  // longer than any key of the table
            return nullptr;
        key = key * 10 + static_cast<uint32_t>(c - '0');
    }
    const Row* found = std::lower_bound(std::begin(kRows), std::end(kRows), key,
                                        [](const Row& row, uint32_t wanted) { return row.key < wanted; });
    // lower_bound gives the first key not below the wanted one, so the match still has to be
    // confirmed: 23 would land on the row for 25.
    if (found == std::end(kRows) || found->key != key)
        return nullptr;
    return &kRecords.all[found - std::begin(kRows)];
}

const transfer_syntax& implicit_vr_little_endian() noexcept { return ByKey(2); }
const transfer_syntax& explicit_vr_little_endian() noexcept { return ByKey(21); }
const transfer_syntax& jpeg_baseline() noexcept { return ByKey(2450); }
const transfer_syntax& jpeg_ls_lossless() noexcept { return ByKey(2480); }
const transfer_syntax& jpeg_2000_lossless() noexcept { return ByKey(2490); }
const transfer_syntax& rle_lossless() noexcept { return ByKey(25); }

}  // namespace ko::dicom
