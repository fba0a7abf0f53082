// The peers of the export and import benchmark, in a module that the
// benchmark loads with deep binding (DCMTK's and GDCM's libraries export
// names that KoLib's forwarders export too):
//  - peer_change_syntax: what dcmcrle does (DCMTK's RLE encoder through
//    chooseRepresentation, kind 1) or gdcmconv --j2k (GDCM's
//    ImageChangeTransferSyntax to JPEG 2000 lossless, kind 6), reading the
//    source and writing the target;
//  - peer_index_files: what dcmqridx does over copies, each file copied
//    into the storage area, read for its SOP class and instance UIDs and
//    entered into DCMTK's index database. Neither the copy nor the index is
//    flushed to disk; with durable set, each copy and then the index file
//    are synced after each entry, as our import syncs what it writes.
// Each returns 0 (the number indexed) or a negative number on failure.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmqrdb/dcmqrdbi.h>
#include <dcmtk/dcmqrdb/dcmqrdbs.h>
#include <dcmtk/oflog/oflog.h>
#include <gdcmImageChangeTransferSyntax.h>
#include <gdcmImageReader.h>
#include <gdcmImageWriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#define PEER_ENTRY extern "C" __attribute__((visibility("default")))

PEER_ENTRY int peer_change_syntax(const char* source, const char* target, int kind)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    if (kind == 6) {
        gdcm::ImageReader reader;
        reader.SetFileName(source);
        if (!reader.Read())
            return -1;
        gdcm::ImageChangeTransferSyntax change;
        change.SetTransferSyntax(gdcm::TransferSyntax::JPEG2000Lossless);
        change.SetInput(reader.GetImage());
        if (!change.Change())
            return -1;
        gdcm::ImageWriter writer;
        writer.SetFileName(target);
        writer.SetFile(reader.GetFile());
        writer.SetImage(change.GetOutput());
        return writer.Write() ? 0 : -1;
    }
    static const bool registered = [] {
        DcmRLEEncoderRegistration::registerCodecs();
        return true;
    }();
    (void)registered;
    DcmFileFormat file;
    if (file.loadFile(source).bad())
        return -1;
    if (file.getDataset()->chooseRepresentation(EXS_RLELossless, nullptr).bad() ||
        !file.getDataset()->canWriteXfer(EXS_RLELossless))
        return -1;
    return file.saveFile(target, EXS_RLELossless).good() ? 0 : -1;
}

namespace {

bool SyncFile(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

}  // namespace

PEER_ENTRY int peer_index_files(const char* storage, const char* const* files, int count, int durable)
{
    namespace fs = std::filesystem;
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    fs::create_directories(storage);
    OFCondition made;
    DcmQueryRetrieveIndexDatabaseHandle index(storage, 10000, 1024L * 1024 * 1024, made);
    if (made.bad())
        return -1;
    int indexed = 0;
    for (int i = 0; i < count; ++i) {
        const std::string copy = (fs::path(storage) / fs::path(files[i]).filename()).string();
        fs::copy_file(files[i], copy, fs::copy_options::overwrite_existing);
        DcmFileFormat file;
        if (file.loadFile(copy.c_str()).bad())
            return -1;
        OFString sopClass, sopInstance;
        file.getDataset()->findAndGetOFString(DCM_SOPClassUID, sopClass);
        file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, sopInstance);
        DcmQueryRetrieveDatabaseStatus status;
        if (durable && !SyncFile(copy))
            return -1;
        if (index.storeRequest(sopClass.c_str(), sopInstance.c_str(), copy.c_str(), &status).good())
            ++indexed;
        if (durable && !SyncFile((fs::path(storage) / "index.dat").string()))
            return -1;
    }
    return indexed;
}
