#pragma once
// Reading a folder on POSIX. A folder is read once (openat, then getdents64
// into a per-thread buffer on Linux, readdir elsewhere) into a TDirListing: the entry names with their d_type, and the
// facts of the folder's file system (System, Temporary) decided once with
// fstatfs. Metadata of an entry is fetched lazily by TDirEntry: statx
// (AT_SYMLINK_NOFOLLOW) runs at most once per entry, and only when a caller
// asks for something the name, the d_type and the folder cannot tell.
//
// Attribute bits and what they cost (bit values in FileAttributes.h; derived
// in FileAttributes_posix.h, shared with the results list):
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
// attribute bits, times and size at once, so no entry ever needs a second
// look; names are UTF-8 and Fd() is -1 (content is opened by path). A
// directory that is a reparse point (a symbolic link or junction) does not
// count as a directory, so a walk never follows one. A TFolderHandle holds the
// folder's full path instead of a descriptor: opening one checks that the
// folder is there, OpenParent drops the last name, and Identify answers the
// volume serial number and file index.

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "FindData.h"

namespace zelk {

// The record (attributes, times, size, name) of the entry Name of the folder
// Folder (ending in the platform's delimiter), read afresh without following
// a symbolic link. False when it cannot be examined (gone, no permission).
bool ExamineEntry(const std::string& Folder, const std::string& Name, TFindData& Data);
// 0 when the entry Name of a folder can be examined now, else the errno of
// why not (ENOENT or ENOTDIR: it is gone). Asked afresh through FolderFd
// when it is not -1 (POSIX), else by the path Folder + Name.
int EntryExamineError(int FolderFd, const std::string& Folder, const std::string& Name);
// Whether Error (an errno) says that an entry is not there any more.
inline bool EntryIsGone(int Error) { return Error == ENOENT || Error == ENOTDIR; }

class TDirEntry {
public:
  TDirEntry() = default;
  // An entry read from a folder. FolderFd stays owned by the listing.
  TDirEntry(std::string Name, unsigned char DType, int FolderFd, uint32_t FolderBits);
  // An entry whose metadata is already known (tests, other enumerations):
  // never calls statx; FolderFd() is -1, so content is opened by path.
  static TDirEntry FromFindData(const TFindData& Data);
  // This entry as its folder listed it, for use with the open folder FolderFd
  // (POSIX: nothing examined yet; Windows: the same record).
  TDirEntry WithFolderFd(int FolderFd) const;

  const std::string& Name() const { return FData.Name; }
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

  bool IsDirectory();     // free unless DT_UNKNOWN
  bool IsRegularFile();   // free unless DT_UNKNOWN
  bool IsSymbolicLink();  // free unless DT_UNKNOWN

  // These need statx (at most once per entry).
  int64_t Size();
  TFileTime CreationTime();
  TFileTime LastWriteTime();
  TFileTime LastAccessTime();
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

  TFindData FData;  // Name, and the rest once statx ran
  int FFolderFd = -1;
  uint32_t FFolderBits = 0;
  unsigned char FType = 0;
  TStatState FStatState = TStatState::NotDone;
};

// An open folder descriptor (O_DIRECTORY), closed with the handle. What a
// walk holds to open a folder's subfolders relative to it, so that neither
// the length of their paths nor a symbolic link on the way matters.
class TFolderHandle {
public:
  TFolderHandle() = default;
  TFolderHandle(TFolderHandle&& Other) noexcept;
  TFolderHandle& operator=(TFolderHandle&& Other) noexcept;
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;
  ~TFolderHandle() { Close(); }

  // Opens the folder at Path, following a symbolic link given as Path.
  static TFolderHandle Open(const std::string& Path);
  // Opens the subfolder Name of Parent without following a symbolic link.
  static TFolderHandle OpenAt(const TFolderHandle& Parent, const std::string& Name);
  // Opens the folder that holds Child (its ".."). Whether that is still the
  // folder Child was opened from is for the caller to check (Identify).
  static TFolderHandle OpenParent(const TFolderHandle& Child);

  // A second handle on the same open folder (closed when IsOpen() is false
  // or the descriptor table is full).
  TFolderHandle Duplicate() const;

  // The identity (device and inode) of the open folder; false when unknown.
  bool Identify(uint64_t& Device, uint64_t& Inode) const;

  bool IsOpen() const;
  // The descriptor (POSIX); -1 on Windows.
  int Fd() const { return FFd; }
  // errno of the failed open (0 when it is open).
  int Error() const { return FError; }
  void Close();

private:
  friend class TDirListing;
  int FFd = -1;
  int FError = 0;
  std::string FPath;  // Windows: the folder's full path, ending in the delimiter
};

// One folder, read once. Movable, not copyable; holds the folder open (its
// entries use the descriptor) until it is destroyed or its folder is taken.
class TDirListing {
public:
  TDirListing() = default;
  TDirListing(TDirListing&&) noexcept = default;
  TDirListing& operator=(TDirListing&&) noexcept = default;
  TDirListing(const TDirListing&) = delete;
  TDirListing& operator=(const TDirListing&) = delete;
  ~TDirListing() = default;

  // Reads the folder at Path. A symbolic link given as Path is followed (it is
  // what the user named); links met below it are never followed.
  static TDirListing Open(const std::string& Path);
  // Reads the subfolder Name of Parent without following a symbolic link
  // (O_NOFOLLOW), so a walk never leaves the tree through a link.
  static TDirListing OpenAt(const TDirListing& Parent, const std::string& Name);
  static TDirListing OpenAt(const TFolderHandle& Parent, const std::string& Name);
  // Reads an open folder; the listing takes it over.
  static TDirListing Read(TFolderHandle Folder);
  // The entries Names of an open folder, examined now one by one instead of
  // reading the whole folder (for a few names known in advance): each costs
  // one statx (POSIX, not following a link; its record is then complete) or
  // one enumeration by its name (Windows). A name that is not there is left
  // out; one that cannot be examined (no permission) is kept with its stat
  // failed. The entries keep the order of Names; the listing takes the
  // folder over. Error() is that of the folder only.
  static TDirListing Examine(TFolderHandle Folder, const std::vector<std::string>& Names);

  bool IsOpen() const { return FFolder.IsOpen(); }
  // errno of the failed open or read (0 when all went well; on Windows the
  // system's error mapped to its errno). A read that fails part way keeps the
  // entries read before the failure.
  int Error() const { return FError; }
  int Fd() const { return FFolder.Fd(); }
  const TFolderHandle& Folder() const { return FFolder; }
  // FolderAttributesOfFd (FileAttributes_posix.h) of this folder: bits shared
  // by all entries.
  uint32_t FolderAttributes() const { return FFolderBits; }

  // Every entry except "." and "..", in the order the folder lists them.
  std::vector<TDirEntry>& Entries() { return FEntries; }
  const std::vector<TDirEntry>& Entries() const { return FEntries; }

  // Drops the entries and hands over the open folder.
  TFolderHandle TakeFolder() &&;

private:
  TFolderHandle FFolder;
  int FError = 0;
  uint32_t FFolderBits = 0;
  std::vector<TDirEntry> FEntries;
};

}  // namespace zelk
