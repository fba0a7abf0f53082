// A private CUPS scheduler for the printing tests: its own cupsd on
// 127.0.0.1 at a run-time port with every folder in a temporary one, and raw
// queues whose backend copies each job (the PDF the program printed) to a
// file. The program under test reaches it through CUPS_SERVER, which the
// helper sets for its lifetime and restores afterwards; the daemon is stopped
// by its own process id.
#pragma once

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "testsupport/isolated_folders.h"
#include "testsupport/peer_process.h"

namespace qm::test {

class CupsQueue {
public:
    // libcups reads CUPS_SERVER once per thread and keeps its connection;
    // after the variable changed, this makes the thread's next call (Qt's
    // printer support, on this thread) read it again. Nothing when libcups
    // is not loaded.
    static void ForgetServer()
    {
        using SetServer = void (*)(const char*);
        void* library = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return;
        if (auto set = reinterpret_cast<SetServer>(::dlsym(library, "cupsSetServer")))
            set(nullptr);
        ::dlclose(library);
    }

    // True when cupsd and lpadmin are installed.
    static bool Available() { return HavePeer("/usr/sbin/cupsd") && HavePeer("lpadmin"); }

    CupsQueue() : m_folder("qm-cups"), m_environment({"CUPS_SERVER"})
    {
        const std::filesystem::path root = m_folder.path();
        for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend",
                                "bin/filter", "jobs"})
            std::filesystem::create_directories(root / sub);
        // The scheduler runs its backends as lp: they must not be writable by
        // others, and the job folder must be writable by them.
        ::chmod(root.c_str(), 0755);
        ::chmod((root / "jobs").c_str(), 0777);
        ::chmod((root / "spool").c_str(), 0777);
        ::chmod((root / "spool/tmp").c_str(), 01777);
        std::error_code ignored;
        std::filesystem::create_symlink("/usr/lib/cups/daemon", root / "bin/daemon", ignored);
        std::filesystem::create_symlink("/usr/lib/cups/notifier", root / "bin/notifier", ignored);
        const std::filesystem::path backend = root / "bin/backend/copy";
        {
            std::ofstream out(backend);
            out << "#!/bin/sh\n"
                   "if [ $# -eq 0 ]; then echo 'direct copy \"Unknown\" \"Copy to a file\"'; exit 0; fi\n"
                   "path=\"${DEVICE_URI#copy:}\"\n"
                   "if [ -n \"$6\" ]; then cat \"$6\" > \"$path.part\"; else cat > \"$path.part\"; fi\n"
                   "mv \"$path.part\" \"$path\"\n";
        }
        ::chmod(backend.c_str(), 0755);
        m_port = FreeLoopbackPort();
        {
            std::ofstream conf(root / "conf/cupsd.conf");
            conf << "Listen 127.0.0.1:" << m_port << "\nLogLevel warn\nWebInterface No\n"
                 << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                 << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        }
        {
            std::ofstream files(root / "conf/cups-files.conf");
            files << "ServerRoot " << (root / "conf").string() << "\nServerBin " << (root / "bin").string()
                  << "\nDataDir /usr/share/cups\nRequestRoot " << (root / "spool").string() << "\nTempDir "
                  << (root / "spool/tmp").string() << "\nCacheDir " << (root / "cache").string() << "\nStateDir "
                  << (root / "state").string() << "\nAccessLog " << (root / "log/access_log").string()
                  << "\nErrorLog " << (root / "log/error_log").string() << "\nPageLog "
                  << (root / "log/page_log").string() << "\nUser lp\nGroup lp\nSandboxing relaxed\n";
        }
        m_daemon = std::make_unique<PeerProcess>(std::vector<std::string>{
            "/usr/sbin/cupsd", "-f", "-c", (root / "conf/cupsd.conf").string(), "-s",
            (root / "conf/cups-files.conf").string()});
        m_started = m_daemon->WaitForPort(m_port);
        if (m_started)
            ::setenv("CUPS_SERVER", Server().c_str(), 1);
        ForgetServer();
    }
    ~CupsQueue()
    {
        m_daemon.reset();
        ForgetServer();
    }
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    bool Started() const { return m_started; }
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Where the jobs of a queue arrive.
    std::filesystem::path JobFile(const std::string& queue) const { return m_folder.path() / "jobs" / (queue + ".pdf"); }

    bool AddQueue(const std::string& queue)
    {
        return RunCommand({"lpadmin", "-h", Server(), "-p", queue, "-E", "-v", "copy:" + JobFile(queue).string(),
                           "-m", "raw"})
                   .exitCode == 0;
    }
    bool SetDefault(const std::string& queue)
    {
        return RunCommand({"lpadmin", "-h", Server(), "-d", queue}).exitCode == 0;
    }
    // Waits (at most `limit`) for a job of the queue to arrive; its bytes, empty when none came.
    std::string WaitForJob(const std::string& queue, std::chrono::seconds limit = std::chrono::seconds(20)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(JobFile(queue))) {
                std::ifstream in(JobFile(queue), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }
    std::string ErrorLog() const
    {
        std::ifstream in(m_folder.path() / "log/error_log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    TempFolder m_folder;
    SavedEnvironment m_environment;
    int m_port = 0;
    std::unique_ptr<PeerProcess> m_daemon;
    bool m_started = false;
};

}  // namespace qm::test
