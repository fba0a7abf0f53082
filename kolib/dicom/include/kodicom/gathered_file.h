// Writing a whole new file without first building its image in memory: small
// pieces are gathered in a staging block, long values are handed to the
// kernel where they lie (writev) and sent on to the disk in steps while the
// rest is written, and the file replaces its target only once every byte is
// on disk; the file it replaced is freed in the background.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kodicom/dataset_writer.h"

namespace ko::dicom {

// The output of the writing pass into a file descriptor. Referenced bytes
// must stay where they are until finish() returns.
class gathered_output final : public output_sink {
public:
    explicit gathered_output(int fd);
    gathered_output(const gathered_output&) = delete;
    gathered_output& operator=(const gathered_output&) = delete;

    // Space for `count` bytes to be filled at once, before the next call.
    uint8_t* room(size_t count) override;
    // Bytes copied into the staging block, or referenced when long.
    void put(const void* bytes, size_t count) override;
    // Let go of once the bytes are written, not before: until then the
    // kernel has yet to read them.
    void written_from(const mapped_source& source, const uint8_t* bytes, size_t count) override;
    // Writes whatever is pending; raises the system error of a failed write.
    void finish();
    uint64_t written() const noexcept { return m_written; }

private:
    void flush();
    void add(const uint8_t* bytes, size_t count);

    int m_fd;
    std::unique_ptr<uint8_t[]> m_stage;
    size_t m_staged = 0;                                  // bytes of m_stage in use
    std::vector<std::unique_ptr<uint8_t[]>> m_oversized;  // rooms larger than the stage
    std::vector<iovec> m_pieces;
    struct Release {
        const mapped_source* source;
        const uint8_t* bytes;
        size_t count;
    };
    std::vector<Release> m_releases;  // of bytes among m_pieces
    uint64_t m_written = 0;
    uint64_t m_writtenBack = 0;  // bytes whose write to the disk was started
};

// A new file that replaces `path` when committed: written to an unnamed file
// in the target's folder (a named temporary file where the file system has
// no unnamed ones; a link or anything but a regular file at the target is
// refused with ELOOP, EISDIR or EACCES), given the old
// file's permissions, flushed to disk once, given a temporary name and
// renamed over the target; an
// old file of some megabytes is held open across the rename and closed (its
// space freed) on the completion pool, a smaller one goes with the rename. The target is untouched until then; an uncommitted
// temporary file is removed. Where no file stood, the new one is named at
// the target and then flushed, which makes its name durable with it.
// Failures raise the system error of the failing call.
class replacement_file {
public:
    explicit replacement_file(const std::string& path);
    // The file written already, unnamed, into `fd` (see unnamed_file) is the
    // new one; its folder must be on the target's file system, or the commit
    // fails. The descriptor is the object's from here on.
    replacement_file(const std::string& path, int fd);
    replacement_file(const replacement_file&) = delete;
    replacement_file& operator=(const replacement_file&) = delete;
    ~replacement_file();

    int fd() const noexcept { return m_fd; }
    void commit();
    // As commit, but a new file (none stood at the target) is named without
    // its flush: the caller flushes it later, with the other files of its
    // run. A file that replaces another is flushed before its rename still.
    void commit_leaving_flush();

private:
    // Whether the target exists and its permissions; refuses a link.
    void ResolveTarget();
    std::string NextTemporaryName() const;
    // For a target that did not exist: the unnamed file linked at it and
    // flushed (unless `flush` is false). False, with nothing done, when the
    // target has come about since.
    bool LinkedAtTarget(bool flush);
    void Commit(bool flushNew);

    std::string m_target;
    std::string m_temporary;  // empty while the new file has no name
    int m_fd = -1;
    bool m_exists = false;
    bool m_large = false;  // the replaced file's space is freed in the background
    unsigned m_mode = 0;
};

// An unnamed file in the folder, to be written ahead and named at its
// target later (replacement_file's second constructor): nothing of it is to
// be seen, and nothing of it is left when it is dropped or the program ends.
// Raises the system error where the file system has no unnamed files.
class unnamed_file {
public:
    explicit unnamed_file(const std::string& folder);
    unnamed_file(const unnamed_file&) = delete;
    unnamed_file& operator=(const unnamed_file&) = delete;
    ~unnamed_file();

    int fd() const noexcept { return m_fd; }
    // The descriptor is the caller's from here on.
    int release() noexcept;

private:
    int m_fd = -1;
};

}  // namespace ko::dicom
