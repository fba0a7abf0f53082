// The print dialogs and the template filling that the image pages, the
// clipboard and other callers below the printing library ask for. The
// printing library installs its implementations at start-up
// (InstallPrinting). With no dialogs installed every print command does
// nothing and answers IDCANCEL, so its caller records no print event; with
// no filling installed a template stays as typed.
//
// Calls come from the user-interface thread.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/win_messages.h"

class CWnd;
class COIPImage;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
class CBackgroundImageDownloader;

// The four modal print dialogs; each answers IDOK when it printed.
class IPrintImagesDialogs {
public:
    virtual ~IPrintImagesDialogs() = default;
    // A chosen subset of the list on a Windows printer (CPrintImagesDlg).
    virtual INT_PTR PrintImages(CWnd* owner, CKoDicomImageWrapperList* images,
                                CBackgroundImageDownloader* downloader) = 0;
    // The same on a DICOM printer (CPrintDICOMImagesDlg).
    virtual INT_PTR PrintDICOMImages(CWnd* owner, CKoDicomImageWrapperList* images,
                                     CBackgroundImageDownloader* downloader) = 0;
    // One image with its wrapper (CPrintImageDlg, CPrintDICOMImageDlg).
    virtual INT_PTR PrintImage(CWnd* owner, COIPImage* image, CKoDicomImageWrapper* wrapper) = 0;
    virtual INT_PTR PrintDICOMImage(CWnd* owner, COIPImage* image, CKoDicomImageWrapper* wrapper) = 0;
};

// Fills a template's replaceable strings (<PATIENTNAME>, <DATE>,
// <INSTANCENO> ...) for one image; empty values read as the given text.
class IImageTemplateFilling {
public:
    virtual ~IImageTemplateFilling() = default;
    virtual CString GetReplacedStringForImage(const char* text, const Ko::Dicom::Dataset& dataset,
                                              const char* emptyText) = 0;
};

namespace print_images_detail {

class NoPrintImagesDialogs final : public IPrintImagesDialogs {
public:
    INT_PTR PrintImages(CWnd*, CKoDicomImageWrapperList*, CBackgroundImageDownloader*) override { return IDCANCEL; }
    INT_PTR PrintDICOMImages(CWnd*, CKoDicomImageWrapperList*, CBackgroundImageDownloader*) override
    {
        return IDCANCEL;
    }
    INT_PTR PrintImage(CWnd*, COIPImage*, CKoDicomImageWrapper*) override { return IDCANCEL; }
    INT_PTR PrintDICOMImage(CWnd*, COIPImage*, CKoDicomImageWrapper*) override { return IDCANCEL; }
};

// One slot each per program: an inline function's static is shared by every
// translation unit, so the header needs no library of its own.
inline IPrintImagesDialogs*& DialogsSlot()
{
    static IPrintImagesDialogs* installed = nullptr;
    return installed;
}

inline IImageTemplateFilling*& FillingSlot()
{
    static IImageTemplateFilling* installed = nullptr;
    return installed;
}

}  // namespace print_images_detail

// The installed dialogs, or the ones that print nothing.
inline IPrintImagesDialogs& GetPrintImagesDialogs()
{
    static print_images_detail::NoPrintImagesDialogs none;
    IPrintImagesDialogs* installed = print_images_detail::DialogsSlot();
    return installed ? *installed : none;
}

// Null puts the default back; the implementation must outlive its
// installation.
inline void InstallPrintImagesDialogs(IPrintImagesDialogs* dialogs) { print_images_detail::DialogsSlot() = dialogs; }
inline void InstallImageTemplateFilling(IImageTemplateFilling* filling) { print_images_detail::FillingSlot() = filling; }
inline IImageTemplateFilling* GetImageTemplateFilling() { return print_images_detail::FillingSlot(); }

// A copy of the template with its replaceable strings filled in for the
// image; the template itself when no filling is installed.
inline CString GetReplacedStringForImage(const char* text, const Ko::Dicom::Dataset& dataset, const char* emptyText)
{
    if (IImageTemplateFilling* filling = print_images_detail::FillingSlot())
        return filling->GetReplacedStringForImage(text, dataset, emptyText);
    return CString(text != nullptr ? text : "");
}
