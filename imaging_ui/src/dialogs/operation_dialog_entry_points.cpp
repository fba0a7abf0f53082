/*
 * Gives each image operation a plain function that names a dialog class and hands everything else
 * to the shared runner, OIPRunImageOperationDialog. Control goes from the entry point through the
 * Run template, which creates the dialog, to the runner, whose image pointer comes back to the
 * caller unchanged. Only level adjustment looks at the image first, and only the histogram passes
 * a title suffix. No state is kept here apart from the error text that level adjustment leaves in
 * OSPLastError.
 */
#include "imaging_ui/image_operation_dialog.h"
#include "imaging_ui/mask_parameter_dialogs.h"
#include "imaging_ui/operation_dialogs.h"
#include "imaging_ui/tone_parameter_dialogs.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

// Dialog needs a default constructor and must convert to the dialog type the runner takes. The new
// object is passed straight on and no pointer to it stays here, so nothing in this function
// deletes it. The image, its ownership flag and the ok and cancel values pass through in the same
// order.
template <class Dialog>
COIPImage* Run(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap, int okTransparent, int cancelBitmap,
               int cancelTransparent, const char* titleSuffix = nullptr)
{
    return OIPRunImageOperationDialog(new Dialog, parent, image, takeOwnership, okBitmap, okTransparent, cancelBitmap,
                                      cancelTransparent, titleSuffix);
}

}  // namespace

COIPImage* OIPRunSharpenDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel, int cancelT)
{
    return Run<COIPImageOperationParameterDialog_SHARPEN>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunSmoothDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel, int cancelT)
{
    return Run<COIPImageOperationParameterDialog_SMOOTH>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunLaplaceDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel, int cancelT)
{
    return Run<COIPImageOperationParameterDialog_LAPLACE>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunMedianDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel, int cancelT)
{
    return Run<COIPImageOperationParameterDialog_MEDIAN>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunDespeckleDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel, int cancelT)
{
    return Run<COIPImageOperationParameterDialog_DESPECKLE>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunBrightnessContrastDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel,
                                          int cancelT)
{
    return Run<COIPImageOperationParameterDialog_BRIGHTNESSCONTRAST>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunGammaDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel, int cancelT)
{
    return Run<COIPImageOperationParameterDialog_GAMMA>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunLevelAdjustmentDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel,
                                       int cancelT)
{
    // A null image skips this check and goes on to the runner like in the other entry points.
    if (image && !image->HasGrayscalePalette()) {
        // The null result alone does not tell a refusal from other endings, so the reason is left
        // here, in translated form, before returning.
        OSPLastError = OSPTranslate("Level Adjustment can only be performed on grayscale images.");
        // The runner is not reached on this path, so an image that was handed over has to be freed
        // here or it would leak. With take at 0 the image still belongs to the caller; otherwise
        // the caller's pointer is dead after the refusal.
        if (take)
            delete image;
        return nullptr;
    }
    return Run<COIPImageOperationParameterDialog_LEVELADJUSTEMENT>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunGaussianBlurDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel,
                                    int cancelT)
{
    return Run<COIPImageOperationParameterDialog_GAUSSIANBLUR>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunUnsharpMaskDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel,
                                   int cancelT)
{
    return Run<COIPImageOperationParameterDialog_UNSHARPMASK>(parent, image, take, ok, okT, cancel, cancelT);
}

COIPImage* OIPRunHistogramDialog(CWnd* parent, COIPImage* image, BYTE take, int ok, int okT, int cancel, int cancelT,
                                 const char* titleSuffix)
{
    return Run<COIPImageOperationParameterDialog_DISPLAYHISTOGRAM>(parent, image, take, ok, okT, cancel, cancelT,
                                                                   titleSuffix);
}
