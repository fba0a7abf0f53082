#include "utility/id_masker.h"

#include <cctype>
#include <cstring>

#include "utility/string_functions_classify.h"
#include "utility/string_functions_replace.h"
#include "utility/string_parser.h"

BOOL OSPIsNineCharacterID(const char* text)
{
    // Counted in place: every ID a query compares passes here, twice.
    int letters = 0;
    for (const char* c = text; c && *c && letters <= 9; ++c)
        letters += qm::utility::ascii::IsAlnum(*c) ? 1 : 0;
    return letters == 9;
}

BOOL OSPIsDashedID(const char* text)
{
    return OSPIsNineCharacterID(text) && text && std::strchr(text, '-') != nullptr;
}

CString OSPUnformatID(const char* text)
{
    CString result(text);
    if (OSPIsNineCharacterID(text))
        OSPRemoveCharacters(result, "-");
    return result;
}

void COSPIDMasker::SetMaskChar(char maskChar)
{
    m_maskChar = std::isprint(static_cast<unsigned char>(maskChar)) ? maskChar : '*';
}

void COSPIDMasker::SetVisibleDigits(int visible)
{
    m_visible = visible < 1 ? 1 : (visible > 9 ? 9 : visible);
}

CString COSPIDMasker::MaskID(const char* text) const
{
    if (!m_enabled || !OSPIsNineCharacterID(text))
        return CString(text);
    CString characters(text);
    OSPKeepAlphanumeric(characters);
    std::string masked(static_cast<size_t>(9 - m_visible), m_maskChar);
    masked += characters.str().substr(static_cast<size_t>(9 - m_visible));
    if (std::strchr(text, '-')) {
        masked.insert(5, 1, '-');
        masked.insert(3, 1, '-');
    }
    return CString(masked);
}

CString COSPIDMasker::MaskIDsInText(const char* text) const
{
    COSPStringParser parser;
    parser.Parse(text ? text : "");
    CString result;
    for (INT_PTR i = 0; i < parser.GetGlobCount(); ++i) {
        const COSPStringParserGlob* glob = parser.GetGlob(i);
        if (glob->m_type == COSPStringParserGlob::Token && OSPIsNineCharacterID(glob->m_text))
            result += MaskID(glob->m_text);
        else
            result += glob->m_text;
    }
    return result;
}

COSPIDMasker& OSPGetIDMasker()
{
    static COSPIDMasker masker;
    return masker;
}
