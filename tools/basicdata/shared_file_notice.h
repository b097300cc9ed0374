// The notice that a project file lies on a network or FUSE file system,
// where it cannot safely be shared between computers: said once per file
// and user, then remembered.
#ifndef CORVANT_TOOLS_BASICDATA_SHARED_FILE_NOTICE_H
#define CORVANT_TOOLS_BASICDATA_SHARED_FILE_NOTICE_H

#include <string>

namespace CorvantSpace {
namespace tool {

// When the open database file `path` lies on the file system `fileSystem`
// ("NFS", "FUSE", ...; "" for a local disk, which says nothing), says on
// standard error that sharing a project between computers is safe on a
// database server, unless it was said for this file before. What was said
// is remembered in the user's cache folder ($XDG_CACHE_HOME, else
// $HOME/.cache, else %LOCALAPPDATA%: corvant/basicdata-shared-files); where
// there is none, it is said every time.
void noteSharedFileSystem(const std::string& path, const std::string& fileSystem);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_SHARED_FILE_NOTICE_H
