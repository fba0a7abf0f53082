// What applying a changed configuration reaches in the layers above the
// store: the databases, the server lists and the DICOM communication log.
// Start-up installs the hooks; an empty hook is skipped, and a missing
// database set-up confirmation counts as Cancel.
#pragma once

#include <functional>

struct CConfigurationApplyHooks {
    std::function<void()> unmountAdditionalDatabases;
    // The image database, then patients, worklist, calibrations, to-store,
    // failed-store, users, groups, doctors and extra patient information.
    std::function<void()> reopenDatabases;
    // From the two paths the store names.
    std::function<void(const char* serversPath, const char* printersPath)> reloadServerLists;
    // Emptied lists reload at their next use.
    std::function<void()> clearStorageServers;
    std::function<void()> clearWorklistServers;
    // Opens the log (folder, file name, flushed after every line) or closes it.
    std::function<void(bool open, const char* folder, const char* fileName)> setDicomLog;
    // Reloads the tooth outlines from the teeth definition file.
    std::function<void(const char* path)> reloadTeethDefinitions;
    // The initial set-up dialog in its database mode; true for OK.
    std::function<bool()> confirmDatabaseSetup;
};

CConfigurationApplyHooks& GetConfigurationApplyHooks();
