#pragma once
// Attribute bits of an enumerated entry. The values are those of Windows'
// FILE_ATTRIBUTE_* constants, so stored criteria keep their meaning.
// How each bit is decided on POSIX is documented at TDirEntry (DirectoryReader.h).

#include <cstdint>

namespace zelk {

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;                // owner may not write
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;                  // name begins with "."
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;                  // on a kernel pseudo file system
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;              // a directory (not a link to one)
inline constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;                // a regular file
inline constexpr uint32_t FILE_ATTRIBUTE_DEVICE = 0x40;                 // char/block device, FIFO, socket
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;                 // no other bit set
inline constexpr uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x100;             // on a tmpfs
inline constexpr uint32_t FILE_ATTRIBUTE_SPARSE_FILE = 0x200;           // fewer blocks than its size
inline constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;         // a symbolic link
inline constexpr uint32_t FILE_ATTRIBUTE_COMPRESSED = 0x800;            // statx: compressed
inline constexpr uint32_t FILE_ATTRIBUTE_OFFLINE = 0x1000;              // never set
inline constexpr uint32_t FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x2000;  // never set
inline constexpr uint32_t FILE_ATTRIBUTE_ENCRYPTED = 0x4000;            // statx: encrypted
inline constexpr uint32_t FILE_ATTRIBUTE_VIRTUAL = 0x10000;             // never set

// Bits that only a statx call can decide (Normal depends on every bit, see TDirEntry).
inline constexpr uint32_t StatOnlyAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SPARSE_FILE | FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_ENCRYPTED;

}  // namespace zelk
