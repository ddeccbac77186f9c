#pragma once
// Substring queries on the entry names of a TNameIndex.
//
// Find(Fragment, CaseSensitive) answers the ids of the entries whose name
// holds Fragment, ascending (the order the entries were added). Case
// sensitive: Fragment's bytes occur in the name's bytes. Otherwise: the
// folded characters of Fragment occur in the folded characters of the name
// (NameFolding.h: the rule of the name masks; a stray byte only equals the
// same stray byte). An empty Fragment selects every entry.
//
// How: the folded names lie in one blob. A fragment of three folded bytes or
// more is looked up in a trigram table (each bucket lists, delta-coded, the
// entries whose folded name holds a trigram hashing to it); the smallest
// lists are intersected and each candidate is then confirmed exactly (so a
// single CJK character, three bytes in UTF-8, is one trigram lookup). A
// shorter fragment (one or two ASCII characters, one Greek letter) is found
// by one scan over the blob that jumps to the next name after each hit. A
// case-sensitive fragment that is not valid UTF-8 scans the names
// themselves, as its bytes may lie inside characters that folding changes.
//
// Building costs two passes over the folded names; memory is about the
// names' size twice plus 1.5 to 2 bytes per trigram occurrence plus 8 bytes
// per bucket (one bucket per entry, at least 1024). The index must outlive
// the searcher and not change while it lives. Threads: Find may run on any
// number of threads at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "NameIndex.h"

namespace zelk {

class TNameSearch {
public:
  explicit TNameSearch(const TNameIndex& Index);

  std::vector<uint32_t> Find(std::string_view Fragment, bool CaseSensitive) const;

  // The folded name of an entry, as Find compares it.
  std::string_view FoldedName(uint32_t Entry) const {
    return std::string_view(FFolded).substr(FFoldedOffsets[Entry], FFoldedOffsets[Entry + 1] - FFoldedOffsets[Entry]);
  }
  // Bytes held beside the index, for reports.
  size_t MemoryBytes() const;

private:
  const TNameIndex& FIndex;
  std::string FFolded;
  std::vector<uint32_t> FFoldedOffsets;
  unsigned FBucketBits = 10;
  std::vector<uint32_t> FBucketStarts;  // buckets + 1 offsets into FPostings
  std::vector<uint8_t> FPostings;

  uint32_t BucketOf(const char* Trigram) const;
  template <typename Confirm>
  void Scan(std::string_view Blob, const std::vector<uint32_t>& Offsets, std::string_view Needle, Confirm&& Accept,
            std::vector<uint32_t>& Out) const;
  std::vector<uint32_t> Candidates(std::string_view Folded) const;
};

}  // namespace zelk
