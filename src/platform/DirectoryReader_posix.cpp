/*
 * Lists folders through open folder descriptors and gives each entry a record that is filled only
 * when asked for. TDirListing::Read and Examine take ownership of a TFolderHandle and build
 * TDirEntry objects that keep the raw descriptor number, the name, the d_type and the folder's
 * bits. A TDirEntry answers from the d_type and the name while it can, and runs one statx relative
 * to that descriptor only when a question needs it. The outcome is cached in FStatState. Entries
 * stat through the descriptor the listing's handle owns, so TakeFolder drops them before it hands
 * the handle on.
 */
#include "DirectoryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "FileAttributes.h"
#include "FileAttributes_posix.h"

namespace zelk {
namespace {

// Seconds plus nanoseconds of a statx timestamp, converted by FileTimeOfUnix.
TFileTime ToFileTime(const struct statx_timestamp& T) { return FileTimeOfUnix(T.tv_sec, T.tv_nsec); }

}  // namespace

// --- TDirEntry ---------------------------------------------------------------

TDirEntry TDirEntry::FromFindData(const TFindData& Data) {
  TDirEntry Entry;
  Entry.FData = Data;
  const uint32_t A = Data.Attributes;
  // Reparse point is tested first, so a link to a folder reads as DT_LNK. A record with none of
  // the four bits gets DT_UNKNOWN.
  Entry.FType = (A & FILE_ATTRIBUTE_REPARSE_POINT) ? DT_LNK
                : (A & FILE_ATTRIBUTE_DIRECTORY)   ? DT_DIR
                : (A & FILE_ATTRIBUTE_ARCHIVE)     ? DT_REG
                : (A & FILE_ATTRIBUTE_DEVICE)      ? DT_CHR
                                                   : DT_UNKNOWN;
  // Marked Done, so EnsureStat never replaces the given record.
  Entry.FStatState = TStatState::Done;
  return Entry;
}

bool TDirEntry::TypeKnown() const { return FType != DT_UNKNOWN; }

// Built from the name, type, new descriptor and folder bits only: FData is not passed on.
TDirEntry TDirEntry::WithFolderFd(int FolderFd) const { return TDirEntry(Name(), FType, FolderFd, FFolderBits); }

// The attributes known without a stat: the folder's bits, those implied by d_type and those
// implied by the name.
uint32_t TDirEntry::FreeBits() const { return FFolderBits | AttributesOfDType(FType) | AttributesOfName(Name()); }

// Mask of the bits whose value Attributes can give without a stat. After a stat, done or failed,
// every bit counts as known.
uint32_t TDirEntry::KnownAttributes() const {
  if (FStatState != TStatState::NotDone) return ~uint32_t{0};
  uint32_t Known = ~(StatOnlyAttributes | FILE_ATTRIBUTE_NORMAL);
  if (FType == DT_UNKNOWN)
    Known &=
        ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT);
  // Only a regular file can be sparse.
  if (FType != DT_UNKNOWN && FType != DT_REG) Known |= FILE_ATTRIBUTE_SPARSE_FILE;
  // Normal needs every bit clear: a free bit already set decides it.
  if ((FreeBits() & Known) != 0) Known |= FILE_ATTRIBUTE_NORMAL;
  return Known;
}

// Stats only when NeedsStat says Mask asks for more than the free bits. After a failed stat
// FData.Attributes equals FreeBits, so the answer matches the unstatted one.
uint32_t TDirEntry::Attributes(uint32_t Mask) {
  if (FStatState == TStatState::NotDone && NeedsStat(Mask)) EnsureStat();
  if (FStatState != TStatState::NotDone) return FData.Attributes;
  return FreeBits();  // Normal is clear: it is known only when a free bit is set
}

bool TDirEntry::IsDirectory() {
  // Only a DT_UNKNOWN d_type costs a stat. If that stat fails FType stays DT_UNKNOWN, and all
  // three type tests answer false.
  if (FType == DT_UNKNOWN) EnsureStat();
  return FType == DT_DIR;
}

bool TDirEntry::IsRegularFile() {
  if (FType == DT_UNKNOWN) EnsureStat();
  return FType == DT_REG;
}

bool TDirEntry::IsSymbolicLink() {
  if (FType == DT_UNKNOWN) EnsureStat();
  return FType == DT_LNK;
}

int64_t TDirEntry::Size() {
  // Size and times always need the stat. After a failure they keep whatever FData held, and Failed
  // stops any retry.
  EnsureStat();
  return FData.Size;
}

TFileTime TDirEntry::CreationTime() {
  EnsureStat();
  return FData.CreationTime;
}

TFileTime TDirEntry::LastWriteTime() {
  EnsureStat();
  return FData.LastWriteTime;
}

TFileTime TDirEntry::LastAccessTime() {
  EnsureStat();
  return FData.LastAccessTime;
}

const TFindData& TDirEntry::FindData() {
  EnsureStat();
  return FData;
}

// At most one statx per entry: its outcome is cached, failure included. AT_SYMLINK_NOFOLLOW
// describes a link itself, and AT_NO_AUTOMOUNT leaves an automount point untriggered.
bool TDirEntry::EnsureStat() {
  if (FStatState != TStatState::NotDone) return FStatState == TStatState::Done;
  struct statx Info {};
  const int Rc =
      statx(FFolderFd, Name().c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
            STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_BTIME, &Info);
  if (Rc != 0 || FFolderFd < 0) {
    FStatState = TStatState::Failed;
    // Falls back to the free bits, so Attributes still answers consistently.
    FData.Attributes = FreeBits();
    return false;
  }
  FStatState = TStatState::Done;
  // The mode wins over the listing's d_type, so an entry replaced by another kind since the
  // listing gets its current type.
  if (FType == DT_UNKNOWN || DTypeOfMode(Info.stx_mode) != FType) FType = DTypeOfMode(Info.stx_mode);

  FData.Attributes = AttributesOfStatx(Name(), Info, FFolderBits);

  FData.Size = static_cast<int64_t>(Info.stx_size);
  FData.LastWriteTime = ToFileTime(Info.stx_mtime);
  FData.LastAccessTime = ToFileTime(Info.stx_atime);
  // Not every file system fills the birth time; stx_mask tells, and the write time stands in.
  FData.CreationTime = (Info.stx_mask & STATX_BTIME) ? ToFileTime(Info.stx_btime) : FData.LastWriteTime;
  return true;
}

// --- TFolderHandle -----------------------------------------------------------

namespace {

// O_DIRECTORY makes the open fail with ENOTDIR on anything but a folder.
constexpr int FolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

TFolderHandle::TFolderHandle(TFolderHandle&& Other) noexcept
    : FFd(std::exchange(Other.FFd, -1)), FError(Other.FError) {}

TFolderHandle& TFolderHandle::operator=(TFolderHandle&& Other) noexcept {
  if (this != &Other) {
    // The descriptor held so far is closed before the new one is taken.
    Close();
    FFd = std::exchange(Other.FFd, -1);
    FError = Other.FError;
  }
  return *this;
}

bool TFolderHandle::IsOpen() const { return FFd >= 0; }

void TFolderHandle::Close() {
  if (FFd >= 0) close(FFd);
  FFd = -1;
}

TFolderHandle TFolderHandle::Open(const std::string& Path) {
  TFolderHandle Folder;
  Folder.FFd = open(Path.c_str(), FolderOpenFlags);
  // A handle that failed to open carries the errno of why.
  if (Folder.FFd < 0) Folder.FError = errno;
  return Folder;
}

TFolderHandle TFolderHandle::OpenAt(const TFolderHandle& Parent, const std::string& Name) {
  TFolderHandle Folder;
  if (!Parent.IsOpen()) {
    Folder.FError = EBADF;
    return Folder;
  }
  // O_NOFOLLOW makes a symbolic link named Name fail to open rather than lead elsewhere.
  Folder.FFd = openat(Parent.FFd, Name.c_str(), FolderOpenFlags | O_NOFOLLOW);
  if (Folder.FFd < 0) Folder.FError = errno;
  return Folder;
}

// Opened through ".." of the child's descriptor, not by path.
TFolderHandle TFolderHandle::OpenParent(const TFolderHandle& Child) { return OpenAt(Child, ".."); }

TFolderHandle TFolderHandle::Duplicate() const {
  TFolderHandle Copy;
  // The duplicate closes independently. A closed source yields EBADF.
  Copy.FFd = IsOpen() ? fcntl(FFd, F_DUPFD_CLOEXEC, 0) : -1;
  if (Copy.FFd < 0) Copy.FError = IsOpen() ? errno : EBADF;
  return Copy;
}

bool TFolderHandle::Identify(uint64_t& Device, uint64_t& Inode) const {
  struct stat Info {};
  if (!IsOpen() || fstat(FFd, &Info) != 0) return false;
  Device = static_cast<uint64_t>(Info.st_dev);
  Inode = static_cast<uint64_t>(Info.st_ino);
  return true;
}

// --- TDirListing -------------------------------------------------------------

namespace {

bool IsDotOrDotDot(const char* Name) {
  // True only for exactly "." and "..". For example, ".x" and "..a" both fail on the character
  // after the dots.
  return Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'));
}

#if defined(__linux__)
// Reads every entry of the open folder Fd with getdents64 into a buffer that
// each thread keeps for all the folders it reads (no DIR and no allocation per
// folder). Answers 0, or the errno of a failed read.
template <typename TAdd>
int ReadEntries(int Fd, TAdd&& Add) {
  constexpr size_t BufferSize = 64 * 1024;
  thread_local std::unique_ptr<char[]> Buffer;
  // Allocated on a thread's first call and kept for every later folder that thread reads.
  if (!Buffer) Buffer.reset(new char[BufferSize]);
  while (true) {
    // Answers the bytes filled, 0 at the end, and EINTR is retried. Records vary in length, so
    // d_reclen steps from one to the next.
    const ssize_t Got = getdents64(Fd, Buffer.get(), BufferSize);
    if (Got == 0) return 0;
    if (Got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t Pos = 0; Pos < Got;) {
      const auto* Entry = reinterpret_cast<const dirent64*>(Buffer.get() + Pos);
      Pos += Entry->d_reclen;
      if (!IsDotOrDotDot(Entry->d_name)) Add(Entry->d_name, Entry->d_type);
    }
  }
}
#else
// Reads every entry of the open folder Fd with readdir on a duplicate of it.
template <typename TAdd>
int ReadEntries(int Fd, TAdd&& Add) {
  // closedir closes the descriptor given to fdopendir, so it gets a duplicate and the folder's own
  // descriptor stays open.
  const int Copy = fcntl(Fd, F_DUPFD_CLOEXEC, 0);
  if (Copy < 0) return errno;
  DIR* Dir = fdopendir(Copy);
  if (Dir == nullptr) {
    const int Error = errno;
    close(Copy);
    return Error;
  }
  int Error = 0;
  while (true) {
    // Cleared so a null from readdir tells the end (errno 0) from an error.
    errno = 0;
    const dirent* Entry = readdir(Dir);
    if (Entry == nullptr) {
      Error = errno;
      break;
    }
    if (!IsDotOrDotDot(Entry->d_name)) Add(Entry->d_name, Entry->d_type);
  }
  closedir(Dir);
  return Error;
}
#endif

}  // namespace

TDirListing TDirListing::Read(TFolderHandle Folder) {
  TDirListing Listing;
  if (!Folder.IsOpen()) {
    Listing.FError = Folder.Error();
    return Listing;
  }
  // The number is taken before the move; the moved handle keeps the same descriptor, which every
  // entry uses for its stat.
  const int Fd = Folder.Fd();
  Listing.FFolder = std::move(Folder);
  Listing.FFolderBits = FolderAttributesOfFd(Fd);
  // A failed read leaves its errno in FError but keeps the entries read before it.
  Listing.FError = ReadEntries(Fd, [&](const char* Name, unsigned char Type) {
    Listing.FEntries.emplace_back(std::string(Name), Type, Fd, Listing.FFolderBits);
  });
  return Listing;
}

TDirListing TDirListing::Examine(TFolderHandle Folder, const std::vector<std::string>& Names) {
  TDirListing Listing;
  if (!Folder.IsOpen()) {
    Listing.FError = Folder.Error();
    return Listing;
  }
  const int Fd = Folder.Fd();
  Listing.FFolder = std::move(Folder);
  Listing.FFolderBits = FolderAttributesOfFd(Fd);
  Listing.FEntries.reserve(Names.size());
  for (const std::string& Name : Names) {
    TDirEntry Entry(Name, DT_UNKNOWN, Fd, Listing.FFolderBits);
    // EnsureStat keeps no errno, so fstatat asks again. Only a vanished name is dropped; other
    // failures keep the entry with its free bits.
    if (!Entry.EnsureStat() && EntryIsGone(EntryExamineError(Fd, {}, Name))) continue;
    Listing.FEntries.push_back(std::move(Entry));
  }
  return Listing;
}

TFolderHandle TDirListing::TakeFolder() && {
  // Entries go first because they hold the descriptor number the handle is about to take away.
  FEntries = {};
  return std::move(FFolder);
}

// Answers only true or false; EntryExamineError gives the errno.
bool ExamineEntry(const std::string& Folder, const std::string& Name, TFindData& Data) {
  const TFolderHandle Handle = TFolderHandle::Open(Folder);
  if (!Handle.IsOpen()) return false;
  TDirEntry Entry(Name, DT_UNKNOWN, Handle.Fd(), FolderAttributesOfFd(Handle.Fd()));
  if (!Entry.EnsureStat()) return false;
  Data = Entry.FindData();
  return true;
}

int EntryExamineError(int FolderFd, const std::string& Folder, const std::string& Name) {
  struct stat Info {};
  // Without a descriptor, Folder and Name are simply joined, so Folder must end in a delimiter
  // ("/tmp/" + "a"). Neither path follows a link.
  const int Result = FolderFd >= 0 ? ::fstatat(FolderFd, Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW)
                                   : ::lstat((Folder + Name).c_str(), &Info);
  return Result == 0 ? 0 : errno;
}

}  // namespace zelk
