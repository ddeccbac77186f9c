#include "ZelkFileDetails.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/FileAttributes_posix.h"

namespace {

// The folder that holds path and the entry's own name: "/a/b" is "/a" and
// "b", "/b" is "/" and "b", a bare "b" lies in ".".
void SplitPath(const char* Path, std::string& Folder, std::string_view& Name) {
  const std::string_view Whole(Path);
  const size_t Slash = Whole.rfind('/');
  if (Slash == std::string_view::npos) {
    Folder = ".";
    Name = Whole;
    return;
  }
  Folder.assign(Whole.substr(0, Slash == 0 ? 1 : Slash));
  Name = Whole.substr(Slash + 1);
}

// Follows a link to what it points to; the size is the target's.
void DescribeLinkTarget(const char* Path, TZelkFileDetails& Details) {
  struct stat Target {};
  if (stat(Path, &Target) != 0) {
    Details.Link = lkMissing;
    Details.Size = 0;
  } else if (S_ISDIR(Target.st_mode)) {
    Details.Link = lkFolder;
    Details.Size = 0;
  } else {
    Details.Link = lkFile;
    Details.Size = Target.st_size;
  }
}

}  // namespace

TZelkFileDetails ReadZelkFileDetails(const QByteArray& NativePath) { return TZelkDetailsReader().Read(NativePath); }

TZelkFileDetails TZelkDetailsReader::Read(const QByteArray& NativePath) {
  TZelkFileDetails Details;
  const char* Path = NativePath.constData();
  struct statx Sx {};
  if (statx(AT_FDCWD, Path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &Sx) != 0)
    return Details;
  Details.Exists = true;
  // The bits the search gives the same entry: its name, its statx and the
  // file system of the folder that holds it.
  std::string Folder;
  std::string_view Name;
  SplitPath(Path, Folder, Name);
  if (!FHasFolder || Folder != FFolder) {
    FFolderBits = zelk::FolderAttributesOfPath(Folder);
    FFolder = std::move(Folder);
    FHasFolder = true;
  }
  Details.Attributes = zelk::AttributesOfStatx(Name, Sx, FFolderBits);
  Details.Size = static_cast<int64_t>(Sx.stx_size);
  Details.Modified = Sx.stx_mtime.tv_sec;
  Details.Accessed = Sx.stx_atime.tv_sec;
  Details.Created = (Sx.stx_mask & STATX_BTIME) ? Sx.stx_btime.tv_sec : Sx.stx_mtime.tv_sec;
  if (S_ISLNK(Sx.stx_mode)) DescribeLinkTarget(Path, Details);
  return Details;
}

bool ZelkPathReachable(const QByteArray& NativePath) {
  struct stat St {};
  return stat(NativePath.constData(), &St) == 0;
}

QByteArray ReadZelkLinkTarget(const QByteArray& NativePath) {
  QByteArray Target(256, Qt::Uninitialized);
  for (;;) {
    const ssize_t Length = readlink(NativePath.constData(), Target.data(), size_t(Target.size()));
    if (Length < 0) return {};
    if (Length < Target.size()) {
      Target.truncate(Length);
      return Target;
    }
    if (Target.size() >= 65536) return {};
    Target.resize(Target.size() * 4);
  }
}
