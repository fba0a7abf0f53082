// A read-only view of a whole file that values read from it may refer to
// instead of copying. The file descriptor is closed as soon as the view
// exists, so datasets kept in memory hold no open files; the view outlives a
// rename or deletion of the file.
//
// A view of a file that another program truncates faults (SIGBUS) when its
// lost pages are touched. Every view is registered with a process-wide guard
// that answers such a fault by putting zero pages in place of the lost part
// and marking the view damaged, so the process never dies of it; writers
// check the mark and refuse to pass zeros off as the file's data.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace ko::dicom {

class mapped_source {
public:
    // Maps the whole file read-only, raising the errors of opening and
    // mapping a file as Vu::OpenMappedFile raises them (an empty file cannot
    // be mapped, one of 4 GiB or more is too large).
    static std::shared_ptr<const mapped_source> open(std::u16string_view path);

    mapped_source(const mapped_source&) = delete;
    mapped_source& operator=(const mapped_source&) = delete;
    ~mapped_source();

    const uint8_t* data() const noexcept { return m_data; }
    size_t size() const noexcept { return m_size; }
    // True once part of the view was lost (the file was truncated) and read
    // as zeros.
    bool damaged() const noexcept;
    // False when the guard had no room for this view: values must then be
    // copied out of it while it is read, and the view dropped soon after.
    bool guarded() const noexcept { return m_slot >= 0; }
    // Whether the other view is of the same file (one inode of one device):
    // shared views of a file show the very same bytes at each offset.
    bool same_file(const mapped_source& other) const noexcept
    {
        return m_device == other.m_device && m_inode == other.m_inode;
    }
    // Whether the file now at the path is the one the view shows, neither
    // replaced nor written since it was mapped: the same inode of the same
    // device, of the same size and modification time (a file replaced by a
    // rename is another inode; one rewritten in place has another time),
    // and no part of the view lost.
    bool shows_file_at(const char* path) const noexcept;

    // Lets go of the process's hold on the pages under the bytes (whole
    // pages, within the view): they stay in the file's cache and a later
    // read maps them again, unchanged. A dataset kept in memory refers to
    // its file's pixels; without this every page of them that was ever read
    // (parsed past, written out, compared) would stay resident for as long
    // as the dataset lives, a whole series' worth for a list of images.
    void release(const uint8_t* bytes, size_t count) const noexcept;
    void release() const noexcept { release(m_data, m_size); }

private:
    mapped_source(const uint8_t* data, size_t size, int slot, uint64_t device, uint64_t inode,
                  int64_t modifiedNs) noexcept
        : m_data(data), m_size(size), m_slot(slot), m_device(device), m_inode(inode), m_modifiedNs(modifiedNs)
    {
    }

    const uint8_t* m_data;
    size_t m_size;
    int m_slot;
    uint64_t m_device;
    uint64_t m_inode;
    int64_t m_modifiedNs;
};

using source_ref = std::shared_ptr<const mapped_source>;

namespace detail {
// The number of views the guard can watch at once; more are read into memory.
constexpr int kGuardedViews = 4096;
}  // namespace detail

}  // namespace ko::dicom
