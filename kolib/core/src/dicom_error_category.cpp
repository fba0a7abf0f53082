/*
 * Maps three sets of numeric codes to short English texts and offers the first two, DICOM errors
 * and DIMSE statuses, as std::error_category objects. Each text function looks in its table first
 * and falls back to a general wording, so an unknown code still gets a text. The categories hold
 * no state and forward message() to these functions.
 */
#include "kocore/dicom_error_category.h"

#include <cstdio>

namespace ko::dicom {
namespace {

struct Text {
    int code;
    const char* text;
};

constexpr Text kDicomErrors[] = {
    {1, "Invalid preamble"},
    {2, "Internal error"},
    {3, "Invalid VR"},
    {4, "Invalid tag"},
    {5, "Invalid field length"},
    {6, "Invalid PDU"},
    {7, "Invalid PDV"},
    {8, "Unexpected PDU"},
    {9, "An unknown value was encountered"},
    {10, "Unknown transfer syntax"},
    {11, "Unsupported SOP Class"},
    {12, "Unknown called AE title"},
    {13, "Unknown calling AE title"},
    {14, "Invalid presentation"},
    {15, "Presentation rejected"},
    {16, "Invalid message encoding"},
    {17, "Invalid message"},
    {18, "Association rejected"},
    {19, "Aborted"},
    {20, "Type mismatch"},
    {21, "Invalid image"},
    {22, "Invalid image encoding"},
    {23, "Invalid image format"},
};

// Single codes with a fixed text. Codes known only by their range are worded in dimse_status_text.
constexpr Text kDimseStatuses[] = {
    {0x0000, "Success"},
    {0x0001, "Warning"},
    {0x0105, "No such attribute"},
    {0x0106, "Invalid attribute"},
    {0x0107, "Attribute list error"},
    {0x0110, "Processing failure"},
    {0x0111, "Duplicate SOP instance"},
    {0x0112, "No such SOP instance"},
    {0x0113, "No such event"},
    {0x0114, "No such argument"},
    {0x0115, "Invalid argument"},
    {0x0116, "Attribute range error"},
    {0x0117, "Invalid object instance"},
    {0x0118, "No such SOP class"},
    {0x0119, "Class instance conflict"},
    {0x0120, "Missing attribute"},
    {0x0121, "Missing attribute value"},
    {0x0122, "SOP class not supported"},
    {0x0123, "No such action"},
    {0x0124, "Unauthorized"},
    {0x0210, "Duplicate invocation"},
    {0x0211, "Unrecognized operation"},
    {0x0212, "Mistyped argument"},
    {0x0213, "Resource limitation"},
    {0xFE00, "Cancelled"},
    {0xFF00, "Pending"},
    {0xFF01, "Pending"},
};

// Indexed by code - 1, so the order is part of the meaning: code 1 is "Could not connect", code 8
// "Sub-operations failed".
constexpr const char* kAssociationErrors[] = {
    "Could not connect", "Association rejected", "Service failed",  "Association error",
    "Protocol error",    "Service failed",       "Invalid state",   "Sub-operations failed",
};

// Taking the table by reference deduces its length. Null means not found, which leaves the
// fallback to the caller.
template <std::size_t N>
const char* Find(const Text (&table)[N], int code)
{
    for (const Text& entry : table)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

}  // namespace

std::string dicom_error_text(int code)
{
    const char* text = Find(kDicomErrors, code);
    return text ? text : "Unexpected error";
}

std::string dimse_status_text(int code)
{
    // The table is searched by the low 16 bits, and before the ranges, so a listed code keeps its
    // own text.
    if (const char* text = Find(kDimseStatuses, code & 0xFFFF))
        return text;
    const char* pattern = "Status %04x";
    // The top hex digit of the 16-bit status picks the wording: 0xA700 gives "Service failure
    // a700", 0xB007 "Service warning b007" and 0x0300 "Status 0300".
    switch (code & 0xF000) {
    case 0xA000:
    case 0xC000:
        pattern = "Service failure %04x";
        break;
    case 0xB000:
        pattern = "Service warning %04x";
        break;
    default:
        break;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<unsigned>(code));
    return buffer;
}

std::string association_error_text(int code)
{
    // The range check keeps the index within 0 to 7; zero and negative codes get the fallback.
    if (code >= 1 && code <= 8)
        return kAssociationErrors[code - 1];
    return "Unexpected error";
}

const char* _dicom_errors::name() const noexcept { return "dicom"; }
std::string _dicom_errors::message(int code) const { return dicom_error_text(code); }

// The same name as the other category, but std::error_category compares by address, so codes of
// the two never compare equal.
const char* _dimse_errors::name() const noexcept { return "dicom"; }
std::string _dimse_errors::message(int code) const { return dimse_status_text(code); }

// Returns one shared object because error codes match only when their categories are the same
// object.
const _dicom_errors& dicom_category() noexcept
{
    static const _dicom_errors category;  // thread-safe one-time initialisation
    return category;
}

const _dimse_errors& dimse_category() noexcept
{
    static const _dimse_errors category;
    return category;
}

}  // namespace ko::dicom
