/*
 * Reads, describes, draws and stores a single implant: its text fields, its two dimensions and a
 * vector outline. Data comes from a text definition, from a record in a binary library or from a
 * memory block, and both file readers pass the outline through NormalizeImplantOutline. The
 * complete flag tells whether the object can be used as it stands or has to be read again from
 * sourceFile to get its outline. Definition errors are shown in a message box, while library
 * errors are left in OSPLastError for the caller to report.
 */
#include "annotations/implant_object.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "annotations/implant_library.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_pen.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"
#include "utility/memory_file.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

constexpr const char* kDefinitionCaption = "Implant Error";

void DefinitionError(const char* format, const char* path)
{
    OSPMessageBoxWarning(OSPTranslate(kDefinitionCaption), OSPTranslate(format).GetString(), path);
}

// The shape number is printed before the path, so the format needs %lu and then %s, in that order,
// in its translation as well.
void DefinitionErrorShape(const char* format, unsigned long shape, const char* path)
{
    OSPMessageBoxWarning(OSPTranslate(kDefinitionCaption), OSPTranslate(format).GetString(), shape, path);
}

void DefinitionErrorPoint(const char* format, unsigned long point, unsigned long shape, const char* path)
{
    OSPMessageBoxWarning(OSPTranslate(kDefinitionCaption), OSPTranslate(format).GetString(), point, shape, path);
}

// A line of at most 1023 characters without its line break, trimmed; empty at the end of the file.
CString ReadLine(FILE* file)
{
    // A blank line and the end of the file both give an empty string, so ReadDefinitionFile
    // reports a missing field and a blank one alike.
    char buffer[1024];
    if (std::fgets(buffer, sizeof buffer, file) == nullptr)
        return CString();
    CString line(buffer);
    line.Remove('\r');
    line.Remove('\n');
    line.Trim();
    return line;
}

// Closes the file on each of the many early returns in ReadDefinitionFile. Copying is disabled
// because two owners would close the same FILE twice. get() is null if the file could not be
// opened.
class ClosingFile {
public:
    explicit ClosingFile(const char* path) : m_file(std::fopen(path, "r")) {}
    ~ClosingFile()
    {
        if (m_file != nullptr)
            std::fclose(m_file);
    }
    ClosingFile(const ClosingFile&) = delete;
    ClosingFile& operator=(const ClosingFile&) = delete;
    FILE* get() const { return m_file; }

private:
    FILE* m_file;
};

bool ReadFinitePair(FILE* file, double& a, double& b)
{
    // "%lf" takes "nan" and "inf" too; neither is a usable dimension or point.
    return std::fscanf(file, "%lf %lf", &a, &b) == 2 && std::isfinite(a) && std::isfinite(b);
}

// A template so that buffered files and memory files share the same check; binary data can hold
// NaN or infinity just as text can.
template <class File>
bool ReadFinite(File& file, double& value)
{
    return file.Read(value) && std::isfinite(value);
}

}  // namespace

// Stored outlines have the implant's length along x, which GetSizeInMillimetres depends on. The
// turn swaps the extents: a shape 4 wide and 10 high becomes 10 wide and 4 high, and the point (3,
// 1) moves to (-1, 3). Apply it once per read, since a second call would turn the outline again.
void NormalizeImplantOutline(COSPVectorObjectList& outline)
{
    outline.Normalize();
    // An exact quarter turn (x, y) -> (-y, x): the general rotation works
    // its radius in single precision, which would blur the stored outline.
    COSPVectorObjectList turned;
    for (int i = 0; i < outline.GetCount(); ++i) {
        COSPVectorObjectEntry* entry = turned.AddEntry();
        if (entry == nullptr)
            return;
        // Points are added in their original order, so the turned contour is traced in the same
        // sequence.
        for (const COSPRealPoint& p : outline.GetAt(i)->GetPoints())
            entry->AddPoint(-p.y, p.x);
    }
    outline.Copy(turned);
}

void CImplantObject::Reset()
{
    sourceFile.Empty();
    complete = FALSE;
    manufacturer.Empty();
    name.Empty();
    productCode.Empty();
    productFamily.Empty();
    notes.Empty();
    length = diameter = 0;
    outline.reset();
}

// Makes a deep copy, so the two objects can be changed or destroyed independently. The self check
// matters because the outline is dropped before the other one is examined.
void CImplantObject::CopyFrom(const CImplantObject& other)
{
    if (&other == this)
        return;
    sourceFile = other.sourceFile;
    complete = other.complete;
    manufacturer = other.manufacturer;
    name = other.name;
    productCode = other.productCode;
    productFamily = other.productFamily;
    notes = other.notes;
    length = other.length;
    diameter = other.diameter;
    outline.reset();
    if (other.outline) {
        outline = std::make_unique<COSPVectorObjectList>();
        outline->Copy(*other.outline);
    }
}

// Reads a text definition: five lines of text, a version line, diameter and length, and then the
// outline. Without withOutline it stops after the dimensions, which is enough for listing. The
// complete flag stays FALSE even when the outline is read. On failure the object may hold part of
// the data. path must not point into this object's own sourceFile, because Reset empties that
// first.
BOOL CImplantObject::ReadDefinitionFile(const char* path, BOOL withOutline)
{
    Reset();
    sourceFile = path != nullptr ? path : "";
    if (path == nullptr)
        return FALSE;
    ClosingFile file(path);
    if (file.get() == nullptr)
        return FALSE;
    manufacturer = ReadLine(file.get());
    name = ReadLine(file.get());
    productCode = ReadLine(file.get());
    productFamily = ReadLine(file.get());
    // Notes may be blank, so they are left out of the field check below, but their line still has
    // to be consumed before the version.
    notes = ReadLine(file.get());
    const char* const kFieldMessages[4] = {
        "The implant definition did not contain a manufaturer name.  The definition could not be processed in file "
        "'%s'",
        "The implant definition did not contain a name.  The definition could not be processed in file '%s'",
        "The implant definition did not contain a product code.  The definition could not be processed in file '%s'",
        "The implant definition did not contain a product family.  The definition could not be processed in file "
        "'%s'"};
    const CString* fields[4] = {&manufacturer, &name, &productCode, &productFamily};
    for (int i = 0; i < 4; ++i) {
        if (fields[i]->IsEmpty()) {
            DefinitionError(kFieldMessages[i], path);
            return FALSE;
        }
    }
    char word[256] = {};
    double version = 0;
    // fscanf skips white space, including line breaks, so from here on the layout in lines no
    // longer matters. The keyword is matched without regard to case, and the width of 255 leaves
    // room for the terminator in word.
    if (std::fscanf(file.get(), "%255s %lf", word, &version) != 2 || strcasecmp(word, "Version") != 0 ||
        version != 1.0) {
        DefinitionError("The implant definition was of an unsupported version.  The definition could not be "
                        "processed in file '%s'",
                        path);
        return FALSE;
    }
    // The file gives the diameter before the length.
    if (!ReadFinitePair(file.get(), diameter, length)) {
        DefinitionError("The implant definition did not contain a valid dimension.  The definition could not be "
                        "processed in file '%s'",
                        path);
        return FALSE;
    }
    // One dimension is enough: 4 and 0 is accepted, and GetSizeInMillimetres derives the other
    // from the outline. 0 and 0 is refused, as nothing would set the scale.
    if (diameter <= 0 && length <= 0) {
        DefinitionError("The implant definition did contained a NULL dimension.  The definition could not be "
                        "processed in file '%s'",
                        path);
        return FALSE;
    }
    if (!withOutline)
        return TRUE;
    // The outline is built aside and moved into the object at the end, so an error halfway leaves
    // no partial outline behind.
    auto shapes = std::make_unique<COSPVectorObjectList>();
    unsigned long shapeCount = 0;
    if (std::fscanf(file.get(), "%lu", &shapeCount) != 1) {
        DefinitionError("The implant definition did not contain the number of objects in the implant.  The "
                        "definition could not be processed in file '%s'",
                        path);
        return FALSE;
    }
    // Nothing is sized from the counts: each shape and point is added as it is read.
    for (unsigned long shape = 1; shape <= shapeCount; ++shape) {
        COSPVectorObjectEntry* entry = shapes->AddEntry();
        if (entry == nullptr) {
            DefinitionError("The implant definition could not be read due to a memory error.  The definition could "
                            "not be processed in file '%s'",
                            path);
            return FALSE;
        }
        unsigned long pointCount = 0;
        if (std::fscanf(file.get(), "%lu", &pointCount) != 1) {
            DefinitionErrorShape("The implant definition did not contain the number of points for object #%lu.  The "
                                 "definition could not be processed in file '%s'",
                                 shape, path);
            return FALSE;
        }
        for (unsigned long point = 1; point <= pointCount; ++point) {
            double x = 0, y = 0;
            if (!ReadFinitePair(file.get(), x, y)) {
                DefinitionErrorPoint("The implant definition had an error for point #%lu in object #%lu.  The "
                                     "definition could not be processed in file '%s'",
                                     point, shape, path);
                return FALSE;
            }
            entry->AddPoint(x, y);
        }
    }
    NormalizeImplantOutline(*shapes);
    outline = std::move(shapes);
    return TRUE;
}

// Reads one record from the current position of the file and leaves the position behind it, ready
// for the next. The object is complete and has no sourceFile. On FALSE the reason is in
// OSPLastError, which ReadImplantLibraryFile puts into its message. Unlike a text definition, a
// record may have an empty product code, and its dimensions may both be zero.
BOOL CImplantObject::ReadFromLibrary(COSPBufferedFile& file, const CString& libraryManufacturer)
{
    Reset();
    complete = TRUE;
    manufacturer = libraryManufacturer;
    // Set in advance, so that any failure in the chain of reads below already has its message.
    OSPLastError = OSPTranslate("The standard definition fields could not be read");
    if (!file.ReadString(name) || !file.ReadString(productCode) || !file.ReadString(productFamily) ||
        !file.ReadString(notes) || !ReadFinite(file, diameter) || !ReadFinite(file, length))
        return FALSE;
    if (name.IsEmpty()) {
        OSPLastError = OSPTranslate("The definition did not contain a valid name");
        return FALSE;
    }
    if (productFamily.IsEmpty()) {
        OSPLastError = OSPTranslate("The definition did not contain a valid product family");
        return FALSE;
    }
    unsigned int shapeCount = 0;
    if (!file.Read(shapeCount)) {
        OSPLastError = OSPTranslate("The definition did not contain any vector objects");
        return FALSE;
    }
    auto shapes = std::make_unique<COSPVectorObjectList>();
    // Counts only bound the loops: a count the file cannot hold ends in a short read.
    for (unsigned int shape = 1; shape <= shapeCount && shape != 0; ++shape) {
        COSPVectorObjectEntry* entry = shapes->AddEntry();
        if (entry == nullptr) {
            OSPLastError = OSPTranslate("The implant definition could not be read due to a memory error.");
            return FALSE;
        }
        unsigned int pointCount = 0;
        if (!file.Read(pointCount)) {
            OSPLastError = OSPTranslate("The definition did not contain a valid vector object");
            return FALSE;
        }
        for (unsigned int point = 1; point <= pointCount && point != 0; ++point) {
            double x = 0, y = 0;
            if (!ReadFinite(file, x) || !ReadFinite(file, y)) {
                OSPSetLastErrorFormatted(OSPTranslate("The implant definition had an error for point #%lu in object "
                                                      "#%lu.")
                                             .GetString(),
                                         static_cast<unsigned long>(point), static_cast<unsigned long>(shape));
                return FALSE;
            }
            entry->AddPoint(x, y);
        }
        // Leaves before shape can wrap to 0 when the count is UINT_MAX.
        if (shape == UINT_MAX)
            break;
    }
    NormalizeImplantOutline(*shapes);
    outline = std::move(shapes);
    return TRUE;
}

// Lines are joined with a bare LF. Zero dimensions and empty fields are left out, so an implant
// with only a length of 12 starts with "Dimensions: 12.0 mm long".
CString CImplantObject::GetDescription() const
{
    CString text;
    if (diameter != 0 && length != 0)
        text.Format(OSPTranslate("Dimensions: %0.1lf mm diameter by %0.1lf mm long ").GetString(), diameter, length);
    else if (length != 0)
        text.Format(OSPTranslate("Dimensions: %0.1lf mm long").GetString(), length);
    else if (diameter != 0)
        text.Format(OSPTranslate("Dimensions: %0.1lf mm diameter").GetString(), diameter);
    else
        text = OSPTranslate("Dimensions: <No Dimensions Specified>");
    if (!productFamily.IsEmpty())
        text += OSPTranslate("\nProduct Family: ") + productFamily;
    if (!productCode.IsEmpty())
        text += OSPTranslate("\nProduct Code: ") + productCode;
    if (!notes.IsEmpty())
        text += OSPTranslate("\nNotes: ") + notes;
    return text;
}

// x runs along the length and y along the diameter, as NormalizeImplantOutline lays the outline
// out. Both stay 0 if the outline has no width or no height, which also keeps the divisions below
// from dividing by zero.
void CImplantObject::GetSizeInMillimetres(double& x, double& y) const
{
    x = y = 0;
    const OSPShapeBounds bounds = outline ? outline->GetBounds() : OSPShapeBounds{};
    const double width = bounds.Width();
    const double height = bounds.Height();
    if (width == 0 || height == 0)
        return;
    if (length != 0 && diameter != 0) {
        // With both dimensions known the outline's own proportions are ignored.
        x = length;
        y = diameter;
    } else if (length != 0) {
        // The missing dimension follows from the outline's proportions: bounds of 40 by 10 with a
        // length of 12 give x = 12 and y = 12 / 40 * 10 = 3.
        x = length;
        y = length / width * height;
    } else if (diameter != 0) {
        // The same in the other direction: bounds of 40 by 10 with a diameter of 4 give x = 40 * 4
        // / 10 = 16 and y = 4.
        x = width * diameter / height;
        y = diameter;
    }
}

// Returns a square bitmap owned by the caller, or null if the size is not positive, the definition
// cannot be read again or the bitmap cannot be created. An implant without an outline gives a
// plain white square.
std::unique_ptr<CBitmap> CImplantObject::CreateThumbnail(int size) const
{
    if (size <= 0)
        return nullptr;
    CImplantObject full;
    // An entry listed from a definition file has no outline yet, so it is loaded into a temporary
    // object and this one stays unchanged. Without a source file there is nothing to reload, so
    // the data at hand is used.
    if (complete || sourceFile.IsEmpty())
        full.CopyFrom(*this);
    else if (!full.ReadDefinitionFile(sourceFile, TRUE))
        return nullptr;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    auto bitmap = std::make_unique<CBitmap>();
    CDC memory;
    if (!memory.CreateCompatibleDC(&screen) || !bitmap->CreateCompatibleBitmap(&screen, size, size))
        return nullptr;
    CBitmap* previous = memory.SelectObject(bitmap.get());
    const CRect all(0, 0, size, size);
    memory.FillSolidRect(&all, RGB(255, 255, 255));
    if (full.outline) {
        CRect inset = all;
        // A margin of 3 pixels on each side leaves room for the wide pen; a size of 48 gives a
        // drawing area of 42.
        inset.DeflateRect(3, 3);
        CPen wide(PS_SOLID, 3, 0x00C0C0C0);
        CPen thin(PS_SOLID, 1, 0x00800000);
        // The outline is drawn twice in the same place: a wide light grey line first, then a thin
        // dark blue one on top, which leaves a soft grey edge.
        CPen* previousPen = memory.SelectObject(&wide);
        full.outline->DrawFitted(&memory, inset, FALSE);
        memory.SelectObject(&thin);
        full.outline->DrawFitted(&memory, inset, FALSE);
        // Both pens are destroyed at the end of this block, so neither may still be selected in
        // the device context.
        memory.SelectObject(previousPen);
    }
    // A bitmap can be selected into one device context at a time, so it is released here before
    // the caller gets it.
    memory.SelectObject(previous);
    return bitmap;
}

// Writes the block that LoadImplantFromMemory reads, so field order and types must change in both
// together. sourceFile and the complete flag are not stored. An object whose outline was not
// loaded is saved without one and comes back marked complete, so take library entries through
// GetImplant first. *size is set on success alone.
BYTE* CImplantObject::SaveToMemory(int* size) const
{
    COSPMemoryFile file;
    // The flag tells the reader whether outline data follows the fixed fields.
    const unsigned int hasOutline = outline ? 1u : 0u;
    if (!file.Write(static_cast<unsigned int>(kImplantBlockIdentifier)) || !file.Write(1u) ||
        !file.WriteString(manufacturer) || !file.WriteString(name) || !file.WriteString(productCode) ||
        !file.WriteString(productFamily) || !file.WriteString(notes) || !file.Write(diameter) ||
        !file.Write(length) || !file.Write(hasOutline))
        return nullptr;
    if (outline) {
        unsigned int outlineSize = 0;
        std::unique_ptr<BYTE[]> stored(outline->Save(outlineSize));
        if (!stored || file.WriteBytes(stored.get(), outlineSize) != static_cast<int>(outlineSize))
            return nullptr;
    }
    unsigned int total = 0;
    BYTE* copy = file.CopyData(total);
    if (copy != nullptr && size != nullptr)
        *size = static_cast<int>(total);
    return copy;
}

// Returns a new implant owned by the caller, or null if the block is too short, of another kind or
// damaged. *used receives the number of bytes consumed, so a caller can continue behind the block;
// it is 0 on failure.
CImplantObject* LoadImplantFromMemory(const BYTE* data, int size, int* used)
{
    if (used != nullptr)
        *used = 0;
    // Eight bytes are the identifier and the version, four each.
    if (data == nullptr || size < 8)
        return nullptr;
    COSPMemoryFile file;
    file.Attach(const_cast<BYTE*>(data), static_cast<unsigned int>(size), FALSE);
    unsigned int identifier = 0, version = 0;
    if (!file.Read(identifier) || !file.Read(version) || identifier != kImplantBlockIdentifier || version > 1)
        return nullptr;
    auto implant = std::make_unique<CImplantObject>();
    // A memory block has no file to go back to, so what it holds counts as the whole implant.
    implant->complete = TRUE;
    unsigned int hasOutline = 0;
    if (!file.ReadString(implant->manufacturer) || !file.ReadString(implant->name) ||
        !file.ReadString(implant->productCode) || !file.ReadString(implant->productFamily) ||
        !file.ReadString(implant->notes) || !ReadFinite(file, implant->diameter) ||
        !ReadFinite(file, implant->length) || !file.Read(hasOutline))
        return nullptr;
    if (hasOutline != 0) {
        unsigned int outlineBytes = 0;
        // The outline is parsed directly from the remaining bytes, which does not move the file
        // position; the Skip below does that, so that *used includes the outline.
        COSPVectorObjectList* shapes =
            COSPVectorObjectList::Load(file.GetCurrentPointer(), file.GetRemaining(), &outlineBytes);
        if (shapes == nullptr)
            return nullptr;
        implant->outline.reset(shapes);
        file.Skip(static_cast<int>(outlineBytes));
    }
    if (used != nullptr)
        *used = file.GetPosition();
    return implant.release();
}
