#include "shell/image_variables.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "dicom_adapters/acquisition_context.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_completion.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/multi_frame_series.h"
#include "dicom_adapters/person_names.h"
#include "platform/ole_date_time.h"
#include "shell/import_export_services.h"
#include "utility/application_variables.h"
#include "utility/file_names.h"
#include "utility/folders_names.h"
#include "utility/id_masker.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/status_model.h"
#include "utility/temp_files.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kImageVariablesSopInstanceUid = 0x00080018;
constexpr uint32_t kSeriesInstanceUid = 0x0020000E;
constexpr uint32_t kStudyInstanceUid = 0x0020000D;
constexpr uint32_t kImageVariablesPatientName = 0x00100010;
constexpr uint32_t kImageVariablesPatientId = 0x00100020;
constexpr uint32_t kPatientBirthDate = 0x00100030;
constexpr uint32_t kPatientSex = 0x00100040;

bool ImageVariablesIs(const char* name, const char* candidate) { return strcasecmp(name, candidate) == 0; }

bool Contains(const CString& text, const char* word)
{
    CString upper = text;
    upper.MakeUpper();
    CString wanted = word;
    wanted.MakeUpper();
    return upper.Find(wanted) >= 0;
}

CString Unformatted(const CString& id)
{
    CString result;
    for (int i = 0; i < id.GetLength(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(id[i])))
            result += id[i];
    }
    return result;
}

CString LastFour(const CString& text) { return text.GetLength() <= 4 ? text : text.Right(4); }

CString BirthDatePart(const Ko::Dicom::Dataset& dataset, const char* pattern)
{
    const DATE date = GetDicomDate(dataset, kPatientBirthDate);
    if (date == 0)
        return CString();
    COleDateTime value(date);
    if (value.GetStatus() != COleDateTime::valid)
        return CString();
    return value.Format(pattern);
}

// The value of an image or patient variable; false for a name that is none.
bool PatientOrImageValue(const char* name, BOOL sample, const Ko::Dicom::Dataset* dataset, CString& value)
{
    struct Variable {
        const char* name;
        const char* sampleValue;
    };
    static const Variable kVariables[] = {
        {"ImageUID", "3.3.3.3.3.3"}, {"SeriesUID", "2.2.2.2.2.2"}, {"StudyUID", "1.1.1.1.1.1"},
        {"Name", "LASTNAME^FIRSTNAME"}, {"FirstName", "FIRSTNAME"}, {"LastName", "LASTNAME"},
        {"ID", "111-22-3333"}, {"MaskedID", "111-22-3333"}, {"UnformattedID", "111223333"},
        {"Last4ID", "3333"}, {"Sex", "M"}, {"DOB", "5/28/1970"},
        {"DOBYear", "1970"}, {"DOBMonth", "05"}, {"DOBDay", "28"},
    };
    const Variable* found = nullptr;
    for (const Variable& variable : kVariables) {
        if (ImageVariablesIs(name, variable.name))
            found = &variable;
    }
    if (found == nullptr)
        return false;
    const bool haveDataset = dataset != nullptr && !!*dataset;
    if (!haveDataset) {
        if (!sample)
            value.Empty();
        else if (ImageVariablesIs(name, "MaskedID"))
            value = OSPGetIDMasker().MaskID(found->sampleValue);
        else
            value = found->sampleValue;
        return true;
    }
    const Ko::Dicom::Dataset& d = *dataset;
    const CString id = GetDicomString(d, kImageVariablesPatientId, TRUE);
    if (ImageVariablesIs(name, "ImageUID"))
        value = GetDicomString(d, kImageVariablesSopInstanceUid);
    else if (ImageVariablesIs(name, "SeriesUID"))
        value = GetDicomString(d, kSeriesInstanceUid);
    else if (ImageVariablesIs(name, "StudyUID"))
        value = GetDicomString(d, kStudyInstanceUid);
    else if (ImageVariablesIs(name, "Name"))
        value = GetDicomString(d, kImageVariablesPatientName, TRUE);
    else if (ImageVariablesIs(name, "FirstName"))
        value = GetPersonNameGivenName(GetDicomString(d, kImageVariablesPatientName));
    else if (ImageVariablesIs(name, "LastName"))
        value = GetPersonNameFamilyName(GetDicomString(d, kImageVariablesPatientName));
    else if (ImageVariablesIs(name, "ID"))
        value = id;
    else if (ImageVariablesIs(name, "MaskedID"))
        value = OSPGetIDMasker().MaskID(id);
    else if (ImageVariablesIs(name, "UnformattedID"))
        value = Unformatted(id);
    else if (ImageVariablesIs(name, "Last4ID"))
        value = LastFour(Unformatted(id));
    else if (ImageVariablesIs(name, "Sex"))
        value = GetDicomString(d, kPatientSex, TRUE);
    else if (ImageVariablesIs(name, "DOB"))
        value = GetDicomString(d, kPatientBirthDate, TRUE);
    else if (ImageVariablesIs(name, "DOBYear"))
        value = BirthDatePart(d, "%Y");
    else if (ImageVariablesIs(name, "DOBMonth"))
        value = BirthDatePart(d, "%m");
    else
        value = BirthDatePart(d, "%d");
    return true;
}

// The status level of the file being made, closed on every way out.
class CreatingFileStatus {
public:
    CreatingFileStatus() : m_level(COSPStatus::Global().BeginLevel(OSPTranslate("Creating image file ..."), 1, 0)) {}
    ~CreatingFileStatus() { COSPStatus::Global().EndLevel(m_level); }
    CreatingFileStatus(const CreatingFileStatus&) = delete;
    CreatingFileStatus& operator=(const CreatingFileStatus&) = delete;
    OSPPositionCallback Progress() const { return COSPStatus::GetPositionCallback(m_level); }

private:
    UINT m_level;
};

void SetTargetError(const char* reason)
{
    OSPLastError = OSPTranslate("The target filename could not be generated.  ") + OSPTranslate(reason);
}

bool WriteSingleFrames(const Ko::Dicom::Dataset& clone, const CString& path, BOOL temporary,
                       COSPTempFileTracker* tracker, OSPPositionCallback progress, CString& output)
{
    CString folder, name, extension;
    OSPSplitPathParts(path, folder, name, extension);
    int workFolder = -1;
    if (temporary) {
        workFolder = tracker->CreateWorkFolder();
        if (workFolder < 0) {
            OSPLastError = OSPTranslate("Unable to create the temporary DICOM directory for the separated DICOM frames.") +
                           "\n\n" + tracker->GetBaseFolder();
            return false;
        }
        folder = tracker->GetWorkFolderPath(workFolder);
    }
    const BOOL split = SplitMultiFrameDataset(clone, folder, name, extension, progress, TRUE, -1);
    // Files written before a failure are the tracker's too.
    if (temporary)
        tracker->RescanWorkFolder(workFolder);
    if (!split) {
        OSPLastError = OSPTranslate("Unable to extract the images from the selected DICOM image.") + "\n\n" +
                       OSPLastError;
        return false;
    }
    output.Format("%s/%s0001.%s", folder.GetString(), name.GetString(), extension.GetString());
    return true;
}

bool WriteDicomCopy(const Ko::Dicom::Dataset& dataset, const CString& flags, const CString& compression,
                    const CString& path, BOOL temporary, COSPTempFileTracker* tracker,
                    OSPPositionCallback progress, CString& output)
{
    const Ko::Dicom::Dataset clone = dataset.Clone();
    const int32_t kind = GetCompressionKindFromKeyword(compression);
    // A copy that cannot be re-encoded goes out in its own encoding.
    if (kind >= 0 && !DatasetHasCompressionKind(clone, kind))
        ChangeImageCompression(clone, kind);
    if (Contains(flags, "TOUCHUP") || Contains(flags, "TOUCHEDUP")) {
        RemoveAcquisitionContext(clone);
        CompleteImageDataset(clone);
    }
    if (Contains(flags, "SINGLEFRAME") && GetDatasetFrameCount(clone) > 1)
        return WriteSingleFrames(clone, path, temporary, tracker, progress, output);
    if (Ko_WriteDicomFile(clone.Get(), Ko::Path(path.GetString()).Get()) != 0) {
        CString message;
        message.Format(OSPTranslate("The corresponding image file could not be saved. %s. Please retry the "
                                    "operation at a later time."),
                       GetKoLastErrorMessage().GetString());
        OSPLastError = message;
        return false;
    }
    if (temporary)
        tracker->TrackFile(path);
    output = path;
    return true;
}

// The dataset's first frame as a BMP, JPEG or TIFF file (the target's
// extension tells which): the image export converts a DICOM copy of it,
// written beside the temporary files and removed again.
bool WriteImageFile(const Ko::Dicom::Dataset& dataset, const CString& target, int quality,
                    COSPTempFileTracker* tracker)
{
    const CString folder = tracker != nullptr ? tracker->GetBaseFolder() : OSPGetTempFolder();
    const CString source = OSPMakeUniqueFilePath(folder, "KRMLaunchSource", "DCM");
    if (Ko_WriteDicomFile(dataset.Get(), Ko::Path(source.GetString()).Get()) != 0) {
        CString message;
        message.Format(OSPTranslate("The corresponding image file could not be saved. %s. Please retry the "
                                    "operation at a later time."),
                       GetKoLastErrorMessage().GetString());
        OSPLastError = message;
        return false;
    }
    const BOOL converted = ConvertImageFile(source, target, 0, 0, quality);
    std::remove(source.GetString());
    return converted != FALSE;
}

}  // namespace

int32_t GetCompressionKindFromKeyword(const char* keyword)
{
    CString word = keyword != nullptr ? keyword : "";
    word.Trim();
    if (ImageVariablesIs(word, "CURRENT"))
        return -1;
    if (ImageVariablesIs(word, "RLE"))
        return 1;
    if (ImageVariablesIs(word, "JPEGLOSSLESS") || ImageVariablesIs(word, "JPGLOSSLESS"))
        return 2;
    if (ImageVariablesIs(word, "J2K") || ImageVariablesIs(word, "JPEG2000") || ImageVariablesIs(word, "JPG2000"))
        return 6;
    return 0;
}

bool CreateFolderForFile(const char* path)
{
    const CString folder = OSPGetFolder(path);
    if (folder.IsEmpty())
        return false;
    std::error_code error;
    if (std::filesystem::is_directory(folder.GetString(), error))
        return true;
    std::filesystem::create_directories(folder.GetString(), error);
    return !error && std::filesystem::is_directory(folder.GetString(), error);
}

bool CreateImageFileForSpecification(const char* specification, BOOL sample, const Ko::Dicom::Dataset* dataset,
                                     CString& output)
{
    CreatingFileStatus status;
    output.Empty();
    CString format, flags, compression, filePart;
    BOOL temporary = FALSE;
    if (!OSPParseFileSpecification(specification, format, flags, compression, filePart, temporary)) {
        CString message;
        message.Format(OSPTranslate("The target filename could not be generated.  The file specification '%s' is "
                                    "invalid.  %s"),
                       specification != nullptr ? specification : "", OSPLastError.GetString());
        OSPLastError = message;
        return false;
    }

    COSPTempFileTracker* tracker = OSPGetProcessTempFileTracker();
    CString path;
    if (temporary) {
        if (tracker == nullptr) {
            SetTargetError("No temporary folder is available.");
            return false;
        }
        CString name, extension;
        OSPSplitExtension(filePart, name, extension);
        path = OSPMakeUniqueFilePath(tracker->GetBaseFolder(), name, extension);
    } else if (Contains(flags, "UNIQUEFILENAME")) {
        CString folder, name, extension;
        OSPSplitPathParts(filePart, folder, name, extension);
        path = OSPMakeUniqueFilePath(folder, name, extension);
    } else {
        path = filePart;
    }
    if (sample) {
        output = path;
        return true;
    }
    if (dataset == nullptr || !*dataset) {
        SetTargetError("No image is currently available.");
        return false;
    }
    if (!CreateFolderForFile(path)) {
        CString message;
        message.Format(OSPTranslate("The folder for the file '%s' could not be created"), path.GetString());
        OSPLastError = message;
        return false;
    }

    const bool jpeg = ImageVariablesIs(format, "JPEG") || ImageVariablesIs(format, "JPG");
    if (jpeg || ImageVariablesIs(format, "BMP") || ImageVariablesIs(format, "TIFF")) {
        if (!WriteImageFile(*dataset, path, jpeg ? 100 : 0, tracker))
            return false;
        if (temporary)
            tracker->TrackFile(path);
        output = path;
        return true;
    }
    if (ImageVariablesIs(format, "DICOM"))
        return WriteDicomCopy(*dataset, flags, compression, path, temporary, tracker, status.Progress(), output);
    output = path;
    return true;
}

int ExpandImageVariable(CString& output, const char* name, BOOL sample, const Ko::Dicom::Dataset* dataset)
{
    output.Empty();
    const char* text = name != nullptr ? name : "";
    if (PatientOrImageValue(text, sample, dataset, output))
        return 1;
    if (OSPIsFileSpecification(text) || OSPIsTempFileSpecification(text))
        return CreateImageFileForSpecification(text, sample, dataset, output) ? 1 : 0;
    output = text;
    return 1;
}

int ExpandImageVariableHook(CString& output, const char* name, BOOL sample, uintptr_t userValue)
{
    return ExpandImageVariable(output, name, sample, reinterpret_cast<const Ko::Dicom::Dataset*>(userValue));
}
