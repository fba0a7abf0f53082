// Ko_CreateDataProvider: the provider chosen by the name's leading word.
#include <cstring>
#include <string_view>

#include "Ko/Data.h"
#include "ese_provider.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "sql_backends.h"
#include "sql_wrappers.h"

namespace {

// True when the name begins with the word, without regard to ASCII letter case.
bool BeginsWith(std::string_view name, std::string_view word) noexcept
{
    if (name.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        // Only the name is folded to lower case, so the word has to be passed in lower case or it
        // never matches.
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

}  // namespace

// Only the beginning of the name counts, so "SQLite3" selects the same provider as "sqlite". None
// of the three words begins another, so the order of the tests does not matter. The options text
// goes to the ese provider alone; the other two branches ignore it. An empty name and one with no
// known beginning both end in E_INVALIDARG.
KO_API HRESULT Ko_CreateDataProvider(KoString* name, KoString* options, Ko::Data::IProvider** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    const std::string_view text = Vu::StringView(name);
    if (text.empty())
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        if (BeginsWith(text, "odbc"))
            return Vu::Sql::HandOut<Vu::Sql::Environment>(
                ko::sql::make_odbc_environment(), out);
        if (BeginsWith(text, "sqlite"))
            return Vu::Sql::HandOut<Vu::Sql::Environment>(
                ko::sql::make_sqlite_environment(), out);
        if (BeginsWith(text, "ese"))
            return ko::ese::create_provider(Vu::StringView(options), out);
        return Vu::SetError(E_INVALIDARG);
    });
}
