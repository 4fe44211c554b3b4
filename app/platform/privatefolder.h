#pragma once
#include <QString>

// The folders of dosedesk's local data hold employees' names and their noise
// exposures: every folder the program makes for its data goes through here,
// and is readable by its owner only.
namespace PrivateFolder {

// Makes the folder at path, and every missing folder above it, each with
// mode 0700 whatever the umask (on Windows: as the system makes folders).
// A folder that is there already is left as it is; when other users may
// reach into it, one line in the log says so (once a run per folder).
// True when path is a folder afterwards.
bool ensure(const QString &path);

} // namespace PrivateFolder
