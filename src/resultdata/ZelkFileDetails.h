#pragma once
// Reading the details of one entry for the results list (size, times,
// attribute bits). Blocking file-system call: run it off the UI thread except
// for a handful of entries.

#include <QByteArray>

#include <cstdint>
#include <string>

#include "platform/FileAttributes.h"

// Attribute bits, the values of the platform layer that the search reports.
enum TZelkFileAttribute : uint32_t {
  faReadonly = zelk::FILE_ATTRIBUTE_READONLY,
  faHidden = zelk::FILE_ATTRIBUTE_HIDDEN,
  faDirectory = zelk::FILE_ATTRIBUTE_DIRECTORY,
  faArchive = zelk::FILE_ATTRIBUTE_ARCHIVE,
  faDevice = zelk::FILE_ATTRIBUTE_DEVICE,
  faNormal = zelk::FILE_ATTRIBUTE_NORMAL,
  faReparsePoint = zelk::FILE_ATTRIBUTE_REPARSE_POINT,
  faCompressed = zelk::FILE_ATTRIBUTE_COMPRESSED,
  faEncrypted = zelk::FILE_ATTRIBUTE_ENCRYPTED,
};

// What a symbolic link points to; lkNone for every other entry.
enum TZelkLinkTarget : uint8_t {
  lkNone = 0,
  lkFile = 1,  // a file, device or anything but a folder
  lkFolder = 2,
  lkMissing = 3,  // a dangling link, or a target that cannot be reached
};

struct TZelkFileDetails {
  bool Exists = false;
  TZelkLinkTarget Link = lkNone;
  // The bits the search reports for the same entry (FileAttributes_posix.h).
  uint32_t Attributes = 0;
  // For a link to a file, the size of that file; a link's own size (the
  // length of the target's name) means nothing to a user.
  int64_t Size = 0;
  // Seconds since 1970-01-01 UTC. Created is the birth time where the file
  // system keeps one, else the last write time.
  int64_t Modified = 0;
  int64_t Created = 0;
  int64_t Accessed = 0;
};

// Details of the entry at the given path (in the file system's encoding, as
// QFile::encodeName gives it). A symbolic link is described itself (its
// attributes and times are the link's), with Link telling what it points to.
// Exists is false when the entry is gone or cannot be reached.
TZelkFileDetails ReadZelkFileDetails(const QByteArray& NativePath);

// Reads the details of many entries as ReadZelkFileDetails does, asking for
// the file system of a folder once while entries of that folder follow each
// other (the folder's bits are shared by its entries).
class TZelkDetailsReader {
public:
  TZelkFileDetails Read(const QByteArray& NativePath);

private:
  std::string FFolder;  // the last folder asked for, and its bits
  uint32_t FFolderBits = 0;
  bool FHasFolder = false;
};

// True when the path leads to an entry, following symbolic links: false for
// a dangling link or a vanished entry.
bool ZelkPathReachable(const QByteArray& NativePath);

// The target of a symbolic link as it is written in the link, or an empty
// array when the path is not a link.
QByteArray ReadZelkLinkTarget(const QByteArray& NativePath);
