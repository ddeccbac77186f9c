#include "IndexFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "Checksum.h"

namespace zelk {
namespace {

constexpr char Magic[8] = {'Z', 'E', 'L', 'K', 'N', 'I', 'D', 'X'};
constexpr uint32_t ByteOrderMark = 0x0A0B0C0D;
constexpr size_t HeaderSize = 48;
constexpr size_t HeaderChecked = 40;  // the header bytes its checksum covers
constexpr size_t TableEntrySize = 32;
enum : uint32_t { FoldersSection = 1, RootsSection = 2, EntriesSection = 3, SectionCount = 3 };

// --- writing -----------------------------------------------------------------

void PutU32(std::string& Out, uint32_t V) {
  for (int I = 0; I < 4; ++I) Out += static_cast<char>(V >> (8 * I));
}
void PutU64(std::string& Out, uint64_t V) {
  for (int I = 0; I < 8; ++I) Out += static_cast<char>(V >> (8 * I));
}
void PutVarint(std::string& Out, uint64_t V) {
  while (V >= 0x80) {
    Out += static_cast<char>(V | 0x80);
    V >>= 7;
  }
  Out += static_cast<char>(V);
}
uint64_t Zigzag(uint64_t Difference) {
  const auto S = static_cast<int64_t>(Difference);
  return (Difference << 1) ^ static_cast<uint64_t>(S >> 63);
}
uint64_t Unzigzag(uint64_t V) { return (V >> 1) ^ (0 - (V & 1)); }

std::string EncodeFolders(const TNameIndex& Index) {
  std::string Out;
  PutVarint(Out, Index.FolderCount());
  uint64_t PreviousWrite = 0;
  for (uint32_t F = 0; F < Index.FolderCount(); ++F) {
    const uint32_t Parent = Index.FolderParent(F);
    PutVarint(Out, Parent == NoFolder ? 0 : F - Parent);
    const std::string_view Name = Index.FolderName(F);
    PutVarint(Out, Name.size());
    Out.append(Name);
    const uint64_t Write = WinTicksOf(Index.FolderWriteTime(F));
    PutVarint(Out, Zigzag(Write - PreviousWrite));
    PreviousWrite = Write;
  }
  return Out;
}

std::string EncodeRoots(const TNameIndex& Index) {
  std::string Out;
  PutVarint(Out, Index.RootCount());
  for (uint32_t R = 0; R < Index.RootCount(); ++R) PutVarint(Out, WinTicksOf(Index.Root(R).LastComplete));
  return Out;
}

std::string EncodeEntries(const TNameIndex& Index) {
  std::string Out;
  Out.reserve(Index.EntryNameBlob().size() + Index.EntryCount() * 16 + 16);
  PutVarint(Out, Index.EntryCount());
  uint32_t PreviousFolder = 0;
  // Times as the file keeps them: ticks since 1601, the write time as the
  // difference to the entry before, the others to the write time.
  uint64_t PreviousWrite = 0;
  for (uint32_t E = 0; E < Index.EntryCount(); ++E) {
    const TIndexEntry Entry = Index.Entry(E);
    PutVarint(Out, Zigzag(uint64_t{Entry.Folder} - PreviousFolder));
    PutVarint(Out, (uint64_t{Entry.Name.size()} << 2) | static_cast<uint8_t>(Entry.Type));
    Out.append(Entry.Name);
    PutVarint(Out, Entry.Attributes);
    PutVarint(Out, static_cast<uint64_t>(Entry.Size));
    const uint64_t Write = WinTicksOf(Entry.LastWriteTime);
    PutVarint(Out, Zigzag(Write - PreviousWrite));
    PutVarint(Out, Zigzag(WinTicksOf(Entry.CreationTime) - Write));
    PutVarint(Out, Zigzag(WinTicksOf(Entry.LastAccessTime) - Write));
    PreviousFolder = Entry.Folder;
    PreviousWrite = Write;
  }
  return Out;
}

// --- reading -----------------------------------------------------------------

uint32_t GetU32(const char* P) {
  uint32_t V = 0;
  for (int I = 3; I >= 0; --I) V = (V << 8) | static_cast<uint8_t>(P[I]);
  return V;
}
uint64_t GetU64(const char* P) {
  uint64_t V = 0;
  for (int I = 7; I >= 0; --I) V = (V << 8) | static_cast<uint8_t>(P[I]);
  return V;
}

// Reads a section front to back; any read past its end or any malformed
// number makes it fail (and every later read answer 0 / empty).
class TReader {
public:
  explicit TReader(std::string_view Bytes) : FRest(Bytes) {}
  bool Failed() const { return FFailed; }
  bool AtEnd() const { return FRest.empty(); }
  size_t Left() const { return FRest.size(); }
  void Fail() { FFailed = true, FRest = {}; }

  uint64_t Varint() {
    uint64_t V = 0;
    for (int Shift = 0; Shift < 64; Shift += 7) {
      if (FRest.empty()) break;
      const auto B = static_cast<uint8_t>(FRest.front());
      FRest.remove_prefix(1);
      if (Shift == 63 && B > 1) break;  // beyond 64 bits
      V |= uint64_t{B & 0x7Fu} << Shift;
      if (B < 0x80) return V;
    }
    Fail();
    return 0;
  }
  std::string_view Bytes(uint64_t Size) {
    if (Size > FRest.size()) {
      Fail();
      return {};
    }
    const std::string_view Part = FRest.substr(0, Size);
    FRest.remove_prefix(Size);
    return Part;
  }
  // A count of records of at least MinRecord bytes each, checked against the
  // bytes left so that a hostile count cannot make us allocate.
  uint64_t Count(size_t MinRecord) {
    const uint64_t N = Varint();
    if (N > Left() / MinRecord) Fail();
    return FFailed ? 0 : N;
  }

private:
  std::string_view FRest;
  bool FFailed = false;
};

TIndexStatus Failure(TIndexError Error, std::string Message) { return TIndexStatus{Error, std::move(Message)}; }
TIndexStatus CorruptSection(const char* What) {
  return Failure(TIndexError::Corrupt, std::string("the index is damaged (") + What + ")");
}

struct TDecodedFolders {
  std::vector<uint32_t> Parents;
  std::vector<std::string_view> Names;
  std::vector<TFileTime> WriteTimes;
};

bool DecodeFolders(std::string_view Bytes, size_t& RootFolders, TDecodedFolders& Out) {
  TReader R(Bytes);
  const uint64_t Count = R.Count(3);
  if (Count >= UINT32_MAX) return false;
  Out.Parents.reserve(Count);
  Out.Names.reserve(Count);
  Out.WriteTimes.reserve(Count);
  uint64_t Write = 0;
  for (uint64_t F = 0; F < Count && !R.Failed(); ++F) {
    const uint64_t Back = R.Varint();
    const std::string_view Name = R.Bytes(R.Varint());
    Write += Unzigzag(R.Varint());
    if (Back > F) return false;
    Out.Parents.push_back(Back == 0 ? NoFolder : static_cast<uint32_t>(F - Back));
    Out.Names.push_back(Name);
    Out.WriteTimes.push_back(FileTimeOfWinTicks(Write));
    if (Back == 0) ++RootFolders;
  }
  return !R.Failed() && R.AtEnd();
}

bool DecodeRoots(std::string_view Bytes, size_t RootFolders, std::vector<TFileTime>& Completed) {
  TReader R(Bytes);
  const uint64_t Count = R.Count(1);
  if (Count != RootFolders) return false;
  for (uint64_t I = 0; I < Count && !R.Failed(); ++I) Completed.push_back(FileTimeOfWinTicks(R.Varint()));
  return !R.Failed() && R.AtEnd();
}

bool DecodeEntries(std::string_view Bytes, TNameIndex& Out) {
  TReader R(Bytes);
  constexpr size_t MinEntry = 7;
  const uint64_t Count = R.Count(MinEntry);
  if (Count >= UINT32_MAX) return false;
  // At most this many name bytes; more than 4 GiB of them stops AddEntry.
  Out.Reserve(Count, std::min<uint64_t>(Bytes.size() - Count * MinEntry, UINT32_MAX));
  uint64_t Folder = 0;
  uint64_t Write = 0;
  for (uint64_t E = 0; E < Count; ++E) {
    TIndexEntry Entry;
    Folder += Unzigzag(R.Varint());
    const uint64_t LengthAndType = R.Varint();
    Entry.Name = R.Bytes(LengthAndType >> 2);
    Entry.Type = static_cast<TEntryType>(LengthAndType & 3);
    const uint64_t Attributes = R.Varint();
    Entry.Size = static_cast<int64_t>(R.Varint());
    Write += Unzigzag(R.Varint());
    Entry.LastWriteTime = FileTimeOfWinTicks(Write);
    Entry.CreationTime = FileTimeOfWinTicks(Write + Unzigzag(R.Varint()));
    Entry.LastAccessTime = FileTimeOfWinTicks(Write + Unzigzag(R.Varint()));
    if (R.Failed() || Folder >= Out.FolderCount() || Attributes > UINT32_MAX) return false;
    Entry.Folder = static_cast<uint32_t>(Folder);
    Entry.Attributes = static_cast<uint32_t>(Attributes);
    Out.AddEntry(Entry);
  }
  return R.AtEnd();
}

TIndexStatus DecodeChecked(std::string_view Bytes, TNameIndex& Out) {
  if (Bytes.size() < sizeof Magic)
    return Bytes == std::string_view(Magic, Bytes.size())
               ? Failure(TIndexError::Truncated, "the index is truncated (its header is incomplete)")
               : Failure(TIndexError::Foreign, "not a name index of this program");
  if (std::memcmp(Bytes.data(), Magic, sizeof Magic) != 0)
    return Failure(TIndexError::Foreign, "not a name index of this program");
  if (Bytes.size() < 12) return Failure(TIndexError::Truncated, "the index is truncated (its header is incomplete)");
  const uint32_t Version = GetU32(Bytes.data() + 8);
  if (Version > IndexFormatVersion)
    return Failure(TIndexError::NewerVersion, "the index has format version " + std::to_string(Version) +
                                                  ", newer than this program reads (" +
                                                  std::to_string(IndexFormatVersion) + ")");
  if (Bytes.size() < HeaderSize)
    return Failure(TIndexError::Truncated, "the index is truncated (its header is incomplete)");
  const char* H = Bytes.data();
  if (GetU32(H + 12) != ByteOrderMark)
    return Failure(TIndexError::Foreign, "the index has a byte order or layout this program does not know");
  const uint32_t Sections = GetU32(H + 20);
  if (Version == 0 || GetU32(H + 16) != HeaderSize || Sections != SectionCount) return CorruptSection("header");
  const size_t TableEnd = HeaderSize + Sections * TableEntrySize;
  if (Bytes.size() < TableEnd) return Failure(TIndexError::Truncated, "the index is truncated (in its section table)");
  std::string Checked(Bytes.substr(0, HeaderChecked));
  Checked.append(Bytes.substr(HeaderSize, TableEnd - HeaderSize));
  if (Checksum64(Checked) != GetU64(H + 40)) return CorruptSection("header checksum");
  const uint64_t FileSize = GetU64(H + 24);
  if (FileSize > Bytes.size())
    return Failure(TIndexError::Truncated, "the index is truncated (" + std::to_string(Bytes.size()) + " of " +
                                               std::to_string(FileSize) + " bytes)");
  if (FileSize < Bytes.size()) return CorruptSection("bytes after its end");

  std::array<std::string_view, SectionCount + 1> Section{};
  std::array<bool, SectionCount + 1> Seen{};
  for (uint32_t I = 0; I < Sections; ++I) {
    const char* T = H + HeaderSize + I * TableEntrySize;
    const uint32_t Kind = GetU32(T);
    const uint64_t Offset = GetU64(T + 8), Length = GetU64(T + 16);
    if (Kind < 1 || Kind > SectionCount || Seen[Kind] || GetU32(T + 4) != 0 || Offset < TableEnd || Offset > FileSize ||
        Length > FileSize - Offset)
      return CorruptSection("section table");
    Seen[Kind] = true;
    Section[Kind] = Bytes.substr(Offset, Length);
    if (Checksum64(Section[Kind]) != GetU64(T + 24)) return CorruptSection("section checksum");
  }

  size_t RootFolders = 0;
  TDecodedFolders Folders;
  std::vector<TFileTime> Completed;
  if (!DecodeFolders(Section[FoldersSection], RootFolders, Folders)) return CorruptSection("folders");
  if (!DecodeRoots(Section[RootsSection], RootFolders, Completed)) return CorruptSection("roots");
  for (uint32_t F = 0; F < Folders.Parents.size(); ++F) {
    if (Folders.Parents[F] == NoFolder) {
      const TFileTime LastComplete = Completed[Out.RootCount()];
      Out.SetFolderWriteTime(Out.RootFolder(Out.AddRoot(std::string(Folders.Names[F]), LastComplete)),
                             Folders.WriteTimes[F]);
    } else {
      Out.AddFolder(Folders.Parents[F], Folders.Names[F], Folders.WriteTimes[F]);
    }
  }
  if (!DecodeEntries(Section[EntriesSection], Out)) return CorruptSection("entries");
  if (GetU64(H + 32) != Out.EntryCount()) return CorruptSection("entry count");
  return {};
}

}  // namespace

std::string EncodeIndex(const TNameIndex& Index) {
  const std::array<std::pair<uint32_t, std::string>, SectionCount> Sections = {
      std::pair{uint32_t{FoldersSection}, EncodeFolders(Index)}, std::pair{uint32_t{RootsSection}, EncodeRoots(Index)},
      std::pair{uint32_t{EntriesSection}, EncodeEntries(Index)}};
  std::string Table;
  uint64_t Offset = HeaderSize + SectionCount * TableEntrySize;
  for (const auto& [Kind, Bytes] : Sections) {
    PutU32(Table, Kind);
    PutU32(Table, 0);
    PutU64(Table, Offset);
    PutU64(Table, Bytes.size());
    PutU64(Table, Checksum64(Bytes));
    Offset += Bytes.size();
  }
  std::string Out(Magic, sizeof Magic);
  PutU32(Out, IndexFormatVersion);
  PutU32(Out, ByteOrderMark);
  PutU32(Out, HeaderSize);
  PutU32(Out, SectionCount);
  PutU64(Out, Offset);  // the file size
  PutU64(Out, Index.EntryCount());
  PutU64(Out, Checksum64(Out + Table));
  Out.reserve(Offset);
  Out += Table;
  for (const auto& Section : Sections) Out += Section.second;
  return Out;
}

TIndexStatus DecodeIndex(std::string_view Bytes, TNameIndex& Out) {
  Out = TNameIndex();
  TIndexStatus Status;
  try {
    Status = DecodeChecked(Bytes, Out);
  } catch (const std::length_error&) {
    Status = CorruptSection("too large");
  } catch (const std::bad_alloc&) {
    Status = Failure(TIndexError::Corrupt, "the index is too large for the memory of this process");
  }
  if (!Status.Ok()) Out = TNameIndex();
  return Status;
}

}  // namespace zelk
