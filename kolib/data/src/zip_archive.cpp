/*
 * Lists, reads, writes and extracts ZIP archives through minizip, while password-protected entries
 * are compressed and encrypted here with zlib and the cipher functions. Archive::Open lists the
 * entries of an existing archive and keeps either an unzip or a zip handle, depending on the mode.
 * A File holds its own copy of one entry and passes reads and writes back to ReadEntry and
 * WriteEntry. The inner functions raise on failure, and the HRESULT methods call them inside
 * Guarded. A handle has one current entry at a time, so an opened entry is closed on failure as
 * well.
 */
#include "zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "datetime_calendar.h"
#include "datetime_clock.h"
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "zip_category.h"
#include "zip_cipher.h"

namespace Vu::Zip {
namespace {

namespace fs = std::filesystem;

using ko::zip::throw_zip_error;

void Check(int result)
{
    if (result != 0)
        throw_zip_error(result);
}

// The view points into the KoString, so the text is copied before the string is released. A failed
// conversion raises with the HRESULT as its code.
std::string PathText(Ko::IPath* path)
{
    KoString* text = nullptr;
    const HRESULT result = path->ToString(&text);
    if (FAILED(result))
        throw std::system_error(static_cast<int>(result), std::system_category());
    std::string copy(StringView(text));
    ReleaseString(text);
    return copy;
}

// Chunks below 2 GiB: minizip counts one read or write in an unsigned int.
constexpr uint64_t kChunk = 1u << 30;

// A file written next to its target, renamed over it only once every entry
// of the extraction has succeeded; removed when the extraction fails.
struct PendingFile {
    fs::path temporary;
    fs::path target;
};

// One write may take fewer bytes than offered, so the loop moves on by what was taken. An
// interrupted call is repeated, and a result of zero becomes EIO, as the loop could otherwise spin
// without progress.
void WriteAll(int descriptor, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw std::system_error(written < 0 ? errno : EIO, std::generic_category());
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// Creates the file under a fresh name in the target's folder, never through
// a link, and writes the bytes.
PendingFile WritePending(const fs::path& target, const std::vector<uint8_t>& bytes)
{
    // For the target /out/a.txt the pattern is /out/.a.txt.XXXXXX. Staying in the same folder
    // keeps the later rename within one file system, where it replaces the target in a single
    // step.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category());
    // mkostemp has put the real name into pattern by now, so building this any earlier would
    // record the X placeholders.
    PendingFile pending{pattern, target};
    try {
        WriteAll(descriptor, bytes.data(), bytes.size());
        // mkostemp creates the file readable by its owner alone; the mode is widened here, through
        // the descriptor, before the file gets its final name.
        if (::fchmod(descriptor, 0644) != 0)
            throw std::system_error(errno, std::generic_category());
    } catch (...) {
        ::close(descriptor);
        ::unlink(pattern.c_str());
        throw;
    }
    // Closing can be the first call to report a failed write, so its result counts. errno is saved
    // first because unlink may overwrite it.
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        throw std::system_error(error, std::generic_category());
    }
    return pending;
}

// Whether the target lies inside the folder once links that exist are
// followed: its relative path neither is absolute nor starts with "..".
bool StaysInside(const fs::path& folder, const fs::path& target)
{
    // With the folder /out, the name ../etc/x resolves to /etc/x and gives the relative path
    // ../etc/x, which is refused. weakly_canonical also accepts targets that do not exist yet,
    // which is the usual case here.
    const fs::path relative = fs::weakly_canonical(target).lexically_relative(fs::weakly_canonical(folder));
    if (relative.empty() || relative.is_absolute())
        return false;
    const auto first = relative.begin();
    // A first part of "." means that the target is the folder itself, which cannot be written as a
    // file.
    return first != relative.end() && *first != ".." && *first != ".";
}

// A raw deflate stream (15-bit window, memory level 8) of the bytes at level 6.
std::vector<uint8_t> Deflate(const uint8_t* data, uint64_t length)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw_zip_error(Z_STREAM_ERROR);
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(1 << 16);
    uint64_t offered = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // zlib counts its input in 32 bits, so longer data goes in by pieces of at most 1 GiB, the
        // next one only when the last is consumed.
        if (stream.avail_in == 0 && offered < length) {
            const uint64_t take = std::min<uint64_t>(kChunk, length - offered);
            stream.next_in = const_cast<Bytef*>(data + offered);
            stream.avail_in = static_cast<uInt>(take);
            offered += take;
        }
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        // Z_FINISH may be passed only once the last piece has been offered, and then again on each
        // call until the stream ends. Empty data starts with Z_FINISH at once and still gives a
        // short valid stream.
        status = deflate(&stream, offered == length ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR only says that this call made no progress; the next one brings a fresh
        // output buffer, so it does not end the loop.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            deflateEnd(&stream);
            throw_zip_error(status);
        }
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
    }
    deflateEnd(&stream);
    return out;
}

// Exactly size bytes from a raw deflate stream; a stream that ends early,
// runs on or is damaged is a data error.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& compressed, uint64_t size)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw_zip_error(Z_STREAM_ERROR);
    std::vector<uint8_t> out(size);
    uint64_t inOffset = 0, outOffset = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && inOffset < compressed.size()) {
            const uint64_t take = std::min<uint64_t>(kChunk, compressed.size() - inOffset);
            stream.next_in = const_cast<Bytef*>(compressed.data() + inOffset);
            stream.avail_in = static_cast<uInt>(take);
            inOffset += take;
        }
        // Once the output is full, inflate may still have to read the end mark of the stream. It
        // gets one spare byte for that: if the byte is filled, the stream holds more than size
        // bytes. This also covers a size of zero, where the output is full from the start.
        uint8_t spare = 0;
        const bool full = outOffset == out.size();
        stream.next_out = full ? &spare : out.data() + outOffset;
        stream.avail_out = full ? 1u : static_cast<uInt>(std::min<uint64_t>(kChunk, out.size() - outOffset));
        const uInt before = stream.avail_out;
        status = inflate(&stream, Z_NO_FLUSH);
        if (full && stream.avail_out != before)
            status = Z_DATA_ERROR;  // more bytes than the directory gives
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            // Input that runs out before the end mark shows up as Z_BUF_ERROR, so it is reported
            // as damaged data, like a stream that asks for a preset dictionary.
            throw_zip_error(status == Z_BUF_ERROR || status == Z_NEED_DICT ? Z_DATA_ERROR : status);
        }
        if (!full)
            outOffset += before - stream.avail_out;
    }
    inflateEnd(&stream);
    // The stream can also end properly but too early, for example after 90 of 100 promised bytes.
    if (outOffset != out.size())
        throw_zip_error(Z_DATA_ERROR);
    return out;
}

// Feeds the running value back in for each piece, so 2.5 GiB take three calls and give the same
// result as one pass. No bytes give 0.
uint32_t Crc32Of(const uint8_t* data, uint64_t length)
{
    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t done = 0; done < length; done += kChunk)
        crc = crc32(crc, data + done, static_cast<uInt>(std::min<uint64_t>(kChunk, length - done)));
    return static_cast<uint32_t>(crc);
}

}  // namespace

// Unpacks the bit fields: seven for the year since 1980, four for the month, five each for day and
// hour, six for the minute and five for half the second. 0x586F6DAF gives year 44, month 3, day
// 15, hour 13, minute 45 and half-second count 15, thus 2024-03-15 13:45:30. Fields that make no
// valid date return the invalid value without the kind bit.
Ko::DateTime DateTimeFromDos(uint32_t dos) noexcept
{
    const int year = static_cast<int>((dos >> 25) & 0x7F) + 1980;
    const int month = static_cast<int>((dos >> 21) & 0x0F);
    const int day = static_cast<int>((dos >> 16) & 0x1F);
    const int hour = static_cast<int>((dos >> 11) & 0x1F);
    const int minute = static_cast<int>((dos >> 5) & 0x3F);
    const int second = static_cast<int>(dos & 0x1F) * 2;
    const Ko::DateTime value = ComposeDateTime(year, month, day, hour, minute, second, 0);
    if (!value.IsValid())
        return value;
    return Ko::DateTime{value.Ticks() | Ko::DateTime::UtcKind};
}

// The inverse of DateTimeFromDos, but odd seconds are lost: 59 is stored as 29 and reads back as
// 58. The year has seven bits, which limits it to 1980 through 2107; other years, and values that
// cannot be split, give the fallback 0x00210000.
uint32_t DosFromDateTime(Ko::DateTime value) noexcept
{
    CalendarFields fields;
    if (!SplitDateTime(value, fields) || fields.year < 1980 || fields.year > 2107)
        return (1u << 21) | (1u << 16);  // 1980-01-01, the format's first day
    return static_cast<uint32_t>(fields.year - 1980) << 25 | static_cast<uint32_t>(fields.month) << 21 |
           static_cast<uint32_t>(fields.day) << 16 | static_cast<uint32_t>(fields.hour) << 11 |
           static_cast<uint32_t>(fields.minute) << 5 | static_cast<uint32_t>(fields.second / 2);
}

// Read mode lists the entries and keeps the unzip handle. Append mode lists them, closes that
// handle and opens the file again for adding, while create mode starts with an empty list. The
// list is filled only here, so entries written later do not change what GetCount and GetAt see.
Archive* Archive::Open(const std::string& path, Mode mode)
{
    std::vector<Entry> entries;
    if (mode != Mode::Create) {
        unzFile unzip = unzOpen64(path.c_str());
        if (!unzip)
            throw_zip_error(ko::zip::kBadZipFile);
        try {
            int step = unzGoToFirstFile(unzip);
            while (step == UNZ_OK) {
                Entry entry;
                // minizip ends the name with a zero only if it fits. A name of 260 bytes or more
                // fills the whole buffer, so strnlen must bound the search.
                char name[260] = {};
                Check(unzGetCurrentFileInfo64(unzip, &entry.info, name, sizeof name, nullptr, 0, nullptr, 0));
                entry.name.assign(name, strnlen(name, sizeof name));
                // The saved position lets ReadEntry jump straight to the entry instead of walking
                // the directory again.
                Check(unzGetFilePos64(unzip, &entry.position));
                entries.push_back(std::move(entry));
                step = unzGoToNextFile(unzip);
            }
            // Only the end-of-list code is a normal end of the walk; another code means that the
            // directory could not be read through.
            if (step != UNZ_END_OF_LIST_OF_FILE)
                throw_zip_error(step);
        } catch (...) {
            unzClose(unzip);
            throw;
        }
        if (mode == Mode::Append) {
            unzClose(unzip);
        } else {
            Archive* archive = new Archive(path, mode);
            if (!archive) {
                unzClose(unzip);
                return nullptr;
            }
            archive->m_unzip = unzip;
            archive->m_entries = std::move(entries);
            return archive;
        }
    }
    zipFile zip = zipOpen64(path.c_str(), mode == Mode::Create ? APPEND_STATUS_CREATE : APPEND_STATUS_ADDINZIP);
    if (!zip)
        throw_zip_error(ko::zip::kBadZipFile);
    Archive* archive = new Archive(path, mode);
    if (!archive) {
        zipClose(zip, nullptr);
        return nullptr;
    }
    archive->m_zip = zip;
    archive->m_entries = std::move(entries);
    return archive;
}

Archive::~Archive()
{
    CloseHandles(false);
}

// Closing the zip handle writes the central directory, so a written archive is complete only after
// this. The handles are set to null before the result is checked, so a failure does not lead to a
// second close, and calling again does nothing. The destructor passes false because it must not
// raise.
void Archive::CloseHandles(bool report)
{
    int result = 0;
    if (m_unzip) {
        unzClose(m_unzip);
        m_unzip = nullptr;
    }
    if (m_zip) {
        result = zipClose(m_zip, nullptr);
        m_zip = nullptr;
    }
    if (report)
        Check(result);
}

// The password is looked at when an entry is read or written, so it can change between entries. An
// empty one makes later writes unencrypted and makes reading an encrypted entry fail.
HRESULT Archive::SetPassword(KoString* password)
{
    return Guarded([&] {
        m_password.assign(StringView(password));
        return S_OK;
    });
}

HRESULT Archive::GetAt(UINT index, Ko::Zip::IFile** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (index >= m_entries.size())
        return SetError(E_BOUNDS);
    // The File gets a copy of the entry, so SetTime on it leaves the archive's list as it is.
    return Guarded([&] {
        *out = new File(this, m_entries[index]);
        return S_OK;
    });
}

// Nothing reaches the archive here: the entry is written when File::Write is called on the result.
// The mode is not checked before that either, so in read mode the failure comes from the write.
HRESULT Archive::CreateFile(KoString* name, Ko::Zip::IFile** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        Entry entry;
        const std::string_view text = StringView(name);
        // WriteEntry passes the name as a C string, which ends at the first zero byte. Cutting it
        // here keeps GetName in step with what is stored; without a zero the whole text is taken.
        entry.name.assign(text.substr(0, text.find('\0')));
        entry.info.external_fa = kNormalFileAttribute;
        entry.info.dosDate = DosFromDateTime(CurrentDateTime(true));
        *out = new File(this, std::move(entry));
        return S_OK;
    });
}

HRESULT Archive::Close()
{
    return Guarded([&] {
        CloseHandles(true);
        return S_OK;
    });
}

std::vector<uint8_t> Archive::ReadEntry(const Entry& entry)
{
    // A closed archive has a null handle and ends up here too, as does a File that outlives
    // Archive::Close.
    if (m_mode != Mode::Read || !m_unzip || (entry.info.external_fa & kDirectoryAttribute))
        throw_zip_error(ko::zip::kInvalidParameter);
    unz64_file_pos position = entry.position;
    Check(unzGoToFilePos64(m_unzip, &position));
    // The details are read again from the directory because File::SetTime and File::Write change
    // the copy in the entry. The sizes, and the DOS time that may supply the check byte, must be
    // the stored ones.
    unz_file_info64 info{};
    Check(unzGetCurrentFileInfo64(m_unzip, &info, nullptr, 0, nullptr, 0, nullptr, 0));
    const bool encrypted = (info.flag & 1) != 0;
    if (encrypted && m_password.empty())
        throw std::runtime_error("Needs password");
    if (encrypted)
        return ReadEncrypted(info);
    Check(unzOpenCurrentFile(m_unzip));
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(info.uncompressed_size);
        uint64_t done = 0;
        while (done < bytes.size()) {
            const unsigned wanted = static_cast<unsigned>(std::min<uint64_t>(kChunk, bytes.size() - done));
            const int read = unzReadCurrentFile(m_unzip, bytes.data() + done, wanted);
            if (read < 0)
                throw_zip_error(read);
            // An early end leaves done below the promised size, which the test after the loop
            // turns into a data error.
            if (read == 0)
                break;
            done += static_cast<uint64_t>(read);
        }
        // Fewer bytes than the directory promises, or more behind them, is a
        // damaged entry; so is a CRC that does not match, which closing reports.
        uint8_t extra = 0;
        if (done != bytes.size() || unzReadCurrentFile(m_unzip, &extra, 1) != 0)
            throw_zip_error(ko::zip::kDataError);
    } catch (...) {
        // The error already under way matters more than the result of closing, which is dropped
        // here; the entry must still be closed so that the handle can open another.
        unzCloseCurrentFile(m_unzip);
        throw;
    }
    Check(unzCloseCurrentFile(m_unzip));
    return bytes;
}

// Opens the entry in raw mode, which returns the stored bytes, still compressed and with the
// encryption header in front. minizip does not compare the CRC of a raw entry on closing, so the
// steps run here in order: decrypt, inflate, compare the CRC.
std::vector<uint8_t> Archive::ReadEncrypted(const unz_file_info64& info)
{
    int method = 0;
    int level = 0;
    Check(unzOpenCurrentFile2(m_unzip, &method, &level, 1));
    std::vector<uint8_t> raw;
    try {
        raw.resize(info.compressed_size);
        uint64_t done = 0;
        while (done < raw.size()) {
            const unsigned wanted = static_cast<unsigned>(std::min<uint64_t>(kChunk, raw.size() - done));
            const int read = unzReadCurrentFile(m_unzip, raw.data() + done, wanted);
            if (read < 0)
                throw_zip_error(read);
            if (read == 0)
                break;
            done += static_cast<uint64_t>(read);
        }
        if (done != raw.size())
            throw_zip_error(ko::zip::kDataError);
    } catch (...) {
        unzCloseCurrentFile(m_unzip);
        throw;
    }
    unzCloseCurrentFile(m_unzip);
    // With a data descriptor (flag bit 3) the check byte is the high byte of
    // the DOS time, else the high byte of the CRC.
    const uint8_t check = (info.flag & 8) ? static_cast<uint8_t>((info.dosDate >> 8) & 0xFF)
                                          : static_cast<uint8_t>(info.crc >> 24);
    // A CRC of 0xA1B2C3D4 gives the check byte 0xA1; with flag bit 3 set, a DOS time of 0x6DAF
    // gives 0x6D. One byte lets about one wrong password in 256 through, and such data is then
    // left to the size and CRC tests below.
    if (!ko::zip::DecryptEntry(m_password, check, raw))
        throw std::runtime_error("Wrong password");
    std::vector<uint8_t> bytes;
    // Deflated and stored entries are the two kinds handled. A stored entry must have exactly its
    // promised size after decryption; any other method is reported as a bad zip file.
    if (method == Z_DEFLATED)
        bytes = Inflate(raw, info.uncompressed_size);
    else if (method == 0 && raw.size() == info.uncompressed_size)
        bytes = std::move(raw);
    else
        throw_zip_error(method == 0 ? ko::zip::kDataError : ko::zip::kBadZipFile);
    if (Crc32Of(bytes.data(), bytes.size()) != info.crc)
        throw_zip_error(ko::zip::kCrcError);
    return bytes;
}

// Adds one complete entry: open, write in pieces, close. With a password the body is prepared
// first and written raw; without one, minizip compresses and computes the CRC itself.
void Archive::WriteEntry(const Entry& entry, const void* data, uint64_t length)
{
    if (m_mode == Mode::Read || !m_zip)
        throw_zip_error(ko::zip::kInvalidParameter);
    // Directories are stored without compression, and the attributes are reduced to one of two
    // values, directory or normal file.
    const bool directory = (entry.info.external_fa & kDirectoryAttribute) != 0;
    zip_fileinfo info{};
    info.dosDate = static_cast<uLong>(entry.info.dosDate);
    info.internal_fa = 0;
    info.external_fa = directory ? kDirectoryAttribute : kNormalFileAttribute;
    // Sizes that do not fit 32 bits need the Zip64 record in the local
    // header; deflate may grow incompressible data a little, hence the margin.
    const int zip64 = length >= 0xFFFFFFFFull - (length >> 8) - 65536 ? 1 : 0;
    const int method = directory ? 0 : Z_DEFLATED;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!m_password.empty()) {
        // Compressed and encrypted here, handed to minizip as a raw entry
        // with the encryption flag.
        const uint32_t crc = Crc32Of(bytes, length);
        std::vector<uint8_t> body = directory ? std::vector<uint8_t>(bytes, bytes + length) : Deflate(bytes, length);
        body = ko::zip::EncryptEntry(m_password, crc, body);
        // The 1 after the level selects raw mode and the 1 before zip64 sets the encryption flag.
        // Bit 3 is not requested, which suits EncryptEntry: its header ends with the high byte of
        // the CRC.
        Check(zipOpenNewFileInZip4_64(m_zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, 6, 1,
                                      -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1, zip64));
        try {
            for (uint64_t done = 0; done < body.size(); done += kChunk)
                Check(zipWriteInFileInZip(m_zip, body.data() + done,
                                          static_cast<unsigned>(std::min<uint64_t>(kChunk, body.size() - done))));
        } catch (...) {
            zipCloseFileInZipRaw64(m_zip, length, crc);
            throw;
        }
        // For a raw entry the uncompressed size and the CRC must come from the caller; minizip
        // sees only the encrypted bytes.
        Check(zipCloseFileInZipRaw64(m_zip, length, crc));
        return;
    }
    Check(zipOpenNewFileInZip4_64(m_zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, 6, 0,
                                  -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, zip64));
    try {
        for (uint64_t done = 0; done < length; done += kChunk)
            Check(zipWriteInFileInZip(m_zip, bytes + done, static_cast<unsigned>(std::min<uint64_t>(kChunk, length - done))));
    } catch (...) {
        zipCloseFileInZip(m_zip);
        throw;
    }
    Check(zipCloseFileInZip(m_zip));
}

// Works in two phases: each entry is first checked, read and written under a temporary name, then
// the files are renamed. A damaged entry or a wrong password therefore shows up before any target
// is replaced.
HRESULT Archive::ExtractAll(Ko::IPath* folderPath)
{
    if (!folderPath)
        return SetError(E_INVALIDARG);
    std::vector<fs::path> madeFolders;
    std::vector<PendingFile> pending;
    // Errors are ignored so that the first failure stays the one reported. fs::remove deletes a
    // folder only when it is empty, so a folder that others have put files into stays.
    const auto rollBack = [&] {
        std::error_code ignored;
        for (const PendingFile& file : pending)
            fs::remove(file.temporary, ignored);
        // Deepest first, so that a folder made inside another made here goes
        // before it.
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it)
            fs::remove(*it, ignored);
    };
    const HRESULT result = Guarded([&] {
        const fs::path folder = PathText(folderPath);
        if (!fs::is_directory(folder)) {
            if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
                throw std::system_error(errno, std::generic_category());
            madeFolders.push_back(folder);
        }
        for (const Entry& entry : m_entries) {
            const fs::path target = folder / fs::path(entry.name);
            // Joining an absolute name drops the folder altogether: /out with /etc/x gives /etc/x.
            // The name is therefore tested by itself as well as through the resolved target.
            if (fs::path(entry.name).is_absolute() || !StaysInside(folder, target))
                throw std::system_error(EACCES, std::generic_category(), "entry outside the folder: " + entry.name);
            const fs::path parent = target.parent_path();
            if (fs::weakly_canonical(parent) != fs::weakly_canonical(folder) && !fs::is_directory(parent)) {
                // One missing level per entry, as the archive's folders come.
                if (::mkdir(parent.c_str(), 0755) != 0)
                    throw std::system_error(errno, std::generic_category());
                madeFolders.push_back(parent);
            }
            // The parent folder must exist by now, since the temporary file is created in it. If
            // two entries have the same name, each gets its own temporary file and the later one
            // wins the rename.
            pending.push_back(WritePending(target, ReadEntry(entry)));
        }
        // Every entry is written: only now do the files take their names.
        for (const PendingFile& file : pending)
            if (::rename(file.temporary.c_str(), file.target.c_str()) != 0)
                throw std::system_error(errno, std::generic_category());
        pending.clear();
        return S_OK;
    });
    if (FAILED(result))
        rollBack();
    return result;
}

File::File(Archive* archive, Entry entry) noexcept : m_archive(archive), m_entry(std::move(entry)) {}

HRESULT File::GetName(KoString** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Ko_CreateString(m_entry.name.data(), static_cast<UINT>(m_entry.name.size()), out);
}

HRESULT File::GetTime(Ko::DateTime* out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    *out = DateTimeFromDos(static_cast<uint32_t>(m_entry.info.dosDate));
    return S_OK;
}

// Changes this object's copy only; the time reaches the archive with a following Write.
HRESULT File::SetTime(Ko::DateTime value)
{
    m_entry.info.dosDate = DosFromDateTime(value);
    return S_OK;
}

HRESULT File::Read(Ko::IBuffer** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        const std::vector<uint8_t> bytes = m_archive->ReadEntry(m_entry);
        Vu::Buffer* buffer = Vu::Buffer::CreateCopy(bytes.data(), bytes.size());
        if (!buffer)
            return E_OUTOFMEMORY;
        *out = buffer;
        return S_OK;
    });
}

// Each call adds a whole new entry, so a second Write does not append to the first but stores
// another entry of the same name.
HRESULT File::Write(const void* data, uint64_t length)
{
    if (!data && length > 0)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        // Empty content may come with a null pointer; this byte gives WriteEntry a valid address
        // to work with, and none of it is written.
        static const uint8_t none = 0;
        m_archive->WriteEntry(m_entry, data ? data : &none, length);
        // WriteEntry does not return the compressed size, so it is shown as 0 after a write.
        m_entry.info.compressed_size = 0;
        m_entry.info.uncompressed_size = length;
        return S_OK;
    });
}

}  // namespace Vu::Zip
