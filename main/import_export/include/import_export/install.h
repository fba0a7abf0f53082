// Start-up of the import and export library: the program's main calls this
// before the start-up sequence, so the shell's import and export services
// (CONVERT and the saving of new images) hold their real implementation by
// the time capture, the pages or the command line use them.
#pragma once

namespace qm::import_export {

void InstallImportExport();

}  // namespace qm::import_export
