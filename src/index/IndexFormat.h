#pragma once
// The binary form of a name index, version 1. All numbers little-endian.
//
//   header (48 bytes)  magic "ZELKNIDX", u32 format version, u32 byte-order
//                      mark 0x0A0B0C0D, u32 header size, u32 section count,
//                      u64 file size, u64 entry count, u64 checksum of the
//                      header's first 40 bytes and the section table
//   section table      per section: u32 kind, u32 zero, u64 offset, u64
//                      length, u64 checksum of its bytes (Checksum64)
//   sections           1 folders, 2 roots, 3 entries (each exactly once)
//
// Folders: varint count, then per folder varint (id - parent id), 0 for a
// root folder, varint name length, name bytes, zigzag varint write time
// delta to the previous folder's (times in 100 ns ticks since 1601). Roots: varint count (the
// number of root folders, in the same order), per root varint LastComplete.
// Entries: varint count, then per entry zigzag varint folder delta to the
// previous entry, varint (name length << 2 | type), name bytes, varint
// attributes, varint size, zigzag varint write time delta to the previous
// entry's, zigzag varint creation time - write time, zigzag varint access
// time - write time. Typical entries take their name plus 10 to 20 bytes.
//
// DecodeIndex checks everything before it trusts it: the magic, the version,
// the sizes, every checksum, every count against the bytes left, every id,
// every length; hostile bytes give an error, never undefined behaviour.
//
// Threads: pure functions. Cost: linear in the size.

#include <cstdint>
#include <string>
#include <string_view>

#include "NameIndex.h"

namespace zelk {

inline constexpr uint32_t IndexFormatVersion = 1;

enum class TIndexError {
  None,
  NotFound,      // no index file at the path
  Unreadable,    // the file exists but could not be read
  Foreign,       // not an index file of this program
  NewerVersion,  // written by a newer version of this program
  Truncated,     // shorter than its header says
  Corrupt,       // a checksum, length or id is wrong
  WriteFailed,   // saving failed; any older file at the path is unchanged
};

struct TIndexStatus {
  TIndexError Error = TIndexError::None;
  std::string Message;  // for people, naming the file and the fault; empty when Ok()
  bool Ok() const { return Error == TIndexError::None; }
};

std::string EncodeIndex(const TNameIndex& Index);
// Decodes Bytes into Out (replaced; left empty on failure). The message of
// a failure does not name a file; LoadIndex adds that.
TIndexStatus DecodeIndex(std::string_view Bytes, TNameIndex& Out);

}  // namespace zelk
