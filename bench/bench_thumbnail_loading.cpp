// 200 JPEG (or TIFF) files of 4000 x 3000 made into 128-pixel thumbnails through the
// thumbnail strip's loaders (one worker thread per load, one load at a time,
// reading with libjpeg and reducing), against ImageMagick's
// `convert FILE -thumbnail 128x128 OUT` run once per file as a separate
// process, one after the other, on the same files. Prints the ratio (ours /
// ImageMagick, < 1 faster) and the peak memory of each side (ours: this
// process; ImageMagick: its largest process).
//
// The files are one picture made by ImageMagick and linked under 200 names,
// so both sides read the same bytes from the page cache. A count given as
// the first argument replaces 200; a second argument `tif` makes the files
// uncompressed 24-bit TIFF files instead (read with libtiff, averaged down
// as the strips arrive). Each side runs once: a run takes minutes.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_peak_memory.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"

extern char** environ;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The largest resident size of the processes run by RunProcess, in KiB.
long g_largestChildKb = 0;

bool RunProcess(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    g_largestChildKb = std::max(g_largestChildKb, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const bool tiff = argc > 2 && std::string(argv[2]) == "tif";
    const std::string extension = tiff ? ".tif" : ".jpg";
    const char* kind = tiff ? "TIFF" : "JPEG";
    char pattern[] = "/tmp/qm-bench-thumbs-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::filesystem::path folder(pattern);
    const std::string base = (folder / ("base" + extension)).string();
    std::printf("making a 4000 x 3000 %s with ImageMagick ...\n", kind);
    std::fflush(stdout);
    if (!RunProcess({"convert", "-size", "4000x3000", "gradient:navy-gold", "-attenuate", "0.4", "+noise", "Gaussian",
                     "-depth", "8", "-quality", "90", base})) {
        std::fprintf(stderr, "ImageMagick's convert is needed\n");
        return 1;
    }
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        files.push_back((folder / ("picture_" + std::to_string(i) + extension)).string());
        std::filesystem::create_hard_link(base, files.back());
    }
    std::printf("%d %s files of 4000 x 3000 (%.1f MiB each) into 128-pixel thumbnails\n", count, kind,
                static_cast<double>(std::filesystem::file_size(base)) / (1024.0 * 1024.0));

    // ImageMagick first, while this process is still small: a spawned child
    // starts out counting its parent's resident pages until it runs its
    // program, and the child's peak would otherwise include ours.
    g_largestChildKb = 0;
    const auto peerStart = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        if (!RunProcess({"convert", files[static_cast<size_t>(i)], "-thumbnail", "128x128",
                         (folder / ("thumb_" + std::to_string(i) + ".jpg")).string()}))
            return 1;
    const double peer = SecondsSince(peerStart);

    // Ours: every entry shown (a 20 x 10 grid), loaded by the strip's queue.
    qm::platform::ui::EnsureApplication();
    CWnd owner;
    owner.CreateEx(0, nullptr, "bench", WS_POPUP, CRect(0, 0, 1000, 500), nullptr, 0);
    owner.ShowWindow(SW_SHOW);
    COIPThumbnailCtrl strip(1, 20, 10, TRUE, 128);
    strip.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 500), &owner, 1);
    qm::test::RunUntil([] { return true; });
    const auto ourStart = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        strip.AppendFile(files[static_cast<size_t>(i)].c_str(), "", i, 0, FALSE, 0);
    const bool allLoaded = qm::test::RunUntil(
        [&] {
            for (int i = 0; i < count; ++i)
                if (!strip.GetEntry(i)->loaded || strip.GetEntry(i)->IsLoading())
                    return false;
            return true;
        },
        3600 * 1000);
    const double ours = SecondsSince(ourStart);
    int made = 0;
    for (int i = 0; i < count; ++i)
        made += strip.GetEntry(i)->GetImage() != nullptr ? 1 : 0;
    const double ourPeak = static_cast<double>(PeakKb()) / 1024.0;
    strip.DestroyWindow();
    owner.DestroyWindow();
    if (!allLoaded || made != count) {
        std::fprintf(stderr, "the strip made %d of %d thumbnails\n", made, count);
        return 1;
    }

    std::printf("  strip loaders (in process):          %8.2f s  (%.1f ms a file)\n", ours, 1000.0 * ours / count);
    std::printf("  ImageMagick convert (a process each): %8.2f s  (%.1f ms a file)\n", peer, 1000.0 * peer / count);
    std::printf("  ratio ours / ImageMagick: %.3f\n", ours / peer);
    std::printf("peak memory: ours %.1f MiB, ImageMagick's largest process %.1f MiB\n", ourPeak,
                static_cast<double>(g_largestChildKb) / 1024.0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
