// One dental implant of the catalogue: the maker's texts, its diameter and
// length in millimetres and its outline as closed polygons, normalised to a
// 2-unit box and turned so that the long axis lies along x. It is read from
// a text definition ("IPlant") or from a binary library ("IPlantLib"), and
// travels inside an implant label's record as the implant block.
//
// Implant block, little-endian, strings as a 32-bit byte count and the bytes:
//   u32 0x09837450, u32 version (1; 0 is read too), manufacturer, name,
//   product code, product family, notes, f64 diameter, f64 length,
//   u32 outline flag, then when it is not 0 the stored outline
//   (COSPVectorObjectList::Save).
#pragma once

#include <memory>

#include "platform/afx.h"
#include "utility/vector_shapes.h"

class CBitmap;
class COSPBufferedFile;

constexpr DWORD kImplantBlockIdentifier = 0x09837450;
constexpr DWORD kImplantLibraryIdentifier = 0x25928346;

class CImplantObject {
public:
    CImplantObject() = default;
    CImplantObject(const CImplantObject&) = delete;
    CImplantObject& operator=(const CImplantObject&) = delete;

    void Reset();
    void CopyFrom(const CImplantObject& other);

    // A text definition; failures show their message box (caption "Implant
    // Error") and answer FALSE. Without the outline only the texts and the
    // dimensions are read.
    BOOL ReadDefinitionFile(const char* path, BOOL withOutline);
    // One implant of an open library file; on failure OSPLastError holds why.
    BOOL ReadFromLibrary(COSPBufferedFile& file, const CString& libraryManufacturer);

    CString GetDescription() const;
    // The physical extent of the outline along x and y (Algorithms of the catalogue).
    void GetSizeInMillimetres(double& x, double& y) const;
    // A size x size picture of the outline on white; null on failure.
    std::unique_ptr<CBitmap> CreateThumbnail(int size) const;
    // The implant block in a new[] buffer the caller frees; null on failure.
    BYTE* SaveToMemory(int* size) const;

    CString sourceFile;
    BOOL complete = FALSE;
    CString manufacturer;
    CString name;
    CString productCode;
    CString productFamily;
    CString notes;
    double length = 0;
    double diameter = 0;
    std::unique_ptr<COSPVectorObjectList> outline;
};

// Centres, scales to a 2-unit box and turns by +pi/2, as every outline read
// from a definition or a library is.
void NormalizeImplantOutline(COSPVectorObjectList& outline);

// A new implant from an implant block of at most size bytes; *used gets the
// bytes of the block. Null for missing data, fewer than 8 bytes, another
// identifier, a version above 1 or a short field.
CImplantObject* LoadImplantFromMemory(const BYTE* data, int size, int* used);
