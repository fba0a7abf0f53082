// What the store of an image works with besides the image database it
// stores into: the patients database that learns the image's patient, the
// forwarding queue that takes the image for the servers, and the settings it
// reads (automatic storing, the compression, the engines that are on).
//
// The program builds one at start-up over its own databases and
// configuration and hands it to the parts that store images, as a server
// hands its context to its handlers; a test builds its own over databases
// in a folder of its own. The context refers to the three objects and owns
// none of them: they outlive every store made with it.
#pragma once

#include <atomic>

class CKRMDatabasePatients;
class CKRMDatabaseToStore;
class CProgramConfiguration;

struct ImageStoreContext {
    CKRMDatabasePatients& patients;
    CKRMDatabaseToStore& forwardingQueue;
    const CProgramConfiguration& settings;
};

// The context the program handed at start-up (InstallImageStoreContext),
// for the callers that reach the store from free functions; with nothing
// installed (a test that links a library alone) the program's own patients
// database, to-store queue and configuration.
const ImageStoreContext& InstalledImageStoreContext();
// Called once by the program before start-up; the context outlives the program's run.
void InstallImageStoreContext(const ImageStoreContext& context);

// A library's own hold on the context its install function was handed, so
// its code passes that one down rather than asking for a global. Before the
// install (a test that links the library alone) it holds the installed one.
class ImageStoreContextHolder {
public:
    void Hold(const ImageStoreContext& context) { m_held.store(&context); }
    const ImageStoreContext& Held() const
    {
        const ImageStoreContext* held = m_held.load();
        return held != nullptr ? *held : InstalledImageStoreContext();
    }

private:
    std::atomic<const ImageStoreContext*> m_held{nullptr};
};
