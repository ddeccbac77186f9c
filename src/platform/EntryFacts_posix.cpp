/*
 * Reads a fresh statx record of an entry or folder, and tells whether a folder's file system is
 * left out of an index. Both examine functions pass statx results through FillFacts, which derives
 * the attributes with AttributesOfStatx, as TDirEntry does, and adds the device. The left-out test
 * opens an O_PATH descriptor, closed by TPathFd. It checks the folder's SYSTEM bit, then the
 * statfs type, then for FUSE the mount's type in mountinfo.
 */
#include "EntryFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "FileAttributes.h"
#include "FileAttributes_posix.h"

namespace zelk {
namespace {

// The same fields TDirEntry::EnsureStat requests, so both derive the same bits.
constexpr unsigned StatxFields =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_BTIME;

TFileTime FileTimeOfStatx(const struct statx_timestamp& T) { return FileTimeOfUnix(T.tv_sec, T.tv_nsec); }

// The record of Name from Info, as TDirEntry::EnsureStat derives it.
void FillFacts(const std::string& Name, const struct statx& Info, uint32_t FolderBits, TEntryFacts& Facts) {
  Facts.Data.Name = Name;
  Facts.Data.Attributes = AttributesOfStatx(Name, Info, FolderBits);
  Facts.Data.Size = static_cast<int64_t>(Info.stx_size);
  Facts.Data.LastWriteTime = FileTimeOfStatx(Info.stx_mtime);
  Facts.Data.LastAccessTime = FileTimeOfStatx(Info.stx_atime);
  Facts.Data.CreationTime = (Info.stx_mask & STATX_BTIME) ? FileTimeOfStatx(Info.stx_btime) : Facts.Data.LastWriteTime;
  // Built with makedev, so it compares with st_dev values.
  Facts.Device = makedev(Info.stx_dev_major, Info.stx_dev_minor);
}

// File system magic numbers (statfs f_type) of network file systems and of
// automount points; kernel headers lack some of them.
bool IsNetworkOrAutomount(unsigned long Type) {
  switch (Type) {
    case 0x6969:      // nfs
    case 0x517B:      // smb
    case 0xFF534D42:  // cifs
    case 0xFE534D42:  // smb2
    case 0x5346414F:  // afs
    case 0x6B414653:  // kafs
    case 0x00C36400:  // ceph
    case 0x01021997:  // 9p
    case 0x73757245:  // coda
    case 0x564C:      // ncp
    case 0x0187:      // autofs
      return true;
    default: return false;
  }
}

constexpr unsigned long FuseMagic = 0x65735546;

// The type of the FUSE mount with device Device from /proc/self/mountinfo
// ("fuse.sshfs"), empty when it is not found.
std::string FuseMountType(dev_t Device) {
  std::ifstream MountInfo("/proc/self/mountinfo");
  // The third mountinfo field has the form major:minor; for example, device 0:52 is sought as
  // "0:52".
  const std::string Wanted = std::to_string(major(Device)) + ":" + std::to_string(minor(Device));
  std::string Line;
  while (std::getline(MountInfo, Line)) {
    std::istringstream Fields(Line);
    std::string Id, ParentId, MajorMinor;
    Fields >> Id >> ParentId >> MajorMinor;
    if (MajorMinor != Wanted) continue;
    // Optional fields end at " - ", then the file system's type.
    const auto Separator = Line.find(" - ");
    // A matching line without the separator ends the search empty.
    if (Separator == std::string::npos) return {};
    std::istringstream Rest(Line.substr(Separator + 3));
    std::string Type;
    Rest >> Type;
    return Type;
  }
  return {};
}

bool IsRemoteFuse(const std::string& Type) {
  // Exact match only: "fuse.sshfs" counts, plain "fuse" does not.
  for (const char* Remote :
       {"fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.curlftpfs", "fuse.gvfsd-fuse", "fuse.lxcfs", "fuse.gcsfuse"})
    if (Type == Remote) return true;
  return false;
}

bool IsLeftOutFd(int Fd) {
  // The SYSTEM bit settles it before any fstatfs.
  if (FolderAttributesOfFd(Fd) & FILE_ATTRIBUTE_SYSTEM) return true;
  struct statfs Facts {};
  // A file system that cannot be asked is kept.
  if (fstatfs(Fd, &Facts) != 0) return false;
  const auto Type = static_cast<unsigned long>(Facts.f_type);
  if (IsNetworkOrAutomount(Type)) return true;
  if (Type != FuseMagic) return false;
  struct stat Info {};
  // A failed fstat or an unknown mount type keeps the FUSE mount.
  return fstat(Fd, &Info) == 0 && IsRemoteFuse(FuseMountType(Info.st_dev));
}

// Closes a descriptor opened only to ask about its file system.
struct TPathFd {
  int Fd;
  ~TPathFd() {
    if (Fd >= 0) close(Fd);
  }
};

}  // namespace

int ExamineEntryAt(const TFolderHandle& Folder, uint32_t FolderBits, const TDirEntry& Entry, TEntryFacts& Facts) {
  struct statx Info {};
  const int Rc = Folder.IsOpen() ? statx(Folder.Fd(), Entry.Name().c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                         StatxFields, &Info)
                                 : -1;
  if (Rc == 0) {
    FillFacts(Entry.Name(), Info, FolderBits, Facts);
    return 0;
  }
  const int Error = Folder.IsOpen() ? errno : EBADF;
  // On failure Device and times are zero. The bits are the listing's, as in TDirEntry::FreeBits.
  Facts = TEntryFacts{};
  Facts.Data.Name = Entry.Name();
  Facts.Data.Attributes = FolderBits | AttributesOfDType(Entry.DType()) | AttributesOfName(Entry.Name());
  return Error;
}

int ExamineFolder(const std::string& Path, TEntryFacts& Facts) {
  struct statx Info {};
  // Without AT_SYMLINK_NOFOLLOW a link as Path is followed, and a relative Path is resolved from
  // the working directory.
  if (statx(AT_FDCWD, Path.c_str(), AT_NO_AUTOMOUNT, StatxFields, &Info) != 0) return errno;
  if (!S_ISDIR(Info.stx_mode)) return ENOTDIR;
  // The record's Name is the whole Path.
  FillFacts(Path, Info, FolderAttributesOfPath(Path), Facts);
  return 0;
}

bool IsLeftOutFileSystemAt(const TFolderHandle& Parent, const std::string& Name) {
  if (!Parent.IsOpen()) return false;
  // O_PATH is enough for fstatfs and fstat. O_NOFOLLOW makes a link subfolder fail to open, which
  // answers false.
  const TPathFd Folder{openat(Parent.Fd(), Name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  return Folder.Fd >= 0 && IsLeftOutFd(Folder.Fd);
}

bool IsLeftOutFileSystem(const std::string& Path) {
  const TPathFd Folder{open(Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  return Folder.Fd >= 0 && IsLeftOutFd(Folder.Fd);
}

}  // namespace zelk
