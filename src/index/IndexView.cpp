/*
 * Checks and reads a name index in place from its file bytes. Open validates the header, the
 * section table, the chunk checksum column and the roots, and fills FSections with one view per
 * section kind, numbering chunks across kinds. Every later read goes through Read, which checks
 * each chunk it touches once and throws TIndexDamaged on any bad checksum, offset or value. Names
 * and details are stored in blocks of EntriesPerBlock entries and decoded a whole block at a time
 * by BlockNames and BlockDetails. Find picks candidate blocks from trigram posting lists, folds
 * their names and scans them, and ToNameIndex decodes everything back into a TNameIndex.
 */
#include "IndexView.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "Checksum.h"
#include "IndexLayout.h"
#include "NameFolding.h"

namespace zelk {
namespace {

using namespace layout;

// Corrupt builds a status for damage that Open's own checks find; Damaged throws instead, for
// damage a later read finds, so accessors need no status path; Open turns such a throw back into a
// Corrupt status.
TIndexStatus Failure(TIndexError Error, std::string Message) { return TIndexStatus{Error, std::move(Message)}; }
std::string DamageMessage(const char* What) { return std::string("the index is damaged (") + What + ")"; }
TIndexStatus Corrupt(const char* What) { return Failure(TIndexError::Corrupt, DamageMessage(What)); }
[[noreturn]] void Damaged(const char* What) { throw TIndexDamaged(DamageMessage(What)); }

// Rounds up: a section of 0 bytes has no chunk, and one of ChunkSize + 1 bytes has two, the last
// of them short.
size_t ChunksOf(uint64_t Length) { return static_cast<size_t>((Length + ChunkSize - 1) / ChunkSize); }

// Adds a delimiter only when Path is not empty and does not already end in one, so a root stored
// with its final delimiter gives no doubled one: root "/" and part "a" give "/a".
void AppendPart(std::string& Path, std::string_view Part, char Delimiter) {
  if (!Path.empty() && Path.back() != Delimiter) Path += Delimiter;
  Path.append(Part);
}

// Compares whole characters rather than bytes, so the needle matches only where every unit lines
// up, never inside a multibyte character of Text.
bool UnitsContain(std::string_view Text, const std::vector<uint32_t>& Needle) {
  const std::vector<uint32_t> Units = Utf8Units(Text);
  return std::search(Units.begin(), Units.end(), Needle.begin(), Needle.end()) != Units.end();
}

// Walks one posting list: block ids, ascending, each below Limit.
class TPostingReader {
public:
  // Ids are coded as gaps: each id is the previous id plus one plus the gap, so gaps 0, 0, 3 give
  // blocks 0, 1, 5, and the list is strictly ascending by construction.
  TPostingReader(std::string_view Bytes, size_t Limit) : FReader(Bytes), FLimit(Limit) {}
  bool Next(uint32_t& Block) {
    if (FReader.AtEnd()) return false;
    const uint64_t Gap = FReader.Varint();
    const uint64_t Id = FNext + Gap;
    // Gap is tested against Limit on its own, so a huge gap cannot wrap FNext + Gap round to a
    // small id that would pass the second test.
    if (FReader.Failed() || Gap >= FLimit || Id >= FLimit) Damaged("trigram lists");
    Block = static_cast<uint32_t>(Id);
    FNext = Id + 1;
    return true;
  }

private:
  TVarintReader FReader;
  uint64_t FLimit;
  uint64_t FNext = 0;
};

// Finds Needle (not empty) in the names of a block, each name by itself
// (Ends: where each ends in Blob); adds First + K for each name K that holds
// it and that Accept(K) accepts, ascending.
template <typename TAccept>
void ScanNames(std::string_view Blob, const std::vector<uint32_t>& Ends, std::string_view Needle, uint32_t First,
               TAccept&& Accept, std::vector<uint32_t>& Out) {
  // Entry only moves forward because matches are found left to right; after a match in name K the
  // search resumes at the start of name K + 1, so each name is added at most once and ids stay
  // ascending.
  size_t Entry = 0, From = 0;
  for (size_t At; (At = Blob.find(Needle, From)) != std::string_view::npos;) {
    while (Ends[Entry] <= At) ++Entry;  // At lies inside the blob, so before its last end
    // A match that runs past the end of its name spans two names and is skipped: with Ends {3, 7}
    // over "abcdefg", "cd" starts at 2 in name 0 but ends at 4, beyond 3, so the search goes on
    // from 3.
    if (At + Needle.size() <= Ends[Entry] && Accept(Entry)) {
      Out.push_back(First + static_cast<uint32_t>(Entry));
      if (++Entry == Ends.size()) break;
      From = Ends[Entry - 1];
    } else {
      From = At + 1;
    }
  }
}

// Copies N bytes from Source to Target with the ASCII capitals made small,
// eight at a time; false (and Target unfinished) at the first byte beyond
// ASCII.
bool LowerAscii(const char* Source, size_t N, char* Target) {
  // With every byte below 0x80, adding 0x3F (0x80 - 'A') sets a byte's high bit only for bytes
  // from 'A' up, and adding 0x80 - 'Z' - 1 sets it only for bytes above 'Z'; no sum reaches 0x100,
  // so no carry crosses into the next byte. For 'M' (0x4D) the sums are 0x8C and 0x72, so only the
  // first has the high bit, 0x20 is set and 'm' results.
  constexpr uint64_t Ones = 0x0101010101010101ULL, Highs = 0x8080808080808080ULL;
  size_t I = 0;
  for (; I + 8 <= N; I += 8) {
    uint64_t Word;
    std::memcpy(&Word, Source + I, 8);
    if (Word & Highs) return false;
    // The high bit of each byte: at least 'A' and not beyond 'Z'.
    const uint64_t Capitals = (Word + (0x80 - 'A') * Ones) & ~(Word + (0x80 - 'Z' - 1) * Ones) & Highs;
    Word |= Capitals >> 2;  // 0x80 >> 2: the bit of small letters
    std::memcpy(Target + I, &Word, 8);
  }
  for (; I < N; ++I) {
    const char C = Source[I];
    if (static_cast<uint8_t>(C) >= 0x80) return false;
    Target[I] = C >= 'A' && C <= 'Z' ? static_cast<char>(C + ('a' - 'A')) : C;
  }
  return true;
}

// The folded names of a block, one after the other in Buffer (which only
// grows, its first Size bytes the answer), each ending at Ends[K]: ASCII
// names (the most) eight bytes at a time, others character by character.
size_t FoldBlock(std::string_view Names, const std::vector<uint32_t>& NameEnds, std::string& Buffer,
                 std::string& Scratch, std::vector<uint32_t>& Ends) {
  const auto Room = [&Buffer](size_t Size) {
    // Grows at least twofold, so a block of many non-ASCII names resizes the buffer only a few
    // times; the buffer never shrinks and is reused for every block of one Find.
    if (Buffer.size() < Size) Buffer.resize(std::max(Size, 2 * Buffer.size()));
  };
  Room(Names.size());
  // Lowering ASCII keeps every length, so when the whole block is ASCII the original ends serve
  // the folded names unchanged.
  if (LowerAscii(Names.data(), Names.size(), Buffer.data())) {
    Ends = NameEnds;
    return Names.size();
  }
  Ends.clear();
  size_t Size = 0;
  uint32_t Begin = 0;
  for (const uint32_t End : NameEnds) {
    const std::string_view Name = Names.substr(Begin, End - Begin);
    Begin = End;
    Room(Size + Name.size());
    // An ASCII name is lowered in place at its position. Only a name with other bytes goes through
    // AppendFoldedName, whose result may differ in length, which is why Ends is rebuilt from Size.
    if (LowerAscii(Name.data(), Name.size(), Buffer.data() + Size)) {
      Size += Name.size();
    } else {
      Scratch.clear();
      AppendFoldedName(Name, Scratch);
      Room(Size + Scratch.size());
      std::memcpy(Buffer.data() + Size, Scratch.data(), Scratch.size());
      Size += Scratch.size();
    }
    Ends.push_back(static_cast<uint32_t>(Size));
  }
  return Size;
}

}  // namespace

// Moving transfers the section views and flags; the views still point at the caller's bytes, which
// must then outlive the new owner.
TIndexView::TIndexView() = default;
TIndexView::~TIndexView() = default;
TIndexView::TIndexView(TIndexView&&) noexcept = default;
TIndexView& TIndexView::operator=(TIndexView&&) noexcept = default;

void TIndexView::Clear() { *this = TIndexView(); }

TIndexStatus TIndexView::Open(std::string_view Bytes) {
  // Cleared first so that no field of an earlier file survives; on failure it is cleared again,
  // because OpenChecked fills fields as it goes.
  Clear();
  TIndexStatus Status;
  try {
    // OpenChecked reads the roots through Read, which throws on a bad chunk; that throw, like any
    // other TIndexDamaged, becomes a Corrupt status here.
    Status = OpenChecked(Bytes);
  } catch (const TIndexDamaged& Error) {
    Status = Failure(TIndexError::Corrupt, Error.what());
  }
  if (!Status.Ok()) Clear();
  return Status;
}

TIndexStatus TIndexView::OpenChecked(std::string_view Bytes) {
  const auto Truncated = [](std::string Where) {
    return Failure(TIndexError::Truncated, "the index is truncated (" + Where + ")");
  };
  // A file shorter than the magic that matches its start is a cut-off index; any other short file
  // is not an index of this program at all.
  if (Bytes.size() < sizeof Magic)
    return Bytes == std::string_view(Magic, Bytes.size()) ? Truncated("its header is incomplete")
                                                           : Failure(TIndexError::Foreign, "not a name index of this program");
  if (std::memcmp(Bytes.data(), Magic, sizeof Magic) != 0)
    return Failure(TIndexError::Foreign, "not a name index of this program");
  if (Bytes.size() < 12) return Truncated("its header is incomplete");
  const uint32_t Version = GetU32(Bytes.data() + 8);
  // Checked before the checksum, so a file of a newer format, whose header may be laid out
  // differently, is reported as newer rather than as damaged.
  if (Version > IndexFormatVersion)
    return Failure(TIndexError::NewerVersion, "the index has format version " + std::to_string(Version) +
                                                  ", newer than this program reads (" +
                                                  std::to_string(IndexFormatVersion) + ")");
  if (Bytes.size() < HeaderSize) return Truncated("its header is incomplete");
  const char* H = Bytes.data();
  if (GetU32(H + 12) != ByteOrderMark)
    return Failure(TIndexError::Foreign, "the index has a byte order or layout this program does not know");
  const uint32_t Sections = GetU32(H + 20);
  if (GetU32(H + 16) != HeaderSize || Sections > 64) return Corrupt("header");
  // Sections is at most 64 by now, so this product cannot overflow.
  const size_t TableEnd = HeaderSize + Sections * TableEntrySize;
  if (Bytes.size() < TableEnd) return Truncated("in its section table");
  // The checksum covers the header's first HeaderChecked bytes followed by the whole section
  // table.
  std::string Checked(Bytes.substr(0, HeaderChecked));
  Checked.append(Bytes.substr(HeaderSize, TableEnd - HeaderSize));
  if (Checksum64(Checked) != GetU64(H + 40)) return Corrupt("header checksum");
  // Only now is the version known to be no bit flip.
  if (Version < IndexFormatVersion)
    return Failure(TIndexError::Foreign, "the index has format version " + std::to_string(Version) +
                                             ", older than this program reads (" +
                                             std::to_string(IndexFormatVersion) + ")");
  if (Sections != SectionCount) return Corrupt("header");
  const uint64_t FileSize = GetU64(H + 24);
  // The stored size must match the bytes exactly: fewer bytes means truncation, more bytes means
  // damage.
  if (FileSize > Bytes.size())
    return Truncated(std::to_string(Bytes.size()) + " of " + std::to_string(FileSize) + " bytes");
  if (FileSize < Bytes.size()) return Corrupt("bytes after its end");

  // The table: every kind once, inside the file; the chunks' places.
  FSections.assign(SectionCount + 1, TSectionPlace{});
  std::vector<uint64_t> TableSums(SectionCount + 1, 0);
  std::vector<bool> Seen(SectionCount + 1, false);
  for (uint32_t I = 0; I < Sections; ++I) {
    const char* T = H + HeaderSize + I * TableEntrySize;
    const uint32_t Kind = GetU32(T);
    const uint64_t Offset = GetU64(T + 8), Length = GetU64(T + 16);
    // Offset is tested against FileSize before Length is compared with FileSize - Offset, so the
    // subtraction cannot wrap. Requiring Offset to be at least TableEnd keeps sections clear of
    // the header and table. With Sections equal to SectionCount and no kind seen twice, every kind
    // appears exactly once.
    if (Kind < 1 || Kind > SectionCount || Seen[Kind] || GetU32(T + 4) != 0 || Offset < TableEnd ||
        Offset > FileSize || Length > FileSize - Offset)
      return Corrupt("section table");
    Seen[Kind] = true;
    FSections[Kind].Bytes = Bytes.substr(Offset, Length);
    TableSums[Kind] = GetU64(T + 24);
  }
  // Chunks are numbered across kinds 1 to SectionCount - 1 in kind order: chunk C of a kind is
  // number FirstChunk + C, which indexes both FChunkSums and FChecked.
  for (uint32_t Kind = 1; Kind < SectionCount; ++Kind) {
    FSections[Kind].FirstChunk = FChunkCount;
    FChunkCount += ChunksOf(FSections[Kind].Bytes.size());
  }
  FChunkSums = FSections[Checksums].Bytes;
  // The chunk sums need 8 bytes per numbered chunk and are checked whole here; each section's
  // slice of them must then match that section's table sum, tying the per-chunk sums to the
  // checksummed table.
  if (FChunkSums.size() != FChunkCount * 8 || Checksum64(FChunkSums) != TableSums[Checksums])
    return Corrupt("chunk checksums");
  for (uint32_t Kind = 1; Kind < SectionCount; ++Kind)
    if (Checksum64(FChunkSums.substr(FSections[Kind].FirstChunk * 8, ChunksOf(FSections[Kind].Bytes.size()) * 8)) !=
        TableSums[Kind])
      return Corrupt("chunk checksums");
  // One flag per chunk, starting at zero: no chunk's data is trusted until CheckChunk has compared
  // it.
  FChecked = std::make_unique<std::atomic<uint8_t>[]>(FChunkCount);

  // The sizes of the fixed columns agree with each other and the header.
  const uint64_t Folders = FSections[FolderParents].Bytes.size() / 4;
  const uint64_t Entries = GetU64(H + 32);
  const uint64_t Buckets = FSections[TrigramBuckets].Bytes.size() / 4;
  // Parents, name ends and write times are parallel columns of 4, 4 and 8 bytes per folder, and
  // the parent column sets the count.
  if (FSections[FolderParents].Bytes.size() % 4 != 0 || Folders >= UINT32_MAX ||
      FSections[FolderNameEnds].Bytes.size() != Folders * 4 || FSections[FolderTimes].Bytes.size() != Folders * 8)
    return Corrupt("folders");
  if (Entries >= UINT32_MAX) return Corrupt("entry count");
  FFolderCount = static_cast<size_t>(Folders);
  FEntryCount = static_cast<size_t>(Entries);
  // Blocks round up: 130 entries give 3 blocks, the last holding 2. Each starts column has one
  // more offset than there are blocks, the last offset being the end of the data.
  FBlockCount = (FEntryCount + EntriesPerBlock - 1) / EntriesPerBlock;
  if (FSections[NameBlockStarts].Bytes.size() != (FBlockCount + 1) * 8 ||
      FSections[DetailBlockStarts].Bytes.size() != (FBlockCount + 1) * 8)
    return Corrupt("entry count");
  // The bucket column holds one start per bucket plus a final end, so Buckets - 1 must be a power
  // of two: 4097 values give 4096 buckets and FBucketBits 12.
  if (FSections[TrigramBuckets].Bytes.size() % 4 != 0 || Buckets < 2 || ((Buckets - 1) & (Buckets - 2)) != 0)
    return Corrupt("trigram table");
  FBucketBits = static_cast<unsigned>(std::countr_zero(Buckets - 1));
  if (FBucketBits < MinBucketBits || FBucketBits > MaxBucketBits) return Corrupt("trigram table");

  // The roots, in the order of their folders, each a folder without parent.
  TVarintReader R(Read(Roots, 0, FSections[Roots].Bytes.size()));
  // Roots are a varint count, then each root's folder id and completion ticks. The count is
  // bounded by Folders before the loop, so a damaged count cannot make the loop run long.
  const uint64_t RootCount = R.Varint();
  if (RootCount > Folders) return Corrupt("roots");
  for (uint64_t I = 0; I < RootCount; ++I) {
    const uint64_t Folder = R.Varint();
    const uint64_t Complete = R.Varint();
    // Strictly ascending folder ids with no parent are what ToNameIndex relies on when it meets
    // roots in folder order.
    if (R.Failed() || Folder >= Folders || (!FRoots.empty() && Folder <= FRoots.back().Folder) ||
        FolderParent(static_cast<uint32_t>(Folder)) != NoFolder)
      return Corrupt("roots");
    FRoots.push_back(TIndexRoot{std::string(FolderName(static_cast<uint32_t>(Folder))), static_cast<uint32_t>(Folder),
                                FileTimeOfWinTicks(Complete)});
  }
  if (!R.AtEnd()) return Corrupt("roots");
  return {};
}

// Stops at the first bad chunk. Chunks already flagged are skipped, and every chunk checked here
// stays flagged for later reads.
TIndexStatus TIndexView::CheckAll() const {
  try {
    for (uint32_t Kind = 1; Kind < SectionCount; ++Kind)
      for (size_t Chunk = 0; Chunk < ChunksOf(FSections[Kind].Bytes.size()); ++Chunk) CheckChunk(Kind, Chunk);
  } catch (const TIndexDamaged& Error) {
    return Failure(TIndexError::Corrupt, Error.what());
  }
  return {};
}

void TIndexView::CheckChunk(uint32_t Kind, size_t Chunk) const {
  const TSectionPlace& Section = FSections[Kind];
  std::atomic<uint8_t>& Checked = FChecked[Section.FirstChunk + Chunk];
  // A relaxed flag is enough because it only saves work: a thread that still sees zero checks the
  // same unchanging bytes again and gets the same result.
  if (Checked.load(std::memory_order_relaxed) != 0) return;
  // The last chunk of a section may be shorter; substr clips it to the section's end.
  const std::string_view Bytes = Section.Bytes.substr(Chunk * ChunkSize, ChunkSize);
  if (Checksum64(Bytes) != GetU64(FChunkSums.data() + (Section.FirstChunk + Chunk) * 8)) Damaged("section checksum");
  Checked.store(1, std::memory_order_relaxed);
}

std::string_view TIndexView::Read(uint32_t Kind, uint64_t Offset, uint64_t Length) const {
  const std::string_view Bytes = FSections[Kind].Bytes;
  // Offset is bounded first so that Bytes.size() - Offset cannot wrap.
  if (Offset > Bytes.size() || Length > Bytes.size() - Offset) Damaged("an offset beyond its section");
  // Every chunk the range touches is checked: with 32 KiB chunks, 16 bytes at offset 32760 span
  // chunks 0 and 1. An empty range checks none.
  if (Length > 0)
    for (size_t Chunk = Offset / ChunkSize; Chunk <= (Offset + Length - 1) / ChunkSize; ++Chunk) CheckChunk(Kind, Chunk);
  return Bytes.substr(Offset, Length);
}

uint32_t TIndexView::U32At(uint32_t Kind, uint64_t Index) const { return GetU32(Read(Kind, Index * 4, 4).data()); }
uint64_t TIndexView::U64At(uint32_t Kind, uint64_t Index) const { return GetU64(Read(Kind, Index * 8, 8).data()); }

uint32_t TIndexView::FolderParent(uint32_t Folder) const {
  const uint32_t Parent = U32At(FolderParents, Folder);
  // Parents must have smaller ids. This makes every walk up the parent chain end, and lets
  // ToNameIndex add each parent before its subfolders.
  if (Parent != NoFolder && Parent >= Folder) Damaged("folders");
  return Parent;
}

TFileTime TIndexView::FolderWriteTime(uint32_t Folder) const {
  return FileTimeOfWinTicks(U64At(FolderTimes, Folder));
}

std::string_view TIndexView::FolderName(uint32_t Folder) const {
  // Name ends are cumulative offsets into the names section: folder F's name runs from folder F -
  // 1's end, or from 0 for the first folder.
  const uint32_t Begin = Folder == 0 ? 0 : U32At(FolderNameEnds, Folder - 1);
  const uint32_t End = U32At(FolderNameEnds, Folder);
  if (Begin > End) Damaged("folders");
  return Read(FolderNames, Begin, End - Begin);
}

std::string_view TIndexView::Block(uint32_t StartsKind, uint32_t DataKind, size_t Block) const {
  const uint64_t Begin = U64At(StartsKind, Block), End = U64At(StartsKind, Block + 1);
  if (Begin > End) Damaged("entries");
  return Read(DataKind, Begin, End - Begin);
}

size_t TIndexView::BlockSize(size_t Block) const {
  // The last block may be partial: with 130 entries, block 2 holds 130 - 128 = 2.
  return std::min<size_t>(EntriesPerBlock, FEntryCount - Block * EntriesPerBlock);
}

void TIndexView::BlockNames(size_t Block, TBlockNames& Names) const {
  // A name block is the varint length of each name, followed by the names back to back.
  TVarintReader R(this->Block(NameBlockStarts, layout::Names, Block));
  const size_t Count = BlockSize(Block);
  Names.Ends.resize(Count);
  uint64_t End = 0;
  for (size_t K = 0; K < Count; ++K) {
    End += R.Varint();
    if (End > UINT32_MAX) R.Fail();
    Names.Ends[K] = static_cast<uint32_t>(End);
  }
  // The bytes after the lengths must be exactly the names' total length, no more and no less.
  if (R.Failed() || R.Left() != End) Damaged("names");
  Names.Blob = R.Rest();
}

// Each entry is coded against the one before it, so entries 0 to Upto are all decoded to reach
// Upto, and Entries ends with entry Upto.
void TIndexView::BlockDetails(size_t Block, size_t Upto, std::vector<TIndexEntry>& Entries) const {
  TVarintReader R(this->Block(DetailBlockStarts, Details, Block));
  Entries.clear();
  uint64_t Folder = 0, Write = 0, Creation = 0, Access = 0, Attributes = 0;
  for (size_t K = 0; K <= Upto; ++K) {
    TIndexEntry Entry;
    // The first entry's folder and write time are absolute; later ones are zigzag deltas from the
    // previous entry. Attributes are XOR deltas held in the flags from bit 4 up, and the type is
    // in the low two bits.
    Folder = K == 0 ? R.Varint() : Folder + Unzigzag(R.Varint());
    const uint64_t Flags = R.Varint();
    Attributes ^= Flags >> 4;
    Entry.Size = static_cast<int64_t>(R.Varint());
    Write = K == 0 ? R.Varint() : Write + Unzigzag(R.Varint());
    // For the first entry, the creation and access bases are its own write time, so their deltas
    // are relative to it.
    if (K == 0) Creation = Access = Write;
    // Flag 8 says creation equals the write time and flag 4 says the same for access; a delta is
    // stored only when the flag is clear, so the varint is read only then.
    Creation = Flags & 8 ? Write : Creation + Unzigzag(R.Varint());
    Access = Flags & 4 ? Write : Access + Unzigzag(R.Varint());
    Entry.LastWriteTime = FileTimeOfWinTicks(Write);
    Entry.CreationTime = FileTimeOfWinTicks(Creation);
    Entry.LastAccessTime = FileTimeOfWinTicks(Access);
    // Checked once per record, before the entry is added to Entries.
    if (R.Failed() || Folder >= FFolderCount || Attributes > UINT32_MAX) Damaged("entry details");
    Entry.Folder = static_cast<uint32_t>(Folder);
    Entry.Type = static_cast<TEntryType>(Flags & 3);
    Entry.Attributes = static_cast<uint32_t>(Attributes);
    Entries.push_back(Entry);
  }
  // Leftover bytes can be judged only when the whole block was decoded; a partial decode leaves
  // later records unread.
  if (Upto + 1 == BlockSize(Block) && !R.AtEnd()) Damaged("entry details");
}

TIndexEntry TIndexView::Entry(uint32_t Id) const {
  std::vector<TIndexEntry> Entries;
  BlockDetails(Id / EntriesPerBlock, Id % EntriesPerBlock, Entries);
  // Entries.back() is entry Id itself, the last one decoded.
  TIndexEntry Entry = Entries.back();
  Entry.Name = EntryName(Id);
  return Entry;
}

uint32_t TIndexView::EntryFolder(uint32_t Id) const {
  std::vector<TIndexEntry> Entries;
  BlockDetails(Id / EntriesPerBlock, Id % EntriesPerBlock, Entries);
  return Entries.back().Folder;
}

// A null Ids decodes every block in turn. Otherwise the last decoded block is kept while ids stay
// in it, so ascending ids decode each block once; ids out of order are still answered, but blocks
// are decoded again.
std::vector<uint32_t> TIndexView::EntryFolders(const std::vector<uint32_t>* Ids) const {
  std::vector<uint32_t> Folders;
  std::vector<TIndexEntry> Entries;
  if (Ids == nullptr) {
    Folders.reserve(FEntryCount);
    for (size_t Block = 0; Block < FBlockCount; ++Block) {
      BlockDetails(Block, BlockSize(Block) - 1, Entries);
      for (const TIndexEntry& Entry : Entries) Folders.push_back(Entry.Folder);
    }
    return Folders;
  }
  Folders.reserve(Ids->size());
  size_t Block = SIZE_MAX;
  for (const uint32_t Id : *Ids) {
    if (Id / EntriesPerBlock != Block) {
      Block = Id / EntriesPerBlock;
      BlockDetails(Block, BlockSize(Block) - 1, Entries);
    }
    Folders.push_back(Entries[Id % EntriesPerBlock].Folder);
  }
  return Folders;
}

std::string_view TIndexView::EntryName(uint32_t Id) const {
  TBlockNames Names;
  BlockNames(Id / EntriesPerBlock, Names);
  return Names.Name(Id % EntriesPerBlock);
}

std::string TIndexView::FolderPath(uint32_t Folder, char Delimiter) const {
  std::vector<uint32_t> Chain;
  // Collects the chain up to the root, then appends names from the root down.
  for (uint32_t F = Folder; F != NoFolder; F = FolderParent(F)) Chain.push_back(F);
  std::string Path;
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) AppendPart(Path, FolderName(*It), Delimiter);
  return Path;
}

std::string TIndexView::EntryPath(uint32_t Id, char Delimiter) const {
  const TIndexEntry Details = Entry(Id);
  std::string Path = FolderPath(Details.Folder, Delimiter);
  AppendPart(Path, Details.Name, Delimiter);
  return Path;
}

std::vector<uint32_t> TIndexView::CandidateBlocks(std::string_view Folded) const {
  // Takes each distinct bucket of the fragment's three-byte windows, so "abcd" gives "abc" and
  // "bcd". Several trigrams can share a bucket, so the lists name a superset of the blocks that
  // hold the fragment.
  std::vector<uint32_t> Buckets;
  for (size_t I = 0; I + 3 <= Folded.size(); ++I) Buckets.push_back(TrigramBucket(Folded.data() + I, FBucketBits));
  std::sort(Buckets.begin(), Buckets.end());
  Buckets.erase(std::unique(Buckets.begin(), Buckets.end()), Buckets.end());
  std::vector<std::string_view> Lists;
  for (const uint32_t B : Buckets) {
    const uint32_t Begin = U32At(TrigramBuckets, B), End = U32At(TrigramBuckets, B + 1);
    if (Begin > End) Damaged("trigram table");
    Lists.push_back(Read(Postings, Begin, End - Begin));
  }
  // Shortest lists first, so the running result is small from the start.
  std::sort(Lists.begin(), Lists.end(), [](std::string_view A, std::string_view B) { return A.size() < B.size(); });

  std::vector<uint32_t> Result;
  TPostingReader First(Lists.front(), FBlockCount);
  for (uint32_t Id; First.Next(Id);) Result.push_back(Id);
  // Result is the intersection so far; stopping early leaves extra candidates for the scan to
  // reject, and an empty result ends the loop.
  for (size_t K = 1; K < Lists.size() && !Result.empty(); ++K) {
    // Decoding a long list costs more than confirming a few candidates.
    if (Lists[K].size() > Result.size() * 16) break;
    TPostingReader List(Lists[K], FBlockCount);
    size_t Kept = 0;
    uint32_t Id = 0;
    bool More = List.Next(Id);
    // Both lists ascend, so one pass merges them, and kept ids are compacted to the front of
    // Result in place.
    for (const uint32_t Candidate : Result) {
      while (More && Id < Candidate) More = List.Next(Id);
      if (!More) break;
      if (Id == Candidate) Result[Kept++] = Candidate;
    }
    Result.resize(Kept);
  }
  return Result;
}

std::vector<uint32_t> TIndexView::Find(std::string_view Fragment, bool CaseSensitive) const {
  std::vector<uint32_t> Out;
  // An empty fragment matches every entry, as ids 0 to EntryCount() - 1.
  if (Fragment.empty()) {
    Out.resize(FEntryCount);
    std::iota(Out.begin(), Out.end(), 0u);
    return Out;
  }
  const bool Valid = IsValidUtf8(Fragment);
  const std::string Folded = FoldedName(Fragment);
  // Valid UTF-8 matches folded byte by byte only on whole characters; a
  // fragment with stray bytes is compared character by character.
  const std::vector<uint32_t> Units = Valid || CaseSensitive ? std::vector<uint32_t>() : Utf8Units(Folded);
  // Only a valid fragment is sure to stay whole in the folded names.
  const bool ByTrigrams = Folded.size() >= 3 && (Valid || !CaseSensitive);

  TBlockNames Names;
  std::string FoldBuffer, Scratch;
  std::vector<uint32_t> FoldedEnds;
  // Blocks are scanned in ascending order and ScanNames adds ascending ids within a block, so Out
  // ends up ascending without sorting.
  const auto ScanBlock = [&](size_t Block) {
    BlockNames(Block, Names);
    const auto First = static_cast<uint32_t>(Block * EntriesPerBlock);
    if (CaseSensitive) {
      // Case-sensitive search compares the raw name bytes with the raw fragment.
      ScanNames(Names.Blob, Names.Ends, Fragment, First, [](size_t) { return true; }, Out);
      return;
    }
    // FoldBlock may move the buffer: its data() is read after it.
    const size_t FoldedSize = FoldBlock(Names.Blob, Names.Ends, FoldBuffer, Scratch, FoldedEnds);
    const std::string_view FoldedBlob(FoldBuffer.data(), FoldedSize);
    // For a fragment that is not valid UTF-8, each byte match is confirmed by comparing the
    // characters of that one folded name with the fragment's units.
    ScanNames(FoldedBlob, FoldedEnds, Folded, First, [&](size_t K) {
      if (Valid) return true;
      const uint32_t Begin = K == 0 ? 0 : FoldedEnds[K - 1];
      return UnitsContain(FoldedBlob.substr(Begin, FoldedEnds[K] - Begin), Units);
    }, Out);
  };
  if (ByTrigrams) {
    for (const uint32_t Block : CandidateBlocks(Folded)) ScanBlock(Block);
  } else {
    // A fragment under three folded bytes, or a case-sensitive one with stray bytes, scans every
    // block.
    for (size_t Block = 0; Block < FBlockCount; ++Block) ScanBlock(Block);
  }
  return Out;
}

TNameIndex TIndexView::ToNameIndex() const {
  TNameIndex Out;
  size_t NextRoot = 0;
  TBlockNames Names;
  // Folders come in id order and parents have smaller ids, so each parent already exists in Out
  // when its subfolder is added; a parentless folder must be the next saved root.
  for (uint32_t F = 0; F < FFolderCount; ++F) {
    const uint32_t Parent = FolderParent(F);
    if (Parent == NoFolder) {
      if (NextRoot == FRoots.size() || FRoots[NextRoot].Folder != F) Damaged("roots");
      const TIndexRoot& Saved = FRoots[NextRoot++];
      const uint32_t Root = Out.AddRoot(Saved.Path, Saved.LastComplete);
      Out.SetFolderWriteTime(Out.RootFolder(Root), FolderWriteTime(F));
    } else {
      Out.AddFolder(Parent, FolderName(F), FolderWriteTime(F));
    }
  }
  if (NextRoot != FRoots.size()) Damaged("roots");
  // Reserves room for every entry, using the size of the encoded names section as the estimate for
  // the name bytes.
  Out.Reserve(FEntryCount, FSections[layout::Names].Bytes.size());
  std::vector<TIndexEntry> Entries;
  for (size_t Block = 0; Block < FBlockCount; ++Block) {
    BlockNames(Block, Names);
    // Every block's details are decoded whole, through its last entry, matching the names read
    // just before.
    BlockDetails(Block, Names.Ends.size() - 1, Entries);
    for (size_t K = 0; K < Names.Ends.size(); ++K) {
      Entries[K].Name = Names.Name(K);
      Out.AddEntry(Entries[K]);
    }
  }
  return Out;
}

}  // namespace zelk
