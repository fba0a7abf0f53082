/*
 * Converts between table positions, display text and 64-bit masks in which bit n stands for entry
 * n. Text going out is translated on the way; text coming in goes through FromText, which the mask
 * parser reuses for each piece.
 */
#include "dicom_adapters/demographic_code_table.h"

#include "separated_pieces.h"
#include "utility/string_functions_build.h"
#include "utility/translator.h"

CString DemographicCodeTable::ToText(int index) const
{
    if (index < 0 || index >= m_count)
        return OSPTranslate("Unknown");
    return OSPTranslate(m_entries[index]);
}

const char* DemographicCodeTable::EnglishText(int index) const
{
    return index < 0 || index >= m_count ? nullptr : m_entries[index];
}

int DemographicCodeTable::FromText(const char* text) const
{
    if (text == nullptr)
        return -1;
    const CString wanted(text);
    for (int i = 0; i < m_count; ++i) {
        // Case is ignored, and with equal texts the lowest index wins.
        if (wanted.CompareNoCase(m_entries[i]) == 0 || wanted.CompareNoCase(OSPTranslate(m_entries[i])) == 0)
            return i;
    }
    return -1;
}

CString DemographicCodeTable::MaskToText(uint64_t mask, const char* separator, BOOL unspecifiedWhenEmpty) const
{
    CString text;
    bool appended = false;
    for (int bit = 0; bit < 64 && bit < m_count; ++bit) {
        if (!(mask & (uint64_t{1} << bit)))
            continue;
        OSPAppendFormatWithSeparator(text, separator ? separator : "", "%s", OSPTranslate(m_entries[bit]).GetString());
        appended = true;
    }
    // An empty mask may read "Unspecified", but parsing that text back sets the bit of the entry
    // so named, if the table has one.
    if (!appended && unspecifiedWhenEmpty)
        return OSPTranslate("Unspecified");
    return text;
}

uint64_t DemographicCodeTable::MaskFromText(const char* text, const char* separator) const
{
    uint64_t mask = 0;
    for (const CString& piece : qm::dicom::SplitAtSeparator(text, separator)) {
        const int index = FromText(qm::dicom::Trimmed(piece));
        // Unmatched pieces give -1 and are dropped, as are positions past 63, whose shift would be
        // undefined.
        if (index >= 0 && index < 64)
            mask |= uint64_t{1} << index;
    }
    return mask;
}
