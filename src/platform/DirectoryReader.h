#pragma once
// Reading a folder on POSIX. A folder is read once (openat + fdopendir +
// readdir) into a TDirListing: the entry names with their d_type, and the
// facts of the folder's file system (System, Temporary) decided once with
// fstatfs. Metadata of an entry is fetched lazily by TDirEntry: statx
// (AT_SYMLINK_NOFOLLOW) runs at most once per entry, and only when a caller
// asks for something the name, the d_type and the folder cannot tell.
//
// Attribute bits and what they cost (bit values in FileAttributes.h):
//   Hidden                      name begins with "."                  free
//   Directory, Archive, Device,
//   ReparsePoint                from d_type                           free (statx when DT_UNKNOWN)
//   System, Temporary           from the folder's file system         free
//   Readonly, Compressed,
//   Encrypted                   statx                                 statx
//   SparseFile                  statx, for regular files only         free for any other type
//   Normal                      no other bit set                      free when a free bit is set
//   Offline, NotContentIndexed,
//   Virtual                     never set                             free
//
// Names are bytes as the file system holds them (std::string); they may be
// invalid in every encoding and may hold line breaks.
//
// Threads: a listing and its entries belong to one thread at a time. An entry
// is valid only while the listing that made it lives (it uses the folder's
// descriptor for statx and openat).
//
// Windows (DirectoryReader_win.cpp): a folder is read by its path with
// FindFirstFileExW (FolderEnumeration_win.h), which gives every entry's real
// attribute bits, FILETIMEs and size at once, so no entry ever needs a second
// look; names are UTF-8 and Fd() is -1 (content is opened by path). A
// directory that is a reparse point (a symbolic link or junction) does not
// count as a directory, so a walk never follows one.

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FindData.h"

namespace zelk {

// Attribute bits that hold for every entry of a folder, from its file system:
// FILE_ATTRIBUTE_SYSTEM on kernel pseudo file systems (proc, sysfs, cgroup,
// devpts, debugfs, tracefs, securityfs, pstore, bpf, configfs, mqueue, ...),
// FILE_ATTRIBUTE_TEMPORARY on tmpfs.
uint32_t FolderAttributesOfFd(int FolderFd);

class TDirEntry {
public:
  TDirEntry() = default;
  // An entry read from a folder. FolderFd stays owned by the listing.
  TDirEntry(std::string Name, unsigned char DType, int FolderFd, uint32_t FolderBits);
  // An entry whose metadata is already known (tests, other enumerations):
  // never calls statx; FolderFd() is -1, so content is opened by path.
  static TDirEntry FromFindData(const TFindData& Data);

  const std::string& Name() const { return FData.cFileName; }
  // DT_* from readdir (DT_UNKNOWN when the file system did not tell).
  unsigned char DType() const { return FType; }
  // Whether the type (directory, regular file, link...) is known without
  // asking the file system again: readdir told it (POSIX), or the
  // enumeration always does (Windows).
  bool TypeKnown() const;
  int FolderFd() const { return FFolderFd; }

  // Bits whose value is known now without statx.
  uint32_t KnownAttributes() const;
  // True when answering the bits of Mask would need statx.
  bool NeedsStat(uint32_t Mask) const { return (Mask & ~KnownAttributes()) != 0; }
  // The attribute bits; runs statx only when a bit of Mask is not yet known.
  // Bits outside Mask may be incomplete in the answer when no statx ran.
  uint32_t Attributes(uint32_t Mask = ~uint32_t{0});

  bool IsDirectory();       // free unless DT_UNKNOWN
  bool IsRegularFile();     // free unless DT_UNKNOWN
  bool IsSymbolicLink();    // free unless DT_UNKNOWN

  // These need statx (at most once per entry).
  int64_t Size();
  FILETIME CreationTime();
  FILETIME LastWriteTime();
  FILETIME LastAccessTime();
  // The whole record (attributes, times, size, name) for a reported match.
  const TFindData& FindData();

  // Runs statx if it has not run yet. False when the entry could not be
  // examined (it vanished, no permission); the record then keeps the free bits
  // and zero times and size.
  bool EnsureStat();
  bool StatDone() const { return FStatState != TStatState::NotDone; }
  bool StatFailed() const { return FStatState == TStatState::Failed; }

private:
  enum class TStatState : uint8_t { NotDone, Done, Failed };
  uint32_t FreeBits() const;

  TFindData FData;  // cFileName, and the rest once statx ran
  int FFolderFd = -1;
  uint32_t FFolderBits = 0;
  unsigned char FType = 0;
  TStatState FStatState = TStatState::NotDone;
};

// One folder, read once. Movable, not copyable; closes its descriptor.
class TDirListing {
public:
  TDirListing() = default;
  TDirListing(TDirListing&&) noexcept;
  TDirListing& operator=(TDirListing&&) noexcept;
  TDirListing(const TDirListing&) = delete;
  TDirListing& operator=(const TDirListing&) = delete;
  ~TDirListing();

  // Reads the folder at Path. A symbolic link given as Path is followed (it is
  // what the user named); links met below it are never followed.
  static TDirListing Open(const std::string& Path);
  // Reads the subfolder Name of Parent without following a symbolic link
  // (O_NOFOLLOW), so a walk never leaves the tree through a link.
  static TDirListing OpenAt(const TDirListing& Parent, const std::string& Name);

  bool IsOpen() const;
  // errno (the system's error code on Windows) of the failed open or read
  // (0 when all went well).
  int Error() const { return FError; }
  int Fd() const;
  // FolderAttributesOfFd of this folder: bits shared by all entries.
  uint32_t FolderAttributes() const { return FFolderBits; }

  // Every entry except "." and "..", in readdir order.
  std::vector<TDirEntry>& Entries() { return FEntries; }
  const std::vector<TDirEntry>& Entries() const { return FEntries; }

private:
  static TDirListing FromFd(int Fd);
  void Close();

  DIR* FDir = nullptr;
  std::string FPath;  // the folder's path (Windows reads by path)
  bool FOpen = false;  // Windows: the folder could be read
  int FError = 0;
  uint32_t FFolderBits = 0;
  std::vector<TDirEntry> FEntries;
};

}  // namespace zelk
