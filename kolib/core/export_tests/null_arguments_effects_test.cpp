// The effect exports called with their required pointer missing: the
// documented code, recorded, nothing written, no exception across the boundary.
#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "null_case.h"

namespace null_arguments_effects_test {

using namespace ko_null_arguments;

struct Peers {};

using NullCase = NullCaseOf<Peers>;

const NullCase kCases[] = {
    {"Ko_GetEffectFactory out", [](const Peers&, void**) -> LONG { return Ko_GetEffectFactory(nullptr); },
     E_INVALIDARG},
};

TEST(NullArgumentsEffects, EveryExportChecksItsPointers)
{
    const Peers peers{};
    for (const NullCase& c : kCases)
        ExpectCheckedAndRecorded(peers, c);
}

}  // namespace null_arguments_effects_test
