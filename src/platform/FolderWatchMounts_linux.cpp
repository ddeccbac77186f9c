// The file systems mounted under the roots, from /proc/self/mountinfo: the
// ones a watch leaves out (pseudo and network file systems, as the index
// does) and the others, which fanotify marks one by one.

#include <algorithm>
#include <fstream>
#include <sstream>

#include "FolderWatchSources_linux.h"

namespace zelk::folderwatch {
namespace {

// mountinfo writes space, tab, line feed and backslash in a path as \ooo.
std::string Unescaped(const std::string& Field) {
  std::string Path;
  for (size_t I = 0; I < Field.size(); ++I) {
    if (Field[I] == '\\' && I + 3 < Field.size() && Field[I + 1] >= '0' && Field[I + 1] <= '3') {
      Path += static_cast<char>((Field[I + 1] - '0') * 64 + (Field[I + 2] - '0') * 8 + (Field[I + 3] - '0'));
      I += 3;
    } else {
      Path += Field[I];
    }
  }
  return Path;
}

}  // namespace

bool IsLeftOutFileSystem(std::string_view Type) {
  static constexpr std::string_view LeftOut[] = {
      // pseudo file systems
      "autofs", "binfmt_misc", "bpf", "cgroup", "cgroup2", "configfs", "debugfs", "devpts", "devtmpfs", "efivarfs",
      "fusectl", "hugetlbfs", "mqueue", "nsfs", "proc", "pstore", "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",
      "tracefs",
      // network file systems
      "9p", "afs", "ceph", "cifs", "fuse.sshfs", "ncpfs", "nfs", "nfs4", "smb3", "smbfs"};
  for (std::string_view Name : LeftOut)
    if (Type == Name) return true;
  return false;
}

std::vector<TMountPoint> MountPointsWithin(const std::vector<std::string>& RealRoots) {
  std::vector<TMountPoint> Within;
  std::ifstream Table("/proc/self/mountinfo");
  std::string Line;
  while (std::getline(Table, Line)) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::istringstream Fields(Line);
    std::string Id, Parent, Device, MountRoot, MountPoint, Field;
    if (!(Fields >> Id >> Parent >> Device >> MountRoot >> MountPoint)) continue;
    while (Fields >> Field && Field != "-") {
    }
    std::string Type;
    if (!(Fields >> Type)) continue;
    MountPoint = Unescaped(MountPoint);
    bool Under = false;
    for (const std::string& Root : RealRoots) Under = Under || (MountPoint != Root && PathIsWithin(MountPoint, Root));
    if (!Under) continue;
    // A later line mounts over an earlier one at the same place.
    const auto Same = std::find_if(Within.begin(), Within.end(),
                                   [&](const TMountPoint& Mount) { return Mount.RealPath == MountPoint; });
    if (Same != Within.end())
      Same->LeftOut = IsLeftOutFileSystem(Type);
    else
      Within.push_back({MountPoint, IsLeftOutFileSystem(Type)});
  }
  return Within;
}

}  // namespace zelk::folderwatch
