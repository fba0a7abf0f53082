#include "databases/species_names.h"

#include <iterator>

#include "utility/translator.h"

namespace {

const char* const kSpeciesNames[] = {"Human",   "Vet General", "Feline", "Canine", "Equine",
                                     "Bovine",  "Caprine",     "Ovine",  "Porcine"};
static_assert(std::size(kSpeciesNames) == kSpeciesNameCount);

}  // namespace

CString GetSpeciesName(uint32_t species)
{
    if (species < kSpeciesNameCount)
        return OSPTranslate(kSpeciesNames[species]);
    CString text;
    text.Format(OSPTranslateFormat("<Unknown species %lu>"), static_cast<unsigned long>(species));
    return text;
}
