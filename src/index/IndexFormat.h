#pragma once
// The binary form of a name index, version 2. All numbers little-endian.
// It is laid out so that a query can answer straight from the mapped file
// (IndexView.h), touching only the trigram lists it needs and the names and
// details of its candidates.
//
//   header (48 bytes)  magic "ZELKNIDX", u32 format version, u32 byte-order
//                      mark 0x0A0B0C0D, u32 header size, u32 section count,
//                      u64 file size, u64 entry count, u64 checksum of the
//                      header's first 40 bytes and the section table
//   section table      per section: u32 kind, u32 zero, u64 offset, u64
//                      length, u64 checksum (below)
//   sections           the twelve kinds below, each exactly once
//
// Checks: every section but Checksums is cut into 32 KiB chunks; Checksums
// holds the Checksum64 of each chunk, section by section in order of kind. A
// section's table checksum is the Checksum64 of its own chunk checksums (of
// the bytes, for Checksums), so a reader checks the header, the table and
// Checksums when it opens the file, and each chunk when it first reads it.
//
//   1 Roots              varint count, per root varint root folder id,
//                        varint LastComplete (100 ns ticks since 1601)
//   2 FolderParents      u32 per folder: parent id (smaller), or ~0 (a root)
//   3 FolderNameEnds     u32 per folder: end of its name in FolderNames
//   4 FolderNames        the folder names one after the other
//   5 FolderTimes        u64 per folder: write time, ticks since 1601
//   6 NameBlockStarts    u64 per block of 64 entries, and the end
//   7 Names              per block: varint name length per entry, then the
//                        names one after the other
//   8 DetailBlockStarts  u64 per block, and the end
//   9 Details            per block, per entry: folder (varint, then zigzag
//                        varint delta); varint flags: attributes xor the
//                        previous entry's << 4, 8 when the creation time is
//                        the write time, 4 when the access time is, | type;
//                        varint size; write time (varint ticks, then zigzag
//                        delta); unless flagged, the creation time and the
//                        access time as zigzag varint deltas to the previous
//                        entry's (the first entry's: to its write time)
//  10 TrigramBuckets     u32 per bucket (a power of two, 2^10 to 2^22), and
//                        the end: where its list begins in Postings
//  11 Postings           per bucket, ascending ids of the blocks holding a
//                        folded name with a trigram hashing to the bucket:
//                        varint first, then varint (gap - 1)
//  12 Checksums          u64 per chunk
//
// Names are kept once, as they are; the folded names (NameFolding.h) are made
// afresh for the candidates of a query. Typical entries take their name plus
// 18 to 25 bytes (a generated home folder: 35 to 39 bytes an entry).
//
// DecodeIndex checks everything before it trusts it: the magic, the version,
// the sizes, every checksum, every count against the bytes left, every id,
// every length; hostile bytes give an error, never undefined behaviour.
// Version 1 files (every section decoded at once) are refused as older; the
// caller rebuilds them.
//
// Threads: pure functions. Cost: linear in the size.

#include <cstdint>
#include <string>
#include <string_view>

#include "NameIndex.h"

namespace zelk {

inline constexpr uint32_t IndexFormatVersion = 2;

enum class TIndexError {
  None,
  NotFound,      // no index file at the path
  Unreadable,    // the file exists but could not be read
  Foreign,       // not an index file of this program, or of an older format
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
