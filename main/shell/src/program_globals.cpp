/*
 * Each accessor creates its object on first use and returns that same object from then on.
 */
#include "shell/program_globals.h"

#include "controls/teeth_definition.h"
#include "utility/temp_files.h"

COSPTeethDefinition& theTeethDefinition()
{
    static COSPTeethDefinition definition;
    return definition;
}

COSPTempFileTracker& theTempFileTracker()
{
    static COSPTempFileTracker tracker;
    return tracker;
}
