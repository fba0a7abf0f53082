/*
 * Converts UTF-8 text to the character set of a write context and measures the result. The length
 * call starts a new entry in context.convertedTexts and the append call adds to the last one, so a
 * further append extends the text measured last. Text that the length call finds to need no
 * conversion is only measured and leaves no entry.
 */
#include "kodicom/text_encoding.h"

#include <algorithm>
#include <vector>

#include "platform/codepage.h"
#include "url_encoding.h"

namespace ko::dicom {
namespace {

bool CharsetPassesThrough(const charset* set) noexcept
{
    // The input is UTF-8, so code page 65001 needs no work, and 20127, ASCII, is a subset of it.
    return !set || set->codePage == 20127 || set->codePage == 65001;
}

// The longest prefix of the text, cut between characters, whose encoding fits
// in `limit` bytes (the whole text is known not to fit).
std::string FittingPrefix(const charset& set, std::u16string_view text, size_t limit)
{
    std::vector<size_t> boundaries;  // prefix lengths that keep surrogate pairs whole
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || !(text[i] >= 0xDC00 && text[i] <= 0xDFFF))
            boundaries.push_back(i);
    // Binary search: best holds the encoding at fits, and fails starts at the whole text. With
    // five one-byte characters and limit 3, the middles 2 and 3 fit and 4 fails, which leaves
    // three characters.
    size_t fits = 0, fails = boundaries.size() - 1;  // indexes into boundaries
    std::string best;
    while (fails - fits > 1) {
        const size_t middle = fits + (fails - fits) / 2;
        std::string encoded = set.encode(text.substr(0, boundaries[middle]));
        if (encoded.size() <= limit) {
            fits = middle;
            best = std::move(encoded);
        } else {
            fails = middle;
        }
    }
    return best;
}

}  // namespace

uint32_t converted_text_length(const char* text, size_t length, write_context& context, uint32_t limit)
{
    if (CharsetPassesThrough(context.characterSet))
        return static_cast<uint32_t>(std::min<size_t>(text ? length : 0, limit));
    // Added even when the conversion yields nothing, so the size read below is this text's and not
    // the previous entry's.
    context.convertedTexts.emplace_back();
    append_converted_text(text, length, context, limit);
    return static_cast<uint32_t>(context.convertedTexts.back().size());
}

void append_converted_text(const char* text, size_t length, write_context& context, uint32_t limit)
{
    if (!text || length == 0 || !context.characterSet)
        return;
    context.scratch = qm::platform::Utf8ToUtf16(std::string_view(text, length));
    if (context.scratch.empty() || context.scratch[0] == u'\0')
        return;
    std::string encoded = context.characterSet->encode(context.scratch);
    if (encoded.empty() || limit == 0)
        return;
    if (encoded.size() > limit)
        encoded = FittingPrefix(*context.characterSet, context.scratch, limit);
    if (context.convertedTexts.empty())
        context.convertedTexts.emplace_back();
    context.convertedTexts.back() += encoded;
}

std::string percent_encode(const char* text, size_t length) { return ko::url_encode(text, length); }

size_t percent_encoded_length(const char* text, size_t length) { return ko::url_encoded_length(text, length); }

}  // namespace ko::dicom
