// The CSV export: a reader over a copy of the text.
#include "Ko/Csv.h"
#include "csv_reader.h"
#include "kocore/error.h"
#include "kocore/strings.h"

KO_API HRESULT Ko_CreateCsvReader(KoString* text, const Ko::CsvOptions* options, Ko::ICsvReader** out)
{
    if (!options || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        // A reader that cannot be made gives its recorded failure as the result.
        *out = Vu::CsvReader::Create(Vu::StringView(text), *options);
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}
