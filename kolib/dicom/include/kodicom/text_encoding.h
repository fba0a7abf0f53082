// Text of the encoded dataset: converting UTF-8 values into the dataset's
// character set for the writer, and percent encoding for URIs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kodicom/charset.h"
#include "kodicom/transfer_syntax.h"

namespace ko::dicom {

// The writer's state during its measuring pass, as far as text goes.
struct write_context {
    // Cap each text value at the maximum length of its VR.
    static constexpr uint32_t kCapTextValues = 0x40;
    // Sequences and their items with undefined lengths and delimiters (the
    // DICOMDIR writer's form).
    static constexpr uint32_t kDelimitSequences = 0x80;
    // A DIMSE message part rather than a file: sequences and items of
    // undefined length (as kDelimitSequences), and a (0008,0005) that selects the default
    // repertoire is left out.
    static constexpr uint32_t kMessage = 0x100;

    uint32_t flags = 0;
    const charset* characterSet = nullptr;  // none: no conversion
    std::u16string scratch;                 // reused by every conversion
    std::vector<std::string> convertedTexts;  // one per converted value, in measuring order
    std::vector<uint32_t> measuredLengths;    // one per measured element (the writer's)

    // The Part 10 writer's: the transfer syntax in force, where its writing
    // pass stands in the two lists, and a deflated body made while measuring.
    const transfer_syntax* encoding = nullptr;
    size_t nextLength = 0;
    size_t nextText = 0;
    std::vector<uint8_t> deflatedBody;
};

// The byte length of a UTF-8 value in the output, at most `limit`. For ASCII
// and UTF-8 character sets (and none) the value's own length, nothing stored;
// otherwise a new converted text is added to the context and filled through
// append_converted_text.
uint32_t converted_text_length(const char* text, size_t length, write_context& context, uint32_t limit);

// Converts a UTF-8 value into the context's character set and appends at most
// `limit` bytes of it to the last converted text, never ending inside a
// character. Text that cannot be converted appends nothing.
void append_converted_text(const char* text, size_t length, write_context& context, uint32_t limit);

// Letters, digits and "-", ".", "_", "~" stay; every other byte becomes "%"
// and two upper-case hexadecimal digits.
std::string percent_encode(const char* text, size_t length);
size_t percent_encoded_length(const char* text, size_t length);

}  // namespace ko::dicom
