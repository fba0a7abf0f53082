// The DCMTK side of the DICOMDIR writing benchmark behind a C interface,
// built as a module loaded with deep binding (see bench_dicom_adapter_images_peer):
// what dcmmkdir +r does for the files of one folder, through DicomDirInterface.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/oflog/oflog.h>

#include <unistd.h>

#define PEER_ENTRY extern "C" __attribute__((visibility("default")))

// "<folder>/<dicomdir>" over the named files of the folder; 0 when written.
PEER_ENTRY int peer_write_dicomdir(const char* folder, const char* dicomdir, const char* const* names, int count)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    // File IDs are the names relative to the DICOMDIR's folder.
    if (chdir(folder) != 0)
        return 1;
    DicomDirInterface directory;
    directory.enableInventMode();
    if (directory.createNewDicomDir(DicomDirInterface::AP_GeneralPurpose, dicomdir).bad())
        return 2;
    for (int i = 0; i < count; ++i)
        if (directory.addDicomFile(names[i]).bad())
            return 3;
    return directory.writeDicomDir().bad() ? 4 : 0;
}
