/*
 * Expands the <<...>> macros in a command line into TEMPFILE(...) or FILE(...) specifications,
 * leaving the markers around the result. ConvertCommandLineMacros finds the markers and hands the
 * text between them to ExpandCommandLineMacro, which takes the first table row whose name begins
 * that text. Rows with a %s get the argument that ExtractMacroArgument cuts from the parentheses.
 * Text that matches no row passes through with just its brackets changed.
 */
#include "shell/command_line_macros.h"

#include <strings.h>

#include <cstring>

#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

struct MacroForm {
    const char* prefix;
    const char* specification;  // "%s" takes the macro's argument
};

// First match wins: longer names come before the shorter names they begin with.
constexpr MacroForm kMacroForms[] = {
    {"TempImageFile_JPEG", "TEMPFILE(JPEG; UNIQUEFILENAME; NONE; KRMExport.JPG)"},
    {"TempImageFile_BMP", "TEMPFILE(BMP; UNIQUEFILENAME; NONE; KRMExport.BMP)"},
    {"TempImageFile_DICOM_DCM", "TEMPFILE(DICOM; UNIQUEFILENAME; CURRENT; KRMExport.DCM)"},
    {"TempImageFile_DICOM", "TEMPFILE(DICOM; UNIQUEFILENAME; CURRENT; KRMExport.DIC)"},
    {"TempImageFile_TouchedUpDICOM_DCM", "TEMPFILE(DICOM; UNIQUEFILENAME, TOUCHUP; CURRENT; KRMExport.DCM)"},
    {"TempImageFile_TouchedUpDICOM", "TEMPFILE(DICOM; UNIQUEFILENAME, TOUCHUP; CURRENT; KRMExport.DIC)"},
    {"ImageFile_JPEG", "FILE(JPEG; NONE; NONE; %s)"},
    {"ImageFile_BMP", "FILE(BMP; NONE; NONE; %s)"},
    {"ImageFile_DICOM", "FILE(DICOM; NONE; CURRENT; %s)"},
    {"ImageFile_TouchedUpDICOM", "FILE(DICOM; TOUCHUP; CURRENT; %s)"},
    {"ImageFile_CompressedDICOM", "FILE(DICOM; NONE; J2K; %s)"},
    {"ImageFile_CompressedTouchedUpDICOM", "FILE(DICOM; TOUCHUP; J2K; %s)"},
    {"TempImageDir_DICOMSF_DCM", "TEMPFILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; Slice.DCM)"},
    {"TempImageDir_DICOMSF", "TEMPFILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; Slice.DIC)"},
    {"ImageDir_DICOMSF", "FILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; %s)"},
};

// A macro ends at the first >>, so a macro nested in an argument has to be written with [[ and ]].
// <<ImageFile_JPEG([[Name]].jpg)>> becomes <<FILE(JPEG; NONE; NONE; <<Name>>.jpg)>>.
CString BracketsToMarkers(CString text)
{
    text.Replace("[[", "<<");
    text.Replace("]]", ">>");
    return text;
}

}  // namespace

CString ExtractMacroArgument(const char* macro)
{
    const CString text = macro != nullptr ? macro : "";
    const int open = text.Find('(');
    // The argument ends at the first closing parenthesis, so it cannot hold one itself. In
    // ImageFile_BMP(a.bmp) open is 13 and close is 19, which gives the 5 characters from 14.
    const int close = open >= 0 ? text.Find(')', open + 1) : -1;
    if (open < 0 || close < 0) {
        OSPLastError = OSPTranslate("Unable to find filename specification.  Should be of the form "
                                    "PARAMETER(definition)");
        return CString();
    }
    return text.Mid(open + 1, close - open - 1);
}

CString ExpandCommandLineMacro(const char* macro)
{
    const char* text = macro != nullptr ? macro : "";
    for (const MacroForm& form : kMacroForms) {
        if (strncasecmp(text, form.prefix, std::strlen(form.prefix)) != 0)
            continue;
        if (std::strstr(form.specification, "%s") == nullptr)
            return BracketsToMarkers(form.specification);
        // The argument goes in as text, never as a format.
        CString result = form.specification;
        // Without parentheses the argument is empty and OSPLastError is set, but the expansion
        // still goes on.
        result.Replace("%s", ExtractMacroArgument(text));
        return BracketsToMarkers(result);
    }
    return BracketsToMarkers(text);
}

CString ConvertCommandLineMacros(const char* text)
{
    const CString source = text != nullptr ? text : "";
    CString result;
    int position = 0;
    while (position < source.GetLength()) {
        const int open = source.Find("<<", position);
        if (open < 0) {
            result += source.Mid(position);
            break;
        }
        result += source.Mid(position, open - position);
        const int close = source.Find(">>", open + 2);
        // A marker that is never closed is no macro: it is copied as it stands, with the rest of
        // the text.
        if (close < 0) {
            result += source.Mid(open);
            break;
        }
        // An empty pair is copied unchanged: << goes out here, and the >> follows as plain text in
        // a later round.
        if (close == open + 2) {
            result += "<<";
            position = open + 2;
            continue;
        }
        result += "<<";
        result += ExpandCommandLineMacro(source.Mid(open + 2, close - open - 2));
        result += ">>";
        position = close + 2;
    }
    return result;
}
