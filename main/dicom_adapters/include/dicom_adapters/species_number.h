// The species number of a SNOMED species code value, as the real-time
// filter rules restrict images by species.
#pragma once

// "L-85B00" 0, "L-80A00" 2, "L-80700" 3, "L-80400" 4, "L-80100" 5, "L-80200" 6,
// "L-80300" 7, "L-80500" 8, without regard to case; 0 for any other or none.
int SpeciesNumberFromCode(const char* code);
