/*
 * Derives the FILE_ATTRIBUTE_* bits of a POSIX entry from four sources: the file system of its
 * folder (statfs), its type (d_type or the mode's type bits), its name, and a statx record. Folder
 * bits are asked once per folder through FolderAttributesOfFd or FolderAttributesOfPath and passed
 * into AttributesOfStatx, which adds them to the rest. Both type routes go through
 * AttributesOfDType, so an entry gets the same type bit whichever one a caller takes. A file
 * system that cannot be asked adds no bits.
 */
#include "FileAttributes_posix.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include "FileAttributes.h"

namespace zelk {
namespace {

// File system magic numbers missing from older kernel headers.
constexpr unsigned long CgroupMagic = 0x27e0eb;
constexpr unsigned long Cgroup2Magic = 0x63677270;
constexpr unsigned long TracefsMagic = 0x74726163;
constexpr unsigned long BpfMagic = 0xcafe4a11;
constexpr unsigned long ConfigfsMagic = 0x62656570;
constexpr unsigned long MqueueMagic = 0x19800202;
constexpr unsigned long BinfmtfsMagic = 0x42494e4d;
constexpr unsigned long SelinuxMagic = 0xf97cff8c;
constexpr unsigned long EfivarfsMagic = 0xde5e81e4;
constexpr unsigned long FusectlMagic = 0x65735543;
constexpr unsigned long NsfsMagic = 0x6e736673;

// True only for the kernel pseudo file system types listed here; any other type, tmpfs included,
// gives false.
bool IsPseudoFileSystem(unsigned long Type) {
  switch (Type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CgroupMagic:
    case Cgroup2Magic:
    case DEVPTS_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TracefsMagic:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BpfMagic:
    case ConfigfsMagic:
    case MqueueMagic:
    case BinfmtfsMagic:
    case SelinuxMagic:
    case EfivarfsMagic:
    case FusectlMagic:
    case NsfsMagic: return true;
    default: return false;
  }
}

uint32_t AttributesOfFileSystem(const struct statfs& Facts) {
  // The cast lets a type held as a negative signed value still match the unsigned magic constants.
  const auto Type = static_cast<unsigned long>(Facts.f_type);
  // Tmpfs is not in the pseudo list, so a folder gets Temporary or System, never both.
  if (Type == TMPFS_MAGIC) return FILE_ATTRIBUTE_TEMPORARY;
  return IsPseudoFileSystem(Type) ? FILE_ATTRIBUTE_SYSTEM : 0;
}

// The size of the unit of stx_blocks, whatever the file system's block size.
constexpr uint64_t StatxBlockSize = 512;

}  // namespace

uint32_t FolderAttributesOfFd(int FolderFd) {
  struct statfs Facts {};
  // On failure the folder's entries just lack System and Temporary.
  if (fstatfs(FolderFd, &Facts) != 0) return 0;
  return AttributesOfFileSystem(Facts);
}

uint32_t FolderAttributesOfPath(const std::string& Path) {
  struct statfs Facts {};
  if (statfs(Path.c_str(), &Facts) != 0) return 0;
  return AttributesOfFileSystem(Facts);
}

uint32_t AttributesOfDType(unsigned char DType) {
  switch (DType) {
    // DT_UNKNOWN, which some file systems report for every entry, gives 0, so the type bit then
    // has to come from a stat.
    case DT_DIR: return FILE_ATTRIBUTE_DIRECTORY;
    case DT_REG: return FILE_ATTRIBUTE_ARCHIVE;
    case DT_LNK: return FILE_ATTRIBUTE_REPARSE_POINT;
    case DT_CHR:
    case DT_BLK:
    case DT_FIFO:
    case DT_SOCK: return FILE_ATTRIBUTE_DEVICE;
    default: return 0;
  }
}

// Maps a mode onto d_type values so that statx results reuse AttributesOfDType and get the same
// type bits as a directory read.
unsigned char DTypeOfMode(uint32_t Mode) {
  switch (Mode & S_IFMT) {
    case S_IFDIR: return DT_DIR;
    case S_IFREG: return DT_REG;
    case S_IFLNK: return DT_LNK;
    case S_IFCHR: return DT_CHR;
    case S_IFBLK: return DT_BLK;
    case S_IFIFO: return DT_FIFO;
    case S_IFSOCK: return DT_SOCK;
    default: return DT_UNKNOWN;
  }
}

// An empty name gets no bit, and "." and ".." count as hidden.
uint32_t AttributesOfName(std::string_view Name) { return !Name.empty() && Name[0] == '.' ? FILE_ATTRIBUTE_HIDDEN : 0; }

uint32_t AttributesOfStatx(std::string_view Name, const struct statx& Info, uint32_t FolderBits) {
  uint32_t Bits = FolderBits | AttributesOfDType(DTypeOfMode(Info.stx_mode)) | AttributesOfName(Name);
  // Only the owner's write bit is checked: mode 0444 gives Readonly, and 0644 does not, whatever
  // the group and other bits say.
  if ((Info.stx_mode & S_IWUSR) == 0) Bits |= FILE_ATTRIBUTE_READONLY;
  // STATX_BLOCKS must be in stx_mask because a file system may leave stx_blocks unset. Example:
  // size 1048576 with 8 blocks gives 8 * 512 = 4096 < 1048576, so the file is sparse.
  if (S_ISREG(Info.stx_mode) && (Info.stx_mask & STATX_BLOCKS) &&
      static_cast<uint64_t>(Info.stx_blocks) * StatxBlockSize < Info.stx_size)
    Bits |= FILE_ATTRIBUTE_SPARSE_FILE;
  // A statx attribute counts only when the file system reports it as supported (mask) and it is
  // set (value).
  if (Info.stx_attributes_mask & Info.stx_attributes & STATX_ATTR_COMPRESSED) Bits |= FILE_ATTRIBUTE_COMPRESSED;
  if (Info.stx_attributes_mask & Info.stx_attributes & STATX_ATTR_ENCRYPTED) Bits |= FILE_ATTRIBUTE_ENCRYPTED;
  // Every recognized type sets a bit, so Normal arises only for an unmatched mode type that is
  // owner-writable, not hidden, and on an ordinary file system.
  if (Bits == 0) Bits = FILE_ATTRIBUTE_NORMAL;
  return Bits;
}

}  // namespace zelk
