/*
 * Builds the full path for an exported image from the configured folder, name rule, format and
 * overwrite setting. BuildExportFileName takes its stem from BuildExportFileBase, which reads name
 * and ID from the dataset and lets ChooseBase combine them, and its ending from
 * GetExportFileExtension. It then numbers the candidate upwards until neither the current run nor,
 * in append mode, the disk holds it. Nothing is created or reserved on disk here, so a name is
 * known to be free only at the moment it is tested.
 */
#include "import_export/export_file_naming.h"

#include <sys/stat.h>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/person_names.h"
#include "utility/file_names.h"

namespace qm::import_export {

namespace {

constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kPatientId = 0x00100020;

bool Exists(const CString& path)
{
    struct stat status;
    return !path.IsEmpty() && ::stat(path, &status) == 0;
}

// Kind 0 returns the typed base, 1 uses the names alone, and every other value, 2 included, adds
// the ID. Empty parts are dropped without leaving an underscore: for kind 2, Doe, John and 1234
// give Doe_John_1234, and without the given name Doe_1234. With a given name but no family name
// the ID is left out too.
CString ChooseBase(int32_t kind, const CString& typed, const CString& family, const CString& given,
                   const CString& id)
{
    CString base;
    if (kind == 0)
        return typed;
    if (kind == 1) {
        if (!family.IsEmpty() && !given.IsEmpty())
            base.Format("%s_%s", family.GetString(), given.GetString());
        else if (!given.IsEmpty())
            base = given;
        else if (!family.IsEmpty())
            base = family;
        else
            base = "NoName_NoName";
        return base;
    }
    if (!family.IsEmpty() && !given.IsEmpty() && !id.IsEmpty())
        base.Format("%s_%s_%s", family.GetString(), given.GetString(), id.GetString());
    else if (!family.IsEmpty() && !id.IsEmpty())
        base.Format("%s_%s", family.GetString(), id.GetString());
    else if (!family.IsEmpty() && !given.IsEmpty())
        base.Format("%s_%s", family.GetString(), given.GetString());
    else if (!given.IsEmpty())
        base = given;
    else if (!family.IsEmpty())
        base = family;
    else if (!id.IsEmpty())
        base = id;
    else
        base = "NoName_NoName";
    return base;
}

CString Numbered(const CString& folder, const CString& base, unsigned long number, const CString& extension)
{
    CString name;
    name.Format("%s/%s_%lu.%s", folder.GetString(), base.GetString(), number, extension.GetString());
    return name;
}

// "<folder>/<name without extension>0001.<extension>" of a candidate.
CString FirstSplitFile(const CString& candidate)
{
    const int slash = candidate.ReverseFind('/');
    const int dot = candidate.ReverseFind('.');
    CString stem = candidate, extension;
    // A dot before the last slash belongs to a folder name, as in /out.d/scan, and must not be
    // taken for an extension.
    if (dot > slash) {
        stem = candidate.Left(dot);
        extension = candidate.Mid(dot + 1);
    }
    CString name;
    name.Format("%s0001.%s", stem.GetString(), extension.GetString());
    return name;
}

}  // namespace

CString GetExportFileExtension(int32_t format)
{
    switch (format) {
    case 1:
        return "TIF";
    case 2:
        return "BMP";
    case 3:
        return "DIC";
    case 4:
        return "DCM";
    default:
        return "JPG";
    }
}

CString BuildExportFileBase(const CKoDicomImageWrapper* wrapper)
{
    // Without an image even a typed base is passed over.
    if (!wrapper)
        return "ImageFile";
    const auto [kind, typed] = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return std::make_pair(f.m_exportFileNameSpecification, f.m_exportFileNameBase);
    });
    CString given, family;
    ParsePersonName(GetDicomString(*wrapper, kPatientName, FALSE, ""), given, family);
    CString id = GetDicomString(*wrapper, kPatientId, FALSE, "");
    // IDs longer than four characters keep their last four, so 1234567 becomes 4567; shorter ones
    // stay whole.
    if (id.GetLength() > 4)
        id = id.Right(4);
    CString base = ChooseBase(kind, typed, family, given, id);
    // Only an empty typed base arrives here empty, since ChooseBase fills the other kinds with
    // NoName_NoName.
    if (base.IsEmpty())
        base = "ImageFile";
    return OSPMakeSafeFileName(base, FALSE, FALSE);
}

CString BuildExportFileName(uint32_t index, const CKoDicomImageWrapper* wrapper, BOOL splitProbe,
                            const CExportRunNames* run)
{
    struct Settings {
        CString folder;
        int32_t format;
        int32_t append;
        int32_t split;
    };
    const Settings settings = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return Settings{f.m_exportTargetFolder, f.m_exportFileFormat, f.m_exportOverwriteAction,
                        f.m_exportSplitMultiFrameCt};
    });
    CString folder = settings.folder;
    // Trailing slashes go because the formats below add their own; the length test keeps a lone /
    // from becoming an empty folder.
    while (folder.GetLength() > 1 && folder.Right(1) == "/")
        folder = folder.Left(folder.GetLength() - 1);
    const CString base = BuildExportFileBase(wrapper);
    const CString extension = GetExportFileExtension(settings.format);

    CString candidate;
    if (index == 0)
        candidate.Format("%s/%s.%s", folder.GetString(), base.GetString(), extension.GetString());
    else
        candidate = Numbered(folder, base, static_cast<unsigned long>(index) + 1, extension);

    const bool splitting = splitProbe && settings.split != 0;
    auto written = [run](const CString& path) { return run && run->Contains(path); };
    // In overwrite mode only this run's own files are in the way; in append
    // mode every existing file is.
    auto taken = [&](const CString& path) {
        // When frames are split, the first frame's file name stands for the whole set in the test.
        const CString tested = splitting ? FirstSplitFile(path) : path;
        if (written(path) || written(tested))
            return true;
        return settings.append != 0 && Exists(tested);
    };
    // Index 0 starts as the plain base and goes on with _2, _3; index 3 starts at _4. The test
    // against 0 ends the search if the counter wraps.
    unsigned long number = index == 0 ? 2 : static_cast<unsigned long>(index) + 1;
    while (taken(candidate) && number != 0)
        candidate = Numbered(folder, base, number++, extension);
    return candidate;
}

}  // namespace qm::import_export
