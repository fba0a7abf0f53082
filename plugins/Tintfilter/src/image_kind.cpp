#include "tintfilter/image_kind.h"

#include "controls/teeth_selection_functions.h"
#include "imaging/global_dib.h"
#include "utility/teeth_selection.h"

namespace tintfilter {

const char* DetermineImageKind(HGLOBAL dib, const tagOSPTeethSelection* teeth)
{
    LONG width = 0, height = 0, xDpi = 0, yDpi = 0;
    OIPGetGlobalDIBSize(dib, &width, &height);
    OIPGetGlobalDIBResolution(dib, &xDpi, &yDpi);
    // Bottom-up and top-down blocks alike.
    if (height < 0)
        height = -height;
    const bool small = xDpi == 0 || yDpi == 0 || double(width) / double(xDpi) <= 3.0 ||
                       double(height) / double(yDpi) <= 3.0;
    const bool wide = height != 0 && double(width) / double(height) >= 1.5;
    const bool anyTooth = teeth && (teeth->adultTeeth != 0 || teeth->deciduousTeeth != 0);
    if (!anyTooth)
        return small ? "IO" : (wide ? "PX" : "DX");
    if (teeth->adultTeeth == OSPTeethSelectionGetFullMask(teeth, true) ||
        teeth->deciduousTeeth == OSPTeethSelectionGetFullMask(teeth, false))
        return wide ? "PX" : "DX";
    return "IO";
}

}  // namespace tintfilter
