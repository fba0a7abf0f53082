/*
 * Finds the number for a species code in a table, ignoring case; null, empty and unlisted codes
 * give 0, the same as L-85B00.
 */
#include "dicom_adapters/species_number.h"

#include <strings.h>

int SpeciesNumberFromCode(const char* code)
{
    if (!code || !*code)
        return 0;
    static const struct {
        const char* code;
        int number;
    } kSpecies[] = {{"L-85B00", 0}, {"L-80A00", 2}, {"L-80700", 3}, {"L-80400", 4},
                    {"L-80100", 5}, {"L-80200", 6}, {"L-80300", 7}, {"L-80500", 8}};
    for (const auto& entry : kSpecies)
        if (strcasecmp(code, entry.code) == 0)
            return entry.number;
    return 0;
}
