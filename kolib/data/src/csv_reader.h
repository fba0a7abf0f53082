// Vu::CsvReader: the reader behind Ko_CreateCsvReader. It owns a copy of the
// text; the current row's fields are ranges of that copy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Ko/Csv.h"
#include "kocore/object.h"

namespace Vu {

class CsvReader final : public Ko::Object<CsvReader, Ko::ICsvReader> {
public:
    // Null (E_OUTOFMEMORY recorded) when the copy cannot be made.
    static CsvReader* Create(std::string_view text, const Ko::CsvOptions& options) noexcept;

    HRESULT ReadRow() override;
    UINT GetColumnCount() override { return static_cast<UINT>(m_columns.size()); }
    HRESULT GetColumnName(UINT index, KoString** out) override;
    UINT GetFieldCount() override { return static_cast<UINT>(m_fields.size()); }
    HRESULT GetField(UINT index, KoString** out) override;
    HRESULT GetFieldByName(const char* name, KoString** out) override;

    // The fields of one line, trimmed: none for an empty line.
    static std::vector<std::string_view> Split(std::string_view line, char separator);

private:
    CsvReader(std::string text, char separator, uint32_t flags, std::vector<std::string> columns,
              size_t position) noexcept;
    // Reads the row at position into fields (skipping empty rows when the
    // flags say so) and returns the position after it.
    static size_t NextRow(std::string_view text, size_t position, char separator, uint32_t flags,
                          std::vector<std::string_view>& fields);

    std::string m_text;
    char m_separator;
    uint32_t m_flags;
    size_t m_position = 0;
    std::vector<std::string> m_columns;
    std::vector<std::string_view> m_fields;
};

}  // namespace Vu
