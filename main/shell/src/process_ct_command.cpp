/*
 * Carries out a command that passes one CT file through an IXDLL extension, then optionally saves
 * the file and stores it in the image database. RunProcessCT takes semicolon-separated fields:
 * path, write-back flag, status file, extension name and add-to-database flag. It returns TRUE on
 * all its paths; the outcome reaches the caller through the status file, and a failure also shows
 * a message box. CProcessCTRun handles both and the progress display.
 */
#include "shell/process_ct_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "configuration/program_configuration.h"
#include "controls/processing_dialog.h"
#include "databases/audit_trail_interface.h"
#include "databases/image_database.h"
#include "dicom_adapters/embedded_files.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/person_names.h"
#include "shell/application_command_line.h"
#include "shell/ixdll_manager.h"
#include "shell/main_dialog.h"
#include "platform/ui/message_box.h"
#include "shell/shell_image_store.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

constexpr const char* kCaption = "Process CT";
// The preference "How should CT volumes be displayed?": "By a specific IXDLL".
constexpr int32_t kCtDisplayedByExtension = 3;

bool IsFolder(const char* path)
{
    struct stat status {};
    return path && *path && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Fields left off the end of the command read as empty, which lets the later ones be optional.
CString Field(const CStringArray& fields, int index) { return index < fields.GetSize() ? fields[index] : CString(); }

// The folder's DICOM files, by name so that "the first" is the same on every
// run whatever order the file system lists them in.
CString FirstDicomFileIn(const char* folder)
{
    CStringArray files;
    OSPFindFiles(folder, "*.*", files, FALSE, TRUE);
    std::vector<std::string> dicom;
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        if (IsDicomFile(files[i]))
            dicom.emplace_back(files[i].GetString());
    if (dicom.empty())
        return CString();
    // The order is by bytes of the full path, not by number: in one folder "CT10.dcm" comes before
    // "CT2.dcm".
    return CString(*std::min_element(dicom.begin(), dicom.end()));
}

// Lives as long as one run. The destructor closes the progress display, so each early return in
// RunProcessCT takes it down too.
class CProcessCTRun {
public:
    explicit CProcessCTRun(const CString& statusFile)
        : m_statusFile(statusFile), m_display(MainWindow())
    {
        m_display.ShowDefault(OSPTranslate("Processing CT"));
    }
    ~CProcessCTRun() { m_display.Close(); }

    void Stage(const char* text) { m_display.SetText(OSPTranslate(text)); }

    // The warning with its caption, and the same text as the status.
    void Fail(const CString& warning, const CString& status)
    {
        // The display goes before the message box, which waits for the user. The status is written
        // after that, so a caller watching the file sees ERROR only once the box has been
        // answered.
        m_display.Close();
        MessageBox(MainWindow(), warning, OSPTranslate(kCaption), MB_OK | MB_ICONWARNING);
        WriteStatus("ERROR", status);
    }
    void Fail(const CString& text) { Fail(text, text); }
    void Succeed() { WriteStatus("SUCCESS", ""); }

private:
    static HWND MainWindow()
    {
        // The main dialog may not exist in a command-line run; the windows then get no parent.
        IQuillmossKRMDlg* dialog = QMGetMainDialog();
        return dialog ? dialog->GetMainWindow() : nullptr;
    }
    void WriteStatus(const char* status, const CString& message)
    {
        // Without a status file in the command there is nobody to report to, and the run goes on
        // as usual.
        if (m_statusFile.IsEmpty())
            return;
        // A bridge reads the file line by line: a reason that brings line
        // breaks of its own (KoLib's texts end with one) stays on its line.
        CString line(message);
        line.Replace('\r', ' ');
        line.Replace('\n', ' ');
        line.Trim();
        if (FILE* file = std::fopen(m_statusFile, "wb")) {
            // Writes the status on the first line, the reason on the second, and two blank lines.
            // On success the second line is blank too. An earlier file is overwritten.
            std::fprintf(file, "%s\n%s\n\n\n", status, line.GetString());
            std::fclose(file);
        }
    }

    CString m_statusFile;
    COCTRLPProcessingDisplay m_display;
};

// The format needs one %s, which takes the detail.
CString WithDetail(const char* format, const CString& detail)
{
    CString text;
    text.Format(OSPTranslateFormat(format), detail.GetString());
    return text;
}

}  // namespace

BOOL RunProcessCT(const char* value)
{
    CStringArray fields;
    SplitCommandFields(value, ";", fields, TRUE);
    CString path = Field(fields, 0);
    const CString writeBackField = Field(fields, 1);
    const CString addField = Field(fields, 4);
    // The two flags have opposite defaults, and only their first letter counts: writing back is on
    // unless the field starts with N, adding to the database is off unless it starts with Y.
    const BOOL writeBack = writeBackField.IsEmpty() || (writeBackField[0] != 'N' && writeBackField[0] != 'n');
    const BOOL addToDatabase = !addField.IsEmpty() && (addField[0] == 'Y' || addField[0] == 'y');

    CProcessCTRun run(Field(fields, 2));
    if (IsFolder(path)) {
        // The folder's name is kept for the message because path is replaced by the file found,
        // which is also where a changed image is written back.
        const CString folder = path;
        path = FirstDicomFileIn(folder);
        if (path.IsEmpty()) {
            run.Fail(WithDetail("Error!  There were no DICOM CT files to process in '%s'.", folder),
                     OSPTranslate("There were no DICOM CT files to process"));
            return TRUE;
        }
    }

    const ImageStoreContext& store = qm::shell::ShellImageStore();
    const CProgramConfiguration& settings = store.settings;
    IShellIXDLLManager* extensions = GetShellIXDLLManager();
    CString extension;
    // The extension named in the command wins over the configured one, and each is taken only if
    // the manager finds it. If neither is, extension stays empty and the file itself is asked
    // further down.
    if (extensions) {
        if (extensions->FindByFileName(Field(fields, 3)))
            extension = Field(fields, 3);
        else if (settings.m_ctImageOption == kCtDisplayedByExtension &&
                 extensions->FindByFileName(settings.m_ctCapturePlugin))
            extension = settings.m_ctCapturePlugin;
    }

    run.Stage("Loading CT File");
    Ko::Dicom::Dataset dataset(Ko::Path(path.GetString()));
    if (!dataset) {
        run.Fail(WithDetail("The DICOM file could not be loaded.  %s", GetKoLastErrorMessage()));
        return TRUE;
    }

    // The last resort is the image's own embedded files: the first name the manager recognises as
    // an extension's GUID decides.
    if (extension.IsEmpty() && extensions) {
        CStringArray names;
        ListEmbeddedFileNames(dataset, names);
        for (INT_PTR i = 0; i < names.GetSize() && extension.IsEmpty(); ++i)
            extensions->FindByGUID(names[i], extension);
    }
    const CString noExtension = OSPTranslate("A viable IXDLL could not be located to process the DICOM CT image");
    // This also covers a missing extension manager, as extension can only be filled through it.
    // The call through extensions below depends on that.
    if (extension.IsEmpty()) {
        run.Fail(noExtension);
        return TRUE;
    }

    run.Stage("Extracting and Processing CT File");
    BOOL changed = FALSE;
    // An extension that takes no embedded files cannot process the image:
    // saying "SUCCESS" would tell the caller a CT was processed that was not.
    if (!extensions->ProcessEmbeddedFiles(extension, &dataset, changed)) {
        run.Fail(noExtension);
        return TRUE;
    }

    // An unchanged image is not rewritten, whatever the flag says.
    if (changed && writeBack) {
        run.Stage("Saving Modified CT File");
        if (Ko_WriteDicomFile(dataset.Get(), Ko::Path(path.GetString()).Get()) != 0) {
            run.Fail(WithDetail("The DICOM file could not be saved.  %s", GetKoLastErrorMessage()));
            return TRUE;
        }
    }
    // Does not depend on changed: an image the extension left alone is stored too. It comes after
    // the save, so a refusal here does not undo the rewritten file.
    if (addToDatabase) {
        theAuditTrail.RecordDatasetEvent(26, dataset, "Save ProcessCT modified image");
        // Straight into the store: a command-line run asks nobody where to
        // put an image the database refused (the file stays where it is).
        ImageStoreRequest request;
        request.dataset = dataset;
        request.origin = ImageOrigin::ProcessCt;
        const ImageStoreResult stored = theImageDatabase.StoreImage(store, request);
        if (!stored.Stored()) {
            run.Fail(WithDetail("The modified CT image could not be saved to the database!  %s", stored.message));
            return TRUE;
        }
    }
    run.Succeed();
    return TRUE;
}
