// A file written whole under a temporary name beside its target and renamed
// over the target only when complete, so that a failed write leaves an
// existing target as it was and a reader never sees half a file.
#pragma once

#include <string>

namespace qm::import_export {

class TemporaryTarget {
public:
    // Makes a unique, empty file in the target's folder (mode as any new
    // file of the process); IsReady() says whether that worked.
    explicit TemporaryTarget(const char* target);
    // Removes the temporary file unless it was committed.
    ~TemporaryTarget();
    TemporaryTarget(const TemporaryTarget&) = delete;
    TemporaryTarget& operator=(const TemporaryTarget&) = delete;

    bool IsReady() const { return !m_path.empty(); }
    const char* Path() const { return m_path.c_str(); }
    // Flushes the written file and renames it over the target.
    bool Commit();

private:
    std::string m_target;
    std::string m_path;
};

}  // namespace qm::import_export
