// Helpers of the database tests: a scratch folder where fsync is cheap, the
// Python reader and writer of database files, and the child process.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace qm::test {

// Under /dev/shm when there is one: the locks behave as on a disk, and the
// thousands of flushes of the sharing tests cost nothing.
inline std::string ScratchPrefix()
{
    std::error_code ignored;
    return std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm/qm-db" : "qm-db";
}

class DatabaseFolder {
public:
    DatabaseFolder()
    {
        std::string pattern = ScratchPrefix();
        if (pattern[0] != '/')
            pattern = (std::filesystem::temp_directory_path() / pattern).string();
        pattern += "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder");
        m_path = pattern;
    }
    ~DatabaseFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline bool HavePython() { return std::system("python3 -c 'import struct' >/dev/null 2>&1") == 0; }

inline std::string KrmdbScript() { return std::string(QM_TEST_DATA_DIR) + "/krmdb.py"; }

// Runs a shell command; its standard output, and its exit status in *status.
inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// Runs the Python tool; its standard output, and its exit status in *status.
inline std::string RunKrmdb(const std::string& arguments, int* status = nullptr)
{
    const std::string command = "python3 " + KrmdbScript() + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The child program with its standard input and output on pipes.
class Child {
public:
    explicit Child(const std::vector<std::string>& arguments)
    {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            std::vector<char*> argv;
            std::string program = DATABASES_TEST_CHILD;
            argv.push_back(program.data());
            std::vector<std::string> copies = arguments;
            for (std::string& a : copies)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_in = toChild[1];
        m_out = fromChild[0];
    }
    ~Child()
    {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0)
            close(m_in);
        if (m_out >= 0)
            close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits until the child printed "ready" (false when it ended first).
    bool WaitReady()
    {
        std::string line;
        char c;
        while (read(m_out, &c, 1) == 1) {
            if (c == '\n') {
                if (line == "ready")
                    return true;
                line.clear();
            } else {
                line += c;
            }
        }
        return false;
    }
    // The next line the child printed, without its end (false when it ended
    // first).
    bool ReadLine(std::string& line)
    {
        line.clear();
        char c;
        while (read(m_out, &c, 1) == 1) {
            if (c == '\n')
                return true;
            line += c;
        }
        return false;
    }
    void Release()
    {
        const char newline = '\n';
        (void)!write(m_in, &newline, 1);
    }
    // The exit status, -1 when killed.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_done = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill()
    {
        kill(m_pid, SIGKILL);
        Wait();
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_done = false;
};

}  // namespace qm::test
