#pragma once
// A name index answered straight from the bytes of its file (IndexFormat.h),
// usually a read-only mapping (TMappedIndex, IndexFile.h), without decoding
// it: a query reads the trigram lists it needs and the names of its
// candidate blocks; an entry's details and its folder chain are read when
// asked for. A query process so costs the pages it touches, not the index.
//
// Open checks the header, the section table, the chunk checksums and the
// roots; every other chunk (32 KiB) is checked when it is first read, and
// every count, offset, id and length read from it before it is used. Damage
// found after Open makes the accessor or Find throw TIndexDamaged (its
// what() a message for people); hostile bytes never cause undefined
// behaviour. CheckAll checks every chunk at once.
//
// The accessors mirror TNameIndex's (ids as there, Id < EntryCount() and
// Folder < FolderCount() are the caller's to keep); Find answers exactly what
// TNameSearch::Find answers for the same index, ascending entry ids.
//
// Cost: Open reads 48 bytes, the table and 8 bytes per 32 KiB of file. Find
// with a fragment of 3 folded bytes or more reads the smallest trigram lists
// and folds the names of the blocks (64 entries) they name; a shorter
// fragment folds every name once. Entry(Id) reads its block's details,
// EntryName(Id) its block's names.
//
// Threads: the bytes must outlive the view and not change. Every const
// member may be called from any number of threads at once.

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "IndexFormat.h"
#include "NameIndex.h"

namespace zelk {

// Damage found while reading an index that Open accepted.
class TIndexDamaged : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TIndexView {
public:
  TIndexView();
  ~TIndexView();
  TIndexView(TIndexView&&) noexcept;
  TIndexView& operator=(TIndexView&&) noexcept;

  // Views Bytes (replacing any earlier bytes); on failure the view is empty.
  TIndexStatus Open(std::string_view Bytes);
  // Checks every chunk of every section: Corrupt at the first bad one.
  TIndexStatus CheckAll() const;

  size_t RootCount() const { return FRoots.size(); }
  const TIndexRoot& Root(uint32_t Id) const { return FRoots[Id]; }
  uint32_t RootFolder(uint32_t Root) const { return FRoots[Root].Folder; }
  size_t FolderCount() const { return FFolderCount; }
  size_t EntryCount() const { return FEntryCount; }

  uint32_t FolderParent(uint32_t Folder) const;
  TFileTime FolderWriteTime(uint32_t Folder) const;
  std::string_view FolderName(uint32_t Folder) const;
  // The entry Id; its Name views the bytes.
  TIndexEntry Entry(uint32_t Id) const;
  std::string_view EntryName(uint32_t Id) const;
  uint32_t EntryFolder(uint32_t Id) const;
  std::string FolderPath(uint32_t Folder, char Delimiter) const;
  std::string EntryPath(uint32_t Id, char Delimiter) const;

  std::vector<uint32_t> Find(std::string_view Fragment, bool CaseSensitive) const;
  // Calls Visit(Id, Entry) for each id of Ids (ascending, as Find answers
  // them), reading each block's names and details once rather than once per
  // entry.
  template <typename TVisit>
  void VisitEntries(const std::vector<uint32_t>& Ids, TVisit&& Visit) const;
  // The folder of each entry of Ids (ascending), or of every entry when Ids
  // is null, in that order: each block's details are read once.
  std::vector<uint32_t> EntryFolders(const std::vector<uint32_t>* Ids) const;

  // The whole index as a model (for a refresh that changes it).
  TNameIndex ToNameIndex() const;

  static constexpr uint32_t EntriesPerBlock = 64;  // the entries that share a name block and a trigram posting

private:
  struct TSectionPlace {
    std::string_view Bytes;
    size_t FirstChunk = 0;
  };

  std::vector<TSectionPlace> FSections;  // by section kind
  std::string_view FChunkSums;
  size_t FChunkCount = 0;
  std::unique_ptr<std::atomic<uint8_t>[]> FChecked;  // per chunk: its checksum was right
  std::vector<TIndexRoot> FRoots;
  size_t FFolderCount = 0;
  size_t FEntryCount = 0;
  size_t FBlockCount = 0;
  unsigned FBucketBits = 0;

  TIndexStatus OpenChecked(std::string_view Bytes);
  void Clear();
  void CheckChunk(uint32_t Kind, size_t Chunk) const;
  std::string_view Read(uint32_t Kind, uint64_t Offset, uint64_t Length) const;
  uint32_t U32At(uint32_t Kind, uint64_t Index) const;
  uint64_t U64At(uint32_t Kind, uint64_t Index) const;
  std::string_view Block(uint32_t StartsKind, uint32_t DataKind, size_t Block) const;
  size_t BlockSize(size_t Block) const;
  // The names of one block: one after the other in Blob, entry K's ending
  // at Ends[K].
  struct TBlockNames {
    std::string_view Blob;
    std::vector<uint32_t> Ends;
    std::string_view Name(size_t K) const { return Blob.substr(K == 0 ? 0 : Ends[K - 1], Ends[K] - (K == 0 ? 0 : Ends[K - 1])); }
  };
  void BlockNames(size_t Block, TBlockNames& Names) const;
  void BlockDetails(size_t Block, size_t Upto, std::vector<TIndexEntry>& Entries) const;
  std::vector<uint32_t> PostingList(uint32_t Bucket) const;
  std::vector<uint32_t> CandidateBlocks(std::string_view Folded) const;
};

template <typename TVisit>
void TIndexView::VisitEntries(const std::vector<uint32_t>& Ids, TVisit&& Visit) const {
  TBlockNames Names;
  std::vector<TIndexEntry> Entries;
  size_t Block = SIZE_MAX;
  for (const uint32_t Id : Ids) {
    if (Id / EntriesPerBlock != Block) {
      Block = Id / EntriesPerBlock;
      BlockNames(Block, Names);
      BlockDetails(Block, Names.Ends.size() - 1, Entries);
    }
    TIndexEntry Entry = Entries[Id % EntriesPerBlock];
    Entry.Name = Names.Name(Id % EntriesPerBlock);
    Visit(Id, Entry);
  }
}

}  // namespace zelk
