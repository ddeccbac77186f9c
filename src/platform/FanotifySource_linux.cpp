// Folder changes from fanotify: one filesystem mark per file system of the
// roots; each event names the folder it happened in by file system id and file
// handle. A batch keeps each folder's handle once and turns it into a path
// when it is taken (open_by_handle_at through a root's descriptor, then the
// descriptor's path in /proc/self/fd), so a busy folder costs one lookup per
// batch. Folders outside the roots, and folders deleted meanwhile, drop out
// there.

#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <set>

#include "FolderWatchSources_linux.h"

namespace zelk::folderwatch {
namespace {

constexpr uint64_t EventMask =
    FAN_CREATE | FAN_DELETE | FAN_MOVED_FROM | FAN_MOVED_TO | FAN_MODIFY | FAN_ATTRIB | FAN_ONDIR;

// A descriptor of a root or a mount under one, by which handles on its file
// system are opened (one per mount).
struct TMarkedMount {
  TUniqueFd Fd;
  fsid_t FileSystem{};
  int MountId = -1;
};

static_assert(sizeof(fsid_t) == sizeof(__kernel_fsid_t));

bool SameFileSystem(const fsid_t& A, const fsid_t& B) { return std::memcmp(&A, &B, sizeof A) == 0; }

std::string FdPath(int Fd) {
  char Buffer[4096 + 1];
  const std::string Link = "/proc/self/fd/" + std::to_string(Fd);
  const ssize_t Length = ::readlink(Link.c_str(), Buffer, sizeof Buffer - 1);
  if (Length <= 0 || Buffer[0] != '/') return {};
  return std::string(Buffer, static_cast<size_t>(Length));
}

std::string ParentOf(const std::string& Path) {
  const size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return {};
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

class TFanotifySource final : public TChangeSource {
public:
  TFanotifySource(const TWatchScope& Scope, TUniqueFd Fd, std::vector<TMarkedMount> Mounts)
      : FScope(Scope), FFd(std::move(Fd)), FMounts(std::move(Mounts)) {}

  TFolderChangeWatch::TKind Kind() const override { return TFolderChangeWatch::TKind::Fanotify; }
  int Fd() const override { return FFd.Get(); }
  bool HasPending() const override { return FOverflow || !FHandles.empty(); }

  void Drain() override {
    char Buffer[64 * 1024];
    for (;;) {
      const ssize_t Length = ::read(FFd.Get(), Buffer, sizeof Buffer);
      if (Length <= 0) return;  // EAGAIN: drained
      // Events follow each other at any byte: each is copied out before use.
      for (size_t At = 0; At + FAN_EVENT_METADATA_LEN <= static_cast<size_t>(Length);) {
        fanotify_event_metadata Event;
        std::memcpy(&Event, Buffer + At, sizeof Event);
        if (Event.event_len < FAN_EVENT_METADATA_LEN || At + Event.event_len > static_cast<size_t>(Length)) break;
        const char* Bytes = Buffer + At;
        At += Event.event_len;
        if (Event.vers != FANOTIFY_METADATA_VERSION) continue;
        if (Event.fd >= 0) ::close(Event.fd);  // not expected with handles; never leak one
        if ((Event.mask & FAN_Q_OVERFLOW) != 0) {
          FOverflow = true;
          continue;
        }
        AddEvent(Bytes + Event.metadata_len, Bytes + Event.event_len);
      }
    }
  }

  TFolderChanges TakeBatch() override {
    TFolderChanges Changes;
    if (FOverflow) {
      Changes.Overflow = true;
      Changes.Folders = FScope.GivenRoots();
    } else {
      std::set<std::string> Folders;
      for (const std::string& Key : FHandles) {
        std::string Folder = Resolve(Key);
        if (!Folder.empty() && FScope.Reports(Folder)) Folders.insert(std::move(Folder));
      }
      Changes.Folders.assign(Folders.begin(), Folders.end());
    }
    FHandles.clear();
    FOverflow = false;
    return Changes;
  }

private:
  // Key of a folder: a mark byte ('p': the event was about the folder itself,
  // so its parent's listing holds the change), the file system id, the
  // handle's type and bytes.
  void AddEvent(const char* Info, const char* End) {
    while (Info + sizeof(fanotify_event_info_header) <= End) {
      fanotify_event_info_header Header;
      std::memcpy(&Header, Info, sizeof Header);
      if (Header.len < sizeof Header || Info + Header.len > End) return;
      if (Header.info_type == FAN_EVENT_INFO_TYPE_DFID_NAME || Header.info_type == FAN_EVENT_INFO_TYPE_DFID) {
        const char* FsidAt = Info + offsetof(fanotify_event_info_fid, fsid);
        const char* HandleAt = Info + offsetof(fanotify_event_info_fid, handle);
        if (HandleAt + sizeof(file_handle) > Info + Header.len) return;
        file_handle Handle;
        std::memcpy(&Handle, HandleAt, sizeof Handle);
        const char* Bytes = HandleAt + sizeof(file_handle);
        if (Bytes + Handle.handle_bytes > Info + Header.len) return;
        const char* Name = Bytes + Handle.handle_bytes;
        const bool AboutFolderItself = Header.info_type == FAN_EVENT_INFO_TYPE_DFID_NAME &&
                                       Info + Header.len - Name >= 2 && Name[0] == '.' && Name[1] == '\0';
        std::string Key(1, AboutFolderItself ? 'p' : 'f');
        Key.append(FsidAt, sizeof(__kernel_fsid_t));
        Key.append(reinterpret_cast<const char*>(&Handle.handle_type), sizeof Handle.handle_type);
        Key.append(Bytes, Handle.handle_bytes);
        FHandles.insert(std::move(Key));
        return;
      }
      Info += Header.len;
    }
  }

  std::string Resolve(const std::string& Key) const {
    const size_t FsidSize = sizeof(__kernel_fsid_t);
    const size_t TypeSize = sizeof(int);
    fsid_t FileSystem;
    std::memcpy(&FileSystem, Key.data() + 1, FsidSize);
    int HandleType = 0;
    std::memcpy(&HandleType, Key.data() + 1 + FsidSize, TypeSize);
    const size_t HandleBytes = Key.size() - 1 - FsidSize - TypeSize;
    // file_handle ends in a flexible array: room for it in aligned storage.
    std::vector<std::max_align_t> Storage((sizeof(file_handle) + HandleBytes) / sizeof(std::max_align_t) + 1);
    auto* Handle = reinterpret_cast<file_handle*>(Storage.data());
    Handle->handle_bytes = static_cast<unsigned>(HandleBytes);
    Handle->handle_type = HandleType;
    std::memcpy(Handle->f_handle, Key.data() + 1 + FsidSize + TypeSize, HandleBytes);

    for (const TMarkedMount& Root : FMounts) {
      if (!SameFileSystem(Root.FileSystem, FileSystem)) continue;
      const TUniqueFd Folder(::open_by_handle_at(Root.Fd.Get(), Handle, O_PATH | O_CLOEXEC));
      if (!Folder.Valid()) continue;  // ESTALE: deleted meanwhile
      struct stat Status;
      if (::fstat(Folder.Get(), &Status) != 0 || Status.st_nlink == 0) return {};
      std::string Path = FScope.FromReal(FdPath(Folder.Get()));
      if (Path.empty()) continue;  // perhaps reachable through another root's mount
      return Key[0] == 'p' ? ParentOf(Path) : Path;
    }
    return {};
  }

  const TWatchScope& FScope;
  TUniqueFd FFd;
  std::vector<TMarkedMount> FMounts;
  std::set<std::string> FHandles;
  bool FOverflow = false;
};

// Opens the folder RealPath, marks its file system unless it is marked
// already, checks that handles open again through it (CAP_DAC_READ_SEARCH)
// and keeps it among Mounts unless a descriptor of its mount is there.
bool MarkFileSystemOf(int Fanotify, const std::string& RealPath, std::vector<TMarkedMount>& Mounts,
                      std::string& Problem) {
  // A plain descriptor, not O_PATH: open_by_handle_at refuses O_PATH ones.
  TMarkedMount Marked;
  Marked.Fd = TUniqueFd(::open(RealPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct statfs FileSystem;
  if (!Marked.Fd.Valid() || ::fstatfs(Marked.Fd.Get(), &FileSystem) != 0) {
    Problem = SystemError(("fanotify: open " + RealPath).c_str(), errno);
    return false;
  }
  Marked.FileSystem = FileSystem.f_fsid;
  std::vector<std::max_align_t> Storage((sizeof(file_handle) + MAX_HANDLE_SZ) / sizeof(std::max_align_t) + 1);
  auto* Handle = reinterpret_cast<file_handle*>(Storage.data());
  Handle->handle_bytes = MAX_HANDLE_SZ;
  if (::name_to_handle_at(Marked.Fd.Get(), "", Handle, &Marked.MountId, AT_EMPTY_PATH) != 0) {
    Problem = SystemError(("fanotify: name_to_handle_at " + RealPath).c_str(), errno);
    return false;
  }
  const bool Known = std::any_of(Mounts.begin(), Mounts.end(), [&](const TMarkedMount& Mount) {
    return SameFileSystem(Mount.FileSystem, Marked.FileSystem);
  });
  if (!Known &&
      ::fanotify_mark(Fanotify, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, EventMask, Marked.Fd.Get(), nullptr) != 0) {
    Problem = SystemError(("fanotify_mark " + RealPath).c_str(), errno);
    return false;
  }
  // Events are of no use unless their handles open again.
  const TUniqueFd Again(::open_by_handle_at(Marked.Fd.Get(), Handle, O_PATH | O_CLOEXEC));
  if (!Again.Valid()) {
    Problem = SystemError(("fanotify: open_by_handle_at " + RealPath).c_str(), errno);
    return false;
  }
  const bool MountKnown = std::any_of(Mounts.begin(), Mounts.end(),
                                      [&](const TMarkedMount& Mount) { return Mount.MountId == Marked.MountId; });
  if (!MountKnown) Mounts.push_back(std::move(Marked));
  return true;
}

}  // namespace

std::unique_ptr<TChangeSource> OpenFanotifySource(const TWatchScope& Scope, TWatchState& State, std::string& Problem) {
  TUniqueFd Fd(::fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK | FAN_REPORT_DFID_NAME,
                               O_RDONLY | O_CLOEXEC | O_LARGEFILE));
  if (!Fd.Valid()) {
    Problem = SystemError("fanotify_init", errno);
    return nullptr;
  }
  std::vector<TMarkedMount> Mounts;
  for (const TWatchRoot& Root : Scope.Roots) {
    if (Root.Real.empty()) continue;  // missing: listed as unwatched
    if (!MarkFileSystemOf(Fd.Get(), Root.Real, Mounts, Problem)) return nullptr;
  }
  // Other file systems mounted under the roots: a file system that cannot be
  // marked (no file handles, say) is left to the periodic refresh.
  for (const TMountPoint& Mount : Scope.Mounts) {
    if (Mount.LeftOut) continue;
    std::string MountProblem;
    if (!MarkFileSystemOf(Fd.Get(), Mount.RealPath, Mounts, MountProblem)) {
      State.AddUnwatched(Scope.FromReal(Mount.RealPath));
      State.AddProblem(MountProblem);
    }
  }
  return std::make_unique<TFanotifySource>(Scope, std::move(Fd), std::move(Mounts));
}

}  // namespace zelk::folderwatch
