// A dataset that can give the text of some of its elements without making
// them: a query-result node whose dataset is not made yet reads a row's
// texts from its answers, where an element each would cost many times the
// text. GetDicomString asks a dataset that is one before looking for the
// element.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class IElementTextSource {
public:
    // TRUE with the text GetDicomString would read of the element at the
    // tag (at the top level) and the element's VR; FALSE when that cannot be
    // told so, and the element is then looked for as in any dataset.
    virtual BOOL GetElementTextAt(uint32_t tag, BOOL allValues, const char* separator, CString& text,
                                  uint16_t& vr) = 0;

    // The source the dataset is, or null. Only datasets of the one class
    // installed are: every text read asks, and a look at the dataset's class
    // costs a fraction of a search through its bases.
    static IElementTextSource* Of(Ko::Dicom::IDataset* dataset);
    // Installs the class of dataset that is a source (the one that makes
    // such datasets does, before it makes the first).
    template <class Source>
    static void Install()
    {
        Install(typeid(Source), [](Ko::Dicom::IDataset* dataset) -> IElementTextSource* {
            return static_cast<Source*>(dataset);
        });
    }

protected:
    ~IElementTextSource() = default;

private:
    using Cast = IElementTextSource* (*)(Ko::Dicom::IDataset* dataset);
    static void Install(const std::type_info& type, Cast cast);
};
