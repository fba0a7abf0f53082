// The parameter dialogs of the neighbourhood operations: a mask size box
// (3x3 to 21x21, typed sizes too where the operation takes any size) and,
// for the convolutions, a factor slider. The seven dialogs differ only in
// their title, their controls' ranges and the operation they call.
#pragma once

#include "controls/mask_operation.h"
#include "imaging_ui/operation_parameter_dialog_base.h"

class COIPKernel;

class COIPMaskParameterDialog : public COIPImageOperationParameterDialogBASE {
public:
    enum Kind { kSharpen, kSmooth, kLaplace, kMedian, kDespeckle, kGaussianBlur, kUnsharpMask };

    explicit COIPMaskParameterDialog(Kind kind);

    BOOL Create(CWnd* parent) override;
    CString GetTitle() override;
    BOOL Apply(COIPImagePair* source, COIPImagePair* result, OSPPositionCallback progress) override;
    COIPImage* Preview(const COIPImage* image, OSPPositionCallback progress) override;

    // The mask size the operation uses: 3 x 3 when nothing is chosen or the
    // typed text is not two numbers or is two zeros.
    CSize GetMaskSize();
    // The factor slider's position (its default without a slider).
    int GetFactor();
    Kind GetKind() const { return m_kind; }
    // Whether sizes may be typed, and whether there is a factor.
    bool TakesTypedSizes() const { return m_kind != kMedian && m_kind != kDespeckle; }
    bool HasFactor() const { return m_kind != kMedian && m_kind != kDespeckle && m_kind != kGaussianBlur; }

    COCTRLPMaskOperation maskControl;

private:
    COIPImage* Run(const COIPImage* image, OSPPositionCallback progress);
    Kind m_kind;
};

class COIPImageOperationParameterDialog_SHARPEN : public COIPMaskParameterDialog {
public:
    COIPImageOperationParameterDialog_SHARPEN() : COIPMaskParameterDialog(kSharpen) {}
};
class COIPImageOperationParameterDialog_SMOOTH : public COIPMaskParameterDialog {
public:
    COIPImageOperationParameterDialog_SMOOTH() : COIPMaskParameterDialog(kSmooth) {}
};
class COIPImageOperationParameterDialog_LAPLACE : public COIPMaskParameterDialog {
public:
    COIPImageOperationParameterDialog_LAPLACE() : COIPMaskParameterDialog(kLaplace) {}
};
class COIPImageOperationParameterDialog_MEDIAN : public COIPMaskParameterDialog {
public:
    COIPImageOperationParameterDialog_MEDIAN() : COIPMaskParameterDialog(kMedian) {}
};
class COIPImageOperationParameterDialog_DESPECKLE : public COIPMaskParameterDialog {
public:
    COIPImageOperationParameterDialog_DESPECKLE() : COIPMaskParameterDialog(kDespeckle) {}
};
class COIPImageOperationParameterDialog_GAUSSIANBLUR : public COIPMaskParameterDialog {
public:
    COIPImageOperationParameterDialog_GAUSSIANBLUR() : COIPMaskParameterDialog(kGaussianBlur) {}
};
class COIPImageOperationParameterDialog_UNSHARPMASK : public COIPMaskParameterDialog {
public:
    COIPImageOperationParameterDialog_UNSHARPMASK() : COIPMaskParameterDialog(kUnsharpMask) {}
};
