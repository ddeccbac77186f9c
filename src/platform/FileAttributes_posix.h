#pragma once
// Attribute bits (FileAttributes.h) of an entry from what a POSIX file system
// tells of it: the one place where they are derived, for the enumeration of
// the search (TDirEntry) and for the details of the results list, so that
// both give the same bits for the same entry.
//
//   Hidden                 the name begins with "."
//   Directory, Archive,
//   Device, ReparsePoint   the type (d_type, or the mode's S_IFMT bits)
//   System, Temporary      the file system of the folder that holds it
//   Readonly               the owner's write permission bit is clear
//   SparseFile             a regular file that occupies fewer blocks than its size
//   Compressed, Encrypted  statx's STATX_ATTR_COMPRESSED / STATX_ATTR_ENCRYPTED
//   Normal                 no other bit is set (decided with statx only)

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zelk {

// Bits that hold for every entry of a folder, from its file system:
// FILE_ATTRIBUTE_SYSTEM on kernel pseudo file systems (proc, sysfs, cgroup,
// devpts, debugfs, tracefs, securityfs, pstore, bpf, configfs, mqueue, ...),
// FILE_ATTRIBUTE_TEMPORARY on tmpfs. 0 when the file system cannot be asked.
uint32_t FolderAttributesOfFd(int FolderFd);
// The same for the folder at Path (a symbolic link as Path is followed).
uint32_t FolderAttributesOfPath(const std::string& Path);

// The type bit of a d_type value (DT_*): 0 for DT_UNKNOWN.
uint32_t AttributesOfDType(unsigned char DType);
// The d_type value (DT_*) of a mode's type bits; DT_UNKNOWN for none.
unsigned char DTypeOfMode(uint32_t Mode);
// FILE_ATTRIBUTE_HIDDEN for a name that begins with ".", else 0.
uint32_t AttributesOfName(std::string_view Name);

// Every bit of the entry Name (its last path part) from a statx of it taken
// without following a symbolic link (with at least STATX_TYPE | STATX_MODE |
// STATX_SIZE | STATX_BLOCKS asked for), lying in a folder with FolderBits
// (FolderAttributesOfFd / FolderAttributesOfPath).
uint32_t AttributesOfStatx(std::string_view Name, const struct statx& Info, uint32_t FolderBits);

}  // namespace zelk
