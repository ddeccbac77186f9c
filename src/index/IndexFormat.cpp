/*
 * Encodes a TNameIndex into the file's bytes and decodes them back through TIndexView. EncodeIndex
 * reserves zero bytes for the header and section table. It then appends the folder and root
 * sections, the entry names and details in blocks of EntriesPerBlock with their block-start
 * tables, the trigram buckets and postings, and the chunk checksums. Only when every offset,
 * length and checksum is known are the header and table written over the reserved bytes.
 */
#include "IndexFormat.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <vector>

#include "Checksum.h"
#include "IndexLayout.h"
#include "IndexView.h"
#include "NameFolding.h"

namespace zelk {
namespace {

using namespace layout;
constexpr uint32_t EntriesPerBlock = TIndexView::EntriesPerBlock;

using TPlaces = std::array<std::pair<size_t, size_t>, SectionCount + 1>;  // offset, length by kind

// Appends the sections of the folders and roots.
void PutFolders(const TNameIndex& Index, std::string& Out, TPlaces& Places) {
  const auto Section = [&](TSection Kind, auto&& Write) {
    Places[Kind].first = Out.size();
    Write();
    Places[Kind].second = Out.size() - Places[Kind].first;
  };
  Section(Roots, [&] {
    PutVarint(Out, Index.RootCount());
    for (uint32_t R = 0; R < Index.RootCount(); ++R) {
      PutVarint(Out, Index.RootFolder(R));
      PutVarint(Out, WinTicksOf(Index.Root(R).LastComplete));
    }
  });
  Section(FolderParents, [&] {
    for (uint32_t F = 0; F < Index.FolderCount(); ++F) PutU32(Out, Index.FolderParent(F));
  });
  Section(FolderNameEnds, [&] {
    // Each folder's entry is the running total of name lengths, so the names "a" and "bc" give 1
    // and 3.
    uint32_t End = 0;  // the model keeps folder names below 4 GiB
    for (uint32_t F = 0; F < Index.FolderCount(); ++F) PutU32(Out, End += static_cast<uint32_t>(Index.FolderName(F).size()));
  });
  Section(FolderNames, [&] {
    for (uint32_t F = 0; F < Index.FolderCount(); ++F) Out.append(Index.FolderName(F));
  });
  Section(FolderTimes, [&] {
    for (uint32_t F = 0; F < Index.FolderCount(); ++F) PutU64(Out, WinTicksOf(Index.FolderWriteTime(F)));
  });
}

// Appends the names and the details, block by block, and their blocks' starts.
void PutEntries(const TNameIndex& Index, std::string& Out, TPlaces& Places) {
  const size_t Count = Index.EntryCount();
  std::vector<uint64_t> NameStarts, DetailStarts;
  Places[Names].first = Out.size();
  for (size_t Begin = 0; Begin < Count; Begin += EntriesPerBlock) {
    const auto End = static_cast<uint32_t>(std::min<size_t>(Count, Begin + EntriesPerBlock));
    // Block starts are relative to the section. The extra last start equals the section's length,
    // so block B spans from start B to start B + 1.
    NameStarts.push_back(Out.size() - Places[Names].first);
    for (auto E = static_cast<uint32_t>(Begin); E < End; ++E) PutVarint(Out, Index.EntryName(E).size());
    for (auto E = static_cast<uint32_t>(Begin); E < End; ++E) Out.append(Index.EntryName(E));
  }
  NameStarts.push_back(Out.size() - Places[Names].first);
  Places[Names].second = NameStarts.back();

  Places[Details].first = Out.size();
  for (size_t Begin = 0; Begin < Count; Begin += EntriesPerBlock) {
    const auto End = static_cast<uint32_t>(std::min<size_t>(Count, Begin + EntriesPerBlock));
    DetailStarts.push_back(Out.size() - Places[Details].first);
    // The delta baselines start again with every block, so each block can be decoded on its own.
    uint64_t Folder = 0, Write = 0, Creation = 0, Access = 0;
    uint32_t Attributes = 0;
    for (auto E = static_cast<uint32_t>(Begin); E < End; ++E) {
      const TIndexEntry Entry = Index.Entry(E);
      const uint64_t EntryWrite = WinTicksOf(Entry.LastWriteTime);
      const uint64_t EntryCreation = WinTicksOf(Entry.CreationTime), EntryAccess = WinTicksOf(Entry.LastAccessTime);
      const bool First = E == Begin;
      // For the first entry of a block, the creation and access baselines are that entry's own
      // write time.
      if (First) Creation = Access = EntryWrite;
      const bool CreatedAtWrite = EntryCreation == EntryWrite, AccessedAtWrite = EntryAccess == EntryWrite;
      // Folder ids and times may go down as well as up, so differences wrap as unsigned values and
      // are zigzag-coded. The first entry of a block is written whole.
      PutVarint(Out, First ? Entry.Folder : Zigzag(uint64_t{Entry.Folder} - Folder));
      // The attribute bits, XORed with the previous entry's (0 at a block's start), sit above bit
      // 4, the two flags in bits 3 and 2, and the type below them; the type must stay under 4.
      PutVarint(Out, uint64_t{Entry.Attributes ^ Attributes} << 4 | uint64_t{CreatedAtWrite} << 3 |
                         uint64_t{AccessedAtWrite} << 2 | static_cast<uint8_t>(Entry.Type));
      PutVarint(Out, static_cast<uint64_t>(Entry.Size));
      PutVarint(Out, First ? EntryWrite : Zigzag(EntryWrite - Write));
      // A time equal to the write time is carried by its flag alone and takes no bytes.
      if (!CreatedAtWrite) PutVarint(Out, Zigzag(EntryCreation - Creation));
      if (!AccessedAtWrite) PutVarint(Out, Zigzag(EntryAccess - Access));
      Folder = Entry.Folder;
      Write = EntryWrite;
      Creation = EntryCreation;
      Access = EntryAccess;
      Attributes = Entry.Attributes;
    }
  }
  DetailStarts.push_back(Out.size() - Places[Details].first);
  Places[Details].second = DetailStarts.back();

  for (const auto& [Kind, Starts] : {std::pair{NameBlockStarts, &NameStarts}, std::pair{DetailBlockStarts, &DetailStarts}}) {
    Places[Kind].first = Out.size();
    for (const uint64_t Start : *Starts) PutU64(Out, Start);
    Places[Kind].second = Out.size() - Places[Kind].first;
  }
}

// Calls Visit(Block, Bucket) once for each trigram bucket of each block (in
// ascending block order) that a folded name of the block holds.
template <typename TVisit>
void ForEachBlockBucket(const TNameIndex& Index, unsigned Bits, std::vector<uint32_t>& LastPlusOne, TVisit&& Visit) {
  // LastPlusOne[Bucket] holds one more than the last block that met the bucket, or 0 for none. It
  // is reset here so that both passes see the same visits.
  std::fill(LastPlusOne.begin(), LastPlusOne.end(), 0);
  std::string Folded;
  const size_t Count = Index.EntryCount();
  for (size_t Begin = 0, Block = 0; Begin < Count; Begin += EntriesPerBlock, ++Block) {
    const auto End = static_cast<uint32_t>(std::min<size_t>(Count, Begin + EntriesPerBlock));
    for (auto E = static_cast<uint32_t>(Begin); E < End; ++E) {
      Folded.clear();
      AppendFoldedName(Index.EntryName(E), Folded);
      for (size_t I = 0; I + 3 <= Folded.size(); ++I) {
        const uint32_t Bucket = TrigramBucket(Folded.data() + I, Bits);
        if (LastPlusOne[Bucket] == Block + 1) continue;
        // Visit gets the previous value, so the stored gap is Block minus it: a bucket met in
        // blocks 0 and 3 stores 0, then 3 - 1 = 2.
        Visit(static_cast<uint32_t>(Block), Bucket, LastPlusOne[Bucket]);
        LastPlusOne[Bucket] = static_cast<uint32_t>(Block + 1);
      }
    }
  }
}

// Appends the trigram table and its lists: pass one sizes each bucket's
// list, pass two fills it in place.
void PutTrigrams(const TNameIndex& Index, std::string& Out, TPlaces& Places) {
  // Buckets grow to about one per eight entries, within MinBucketBits to MaxBucketBits: 100000
  // entries ask for 12500, which 2^14 meets when the bounds allow it.
  unsigned Bits = MinBucketBits;
  while (Bits < MaxBucketBits && (size_t{1} << Bits) < Index.EntryCount() / 8) ++Bits;
  const size_t Buckets = size_t{1} << Bits;
  std::vector<uint32_t> LastPlusOne(Buckets);
  std::vector<uint64_t> Starts(Buckets + 1, 0);
  ForEachBlockBucket(Index, Bits, LastPlusOne, [&](uint32_t Block, uint32_t Bucket, uint32_t Previous) {
    Starts[Bucket + 1] += VarintLength(Block - Previous);
  });
  // Each bucket's size sits in its successor's slot, so the prefix sum turns the sizes into list
  // starts, with the total last.
  for (size_t B = 0; B < Buckets; ++B) Starts[B + 1] += Starts[B];
  // The bucket table stores 32-bit starts, so lists beyond that size cannot be written.
  if (Starts[Buckets] > UINT32_MAX) throw std::length_error("name index: trigram lists beyond 4 GiB");

  Places[TrigramBuckets].first = Out.size();
  for (const uint64_t Start : Starts) PutU32(Out, static_cast<uint32_t>(Start));
  Places[TrigramBuckets].second = Out.size() - Places[TrigramBuckets].first;

  Places[Postings].first = Out.size();
  Out.resize(Out.size() + Starts[Buckets]);
  std::vector<uint64_t> Cursor(Starts.begin(), Starts.end() - 1);
  char* Lists = Out.data() + Places[Postings].first;
  ForEachBlockBucket(Index, Bits, LastPlusOne, [&](uint32_t Block, uint32_t Bucket, uint32_t Previous) {
    for (uint32_t V = Block - Previous;; V >>= 7) {
      // Seven-bit groups, low first, with the high bit marking that more follow. This must take as
      // many bytes as VarintLength gave in pass one, or a list would run into the next.
      Lists[Cursor[Bucket]++] = static_cast<char>(V >= 0x80 ? (V & 0x7F) | 0x80 : V);
      if (V < 0x80) break;
    }
  });
  Places[Postings].second = Starts[Buckets];
}

}  // namespace

std::string EncodeIndex(const TNameIndex& Index) {
  const size_t TableEnd = HeaderSize + SectionCount * TableEntrySize;
  std::string Out(TableEnd, '\0');
  Out.reserve(TableEnd + Index.EntryNameBlob().size() * 3 + Index.EntryCount() * 8 + 4096);
  TPlaces Places{};
  PutFolders(Index, Out, Places);
  PutEntries(Index, Out, Places);
  PutTrigrams(Index, Out, Places);

  // The chunk checksums of every section, and of them each section's own.
  std::array<uint64_t, SectionCount + 1> TableSums{};
  Places[Checksums].first = Out.size();
  // Kinds 1 to SectionCount - 1 get a checksum per ChunkSize piece, and each table checksum is
  // taken over those sums. The checksums section then gets one checksum over all of it.
  for (uint32_t Kind = 1; Kind < SectionCount; ++Kind) {
    const size_t First = Out.size();
    for (size_t At = 0; At < Places[Kind].second; At += ChunkSize)
      PutU64(Out, Checksum64(std::string_view(Out).substr(Places[Kind].first + At,
                                                          std::min(ChunkSize, Places[Kind].second - At))));
    TableSums[Kind] = Checksum64(std::string_view(Out).substr(First));
  }
  Places[Checksums].second = Out.size() - Places[Checksums].first;
  TableSums[Checksums] = Checksum64(std::string_view(Out).substr(Places[Checksums].first));

  std::string Head(Magic, sizeof Magic);
  PutU32(Head, IndexFormatVersion);
  PutU32(Head, ByteOrderMark);
  PutU32(Head, HeaderSize);
  PutU32(Head, SectionCount);
  // The header and table take the place of the reserved bytes, so Out.size() is already the final
  // size.
  PutU64(Head, Out.size());  // the file size
  PutU64(Head, Index.EntryCount());
  std::string Table;
  for (uint32_t Kind = 1; Kind <= SectionCount; ++Kind) {
    PutU32(Table, Kind);
    PutU32(Table, 0);
    PutU64(Table, Places[Kind].first);
    PutU64(Table, Places[Kind].second);
    PutU64(Table, TableSums[Kind]);
  }
  PutU64(Head, Checksum64(Head + Table));
  Out.replace(0, HeaderSize, Head);
  Out.replace(HeaderSize, Table.size(), Table);
  return Out;
}

TIndexStatus DecodeIndex(std::string_view Bytes, TNameIndex& Out) {
  // Out is emptied at the start and again on any failure, so a partial decode is never left in it.
  Out = TNameIndex();
  TIndexStatus Status;
  try {
    TIndexView View;
    Status = View.Open(Bytes);
    // CheckAll runs only after Open succeeds, and ToNameIndex only after both have succeeded.
    if (Status.Ok()) Status = View.CheckAll();
    if (Status.Ok()) Out = View.ToNameIndex();
  } catch (const TIndexDamaged& Error) {
    Status = TIndexStatus{TIndexError::Corrupt, Error.what()};
  } catch (const std::length_error&) {
    Status = TIndexStatus{TIndexError::Corrupt, "the index is damaged (too large)"};
  } catch (const std::bad_alloc&) {
    Status = TIndexStatus{TIndexError::Corrupt, "the index is too large for the memory of this process"};
  }
  if (!Status.Ok()) Out = TNameIndex();
  return Status;
}

}  // namespace zelk
