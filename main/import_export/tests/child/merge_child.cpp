// A study merge as a program of its own, for the tests that kill it with
// SIGKILL while it writes the merged images back: it mounts the scratch
// database given, loads the images of the two studies given (in that
// order), merges them into the oldest study and says "writing <n>" before
// the n-th image is written, then "done <written>". Warning boxes are
// printed instead of shown. With QM_MERGE_STOP_STEP set to a step of the
// image store (image_store.h) it prints "stopped" when that step comes for
// the QM_MERGE_STOP_IMAGE-th time (1 when unset) and waits to be killed.
//
//   merge_child DATABASE_FOLDER STUDY_UID STUDY_UID
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/image_file_paths.h"
#include "import_export/image_merging.h"
#include "platform/ui/message_box.h"

namespace {

std::string g_stopStep;
int g_stopAt = 1;

void StopAtStep(const char* step, const char*)
{
    static int seen = 0;
    if (g_stopStep != step || ++seen != g_stopAt)
        return;
    std::printf("stopped\n");
    std::fflush(stdout);
    for (;;)
        pause();
}

int32_t Announce(double position)
{
    static int written = 0;
    if (position < 1.0)
        std::printf("writing %d\n", ++written);
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest& request) {
        std::printf("box %s: %s\n", request.caption.c_str(), request.text.c_str());
        std::fflush(stdout);
        return IDOK;
    });
    if (const char* step = std::getenv("QM_MERGE_STOP_STEP")) {
        g_stopStep = step;
        if (const char* at = std::getenv("QM_MERGE_STOP_IMAGE"))
            g_stopAt = std::atoi(at);
        SetImageStoreStepHook(StopAtStep);
    }
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    if (!theImageDatabase.Mount(argv[1]))
        return 3;
    CKoDicomImageWrapperList images;
    for (int i = 2; i <= 3; ++i)
        if (theImageDatabase.RetrieveStudy(argv[i], "", "", &images, FALSE) < 0)
            return 4;
    ResolveImageFilePaths(images);
    std::printf("loaded %d\n", static_cast<int>(images.GetCount()));
    std::fflush(stdout);
    const INT_PTR written = qm::import_export::MergeIntoOldestStudy(images, Announce);
    std::printf("done %d\n", static_cast<int>(written));
    std::fflush(stdout);
    return 0;
}
