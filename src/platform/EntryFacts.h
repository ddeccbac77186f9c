#pragma once
// What a name index reads of each entry it lists: the entry's whole record
// (TFindData) read afresh, the file system it lies on, and whether a folder
// lies on a file system that an index leaves out.
//
// ExamineEntryAt runs one statx (AT_SYMLINK_NOFOLLOW) of the entry Name of an
// open folder and derives the record exactly as TDirEntry does
// (FileAttributes_posix.h), so an index and a search give the same bits. It
// answers 0, or the errno of why the entry could not be examined (ENOENT or
// ENOTDIR: it vanished, EntryIsGone); the record then keeps the bits the
// listing told (type, hidden, the folder's file system) with zero times and
// size.
//
// IsLeftOutFileSystem: kernel pseudo file systems (proc, sysfs, devpts,
// cgroup, debugfs, tracefs, securityfs, bpf, ...: the ones that give
// FILE_ATTRIBUTE_SYSTEM), automount points, and network file systems (nfs,
// cifs/smb, afs, ceph, 9p, coda, and FUSE mounts of sshfs, rclone, s3fs,
// curlftpfs, gvfs, lxcfs). One fstatfs; for FUSE also a look at
// /proc/self/mountinfo for the mount's type. Meant for folders whose device
// differs from their parent's (mount points), which are few.
//
// Windows: the enumeration already holds every record, so ExamineEntryAt
// copies it; devices are 0 and no folder is left out.
//
// Threads: any thread; a handle and a TDirEntry belong to one thread at a time.

#include <cstdint>
#include <string>

#include "DirectoryReader.h"
#include "FindData.h"

namespace zelk {

struct TEntryFacts {
  TFindData Data;       // its Name is the entry's name
  uint64_t Device = 0;  // the file system's device (st_dev); 0 where unknown
};

// The entry Entry (listed from Folder, whose FolderAttributes are FolderBits)
// examined afresh through Folder: 0 or an errno.
int ExamineEntryAt(const TFolderHandle& Folder, uint32_t FolderBits, const TDirEntry& Entry, TEntryFacts& Facts);
// The folder at Path (a symbolic link as Path is followed): 0 or an errno.
int ExamineFolder(const std::string& Path, TEntryFacts& Facts);

// Whether the subfolder Name of Parent lies on a file system that an index
// leaves out (pseudo, automount or network; see above). False when it
// cannot be asked.
bool IsLeftOutFileSystemAt(const TFolderHandle& Parent, const std::string& Name);
// The same for the folder at Path (a symbolic link as Path is followed).
bool IsLeftOutFileSystem(const std::string& Path);

}  // namespace zelk
