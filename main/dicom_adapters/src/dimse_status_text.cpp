/*
 * Turns a DIMSE status code into text by searching a fixed table, and falls back to the code in
 * hexadecimal when the table has no entry for it.
 */
#include "dicom_adapters/dimse_status_text.h"

namespace {

struct StatusText {
    uint16_t status;
    const char* text;
};

// Texts as the network peers' logs show them, spelling included.
const StatusText kStatusTexts[] = {
    {0x0000, "Success"},
    {0x0105, "No such attribute"},
    {0x0106, "Invalid attribute"},
    {0x0107, "Invalid attribute list"},
    {0x0110, "Processing failure"},
    {0x0111, "Duplicate instance"},
    {0x0112, "No such instance"},
    {0x0113, "No such event"},
    {0x0114, "No such argument"},
    {0x0115, "Invlalid argument"},
    {0x0116, "Invalid attribute value"},
    {0x0117, "Invalid instance"},
    {0x0118, "No such SOP class"},
    {0x0119, "SOP class conflict"},
    {0x0120, "Missing attribute"},
    {0x0121, "Missing value"},
    {0x0122, "SOP class not supported"},
    {0x0123, "No such action"},
    {0x0210, "Duplicate invokation"},
    {0x0211, "Unrecognized operation"},
    {0x0212, "Mis-typed argument"},
    {0x0213, "Resource limit"},
    {0xA700, "Out of resources"},
    {0xA701, "Bad query"},
    {0xA702, "Sub-operation failure"},
    {0xA801, "Invalid move destination"},
    {0xA900, "SOP class mismatch"},
    {0xC000, "Failed"},
    {0xFE00, "Cancelled"},
    {0xFF00, "Pending"},
    {0xFF01, "Pending"},
    {0xFFFF, "Invalid response"},
};

}  // namespace

// Only exact codes match, not ranges: 0xC000 gives "Failed", but 0xC001 gives "Status C001". The
// status is compared in its full 32 bits, so 0x1A700 is not taken for 0xA700 and gives "Status
// 1A700". Short codes are padded to four digits, as in "Status 0001".
Ko::String DimseStatusText(uint32_t status)
{
    for (const StatusText& entry : kStatusTexts) {
        if (entry.status == status)
            return Ko::String(entry.text);
    }
    return Ko::String::Format("Status %04X", static_cast<unsigned int>(status));
}
