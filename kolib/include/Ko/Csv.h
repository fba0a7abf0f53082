// Delimited text: a reader over lines separated by line feeds whose fields
// are separated by one separator byte and trimmed of white space. There is no
// quoting: a quote is ordinary text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/Error.h"
#include "Ko/String.h"
#include "Ko/Unknown.h"

namespace Ko {

// Flag bits of CsvOptions.
inline constexpr uint32_t CsvFirstLineIsHeader = 1u << 0;
inline constexpr uint32_t CsvSkipEmptyRows = 1u << 1;

struct CsvOptions {
    char separator;  // in a 32-bit slot, the pointer after it aligned to 8 bytes
    // Column names as one line of separated text, used when the first line
    // is not the header; may be null.
    KoString* header;
    uint32_t flags;
};
static_assert(offsetof(CsvOptions, header) == 8 && offsetof(CsvOptions, flags) == 16, "the options record's layout");

struct ICsvReader : IUnknown {
    static constexpr GUID IID = {0x8F70B7E3, 0x5339, 0x4ACD, {0xBF, 0xC1, 0x30, 0x57, 0xCE, 0x97, 0x08, 0x67}};
    using BaseInterface = IUnknown;

    // 0 when a row was read into the current fields, 1 when the text is used up.
    virtual HRESULT ReadRow() = 0;
    virtual UINT GetColumnCount() = 0;
    // E_BOUNDS when the index is not below the column count.
    virtual HRESULT GetColumnName(UINT index, KoString** out) = 0;
    virtual UINT GetFieldCount() = 0;
    // A new string with the field's bytes; E_BOUNDS when the index is not
    // below the field count.
    virtual HRESULT GetField(UINT index, KoString** out) = 0;
    // The field at the first column whose name equals the name byte for byte
    // (a null name counts as empty); 1 when no column has that name.
    virtual HRESULT GetFieldByName(const char* name, KoString** out) = 0;

protected:
    ~ICsvReader() = default;
};

}  // namespace Ko

// A reader over a copy of the text (empty when null) with the options.
KO_API HRESULT Ko_CreateCsvReader(KoString* text, const Ko::CsvOptions* options, Ko::ICsvReader** out);
