/*
 * Folds every entry name once into one blob and builds a hashed trigram table over it, then
 * answers substring queries either through that table or by scanning a blob. The constructor must
 * finish the blob and its offsets before the table, because both table passes read names through
 * FoldedName. Candidates reads the bucket lists through TTablePostingReader and narrows them to
 * entries that may match. Find checks each candidate exactly, or falls back to Scan, depending on
 * the fragment's length and validity.
 */
#include "NameSearch.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "NameFolding.h"

namespace zelk {
namespace {

// Ten bits give 1024 buckets and 22 bits about 4.2 million; beyond that, more entries only make
// the lists longer.
constexpr unsigned MinTableBucketBits = 10;
constexpr unsigned MaxTableBucketBits = 22;

// Gives the bytes PutVarint writes for V at 7 bits per byte; for example, 300 takes 2. The first
// table pass sizes the lists with it so the second pass fits exactly.
size_t VarintLength(uint32_t V) {
  return V < (1u << 7) ? 1 : V < (1u << 14) ? 2 : V < (1u << 21) ? 3 : V < (1u << 28) ? 4 : 5;
}

// Writes the low 7 bits first and sets the top bit on every byte but the last, so 300 becomes 0xAC
// 0x02. Returns the position after the last byte; the caller must have made room.
uint8_t* PutVarint(uint8_t* P, uint32_t V) {
  while (V >= 0x80) {
    *P++ = static_cast<uint8_t>(V | 0x80);
    V >>= 7;
  }
  *P++ = static_cast<uint8_t>(V);
  return P;
}

// Walks one posting list: entry ids, ascending.
class TTablePostingReader {
public:
  TTablePostingReader(const uint8_t* Begin, const uint8_t* End) : FP(Begin), FEnd(End) {}
  // Each stored delta is the id minus one more than the previous id, so ids 5, 6 and 9 are stored
  // as 5, 0 and 2. A list never holds an id twice, which keeps every delta non-negative.
  bool Next(uint32_t& Id) {
    if (FP == FEnd) return false;
    uint32_t Delta = 0;
    for (unsigned Shift = 0;; Shift += 7) {
      const uint8_t B = *FP++;
      Delta |= uint32_t{B & 0x7Fu} << Shift;
      if (B < 0x80) break;
    }
    Id = FNextBase + Delta;
    FNextBase = Id + 1;
    return true;
  }

private:
  const uint8_t* FP;
  const uint8_t* FEnd;
  // Starts at 0, as the constructor's LastPlusOne does, so the first delta is the first id itself.
  uint32_t FNextBase = 0;
};

// Looks for Needle as a contiguous run of the units Utf8Units gives for Text, so a match lines up
// with unit boundaries rather than raw bytes.
bool TableUnitsContain(std::string_view Text, const std::vector<uint32_t>& Needle) {
  const std::vector<uint32_t> Units = Utf8Units(Text);
  return std::search(Units.begin(), Units.end(), Needle.begin(), Needle.end()) != Units.end();
}

}  // namespace

TNameSearch::TNameSearch(const TNameIndex& Index) : FIndex(Index) {
  const size_t Count = Index.EntryCount();
  // Reserves the raw names' size plus an eighth as headroom; the string still grows if folding
  // lengthens names more than that.
  FFolded.reserve(Index.EntryNameBlob().size() + Index.EntryNameBlob().size() / 8);
  FFoldedOffsets.reserve(Count + 1);
  // The leading 0 makes entry E span FFoldedOffsets[E] up to FFoldedOffsets[E + 1], with Count + 1
  // values in all.
  FFoldedOffsets.push_back(0);
  for (uint32_t E = 0; E < Count; ++E) {
    AppendFoldedName(Index.EntryName(E), FFolded);
    // The offsets are 32-bit, so the build throws before one could wrap.
    if (FFolded.size() > UINT32_MAX) throw std::length_error("name search: more than 4 GiB of folded names");
    FFoldedOffsets.push_back(static_cast<uint32_t>(FFolded.size()));
  }

  while (FBucketBits < MaxTableBucketBits && (size_t{1} << FBucketBits) < Count) ++FBucketBits;
  // The loop starts from FBucketBits' initial 10 and stops at the first power of two not below
  // Count. For example, 5000 entries give 13 bits and 8192 buckets.
  FBucketBits = std::max(FBucketBits, MinTableBucketBits);
  const size_t Buckets = size_t{1} << FBucketBits;
  // Pass one sizes each bucket's list, pass two fills it; LastPlusOne keeps
  // an entry from being listed twice in one bucket.
  std::vector<uint32_t> LastPlusOne(Buckets, 0);
  // Sizes are 64-bit so the total can be checked against the 32-bit offset limit before it wraps.
  std::vector<uint64_t> Sizes(Buckets, 0);
  for (uint32_t E = 0; E < Count; ++E) {
    const std::string_view Name = FoldedName(E);
    // Every 3-byte window of the folded name is counted; names under 3 bytes appear in no list.
    for (size_t I = 0; I + 3 <= Name.size(); ++I) {
      const uint32_t B = BucketOf(Name.data() + I);
      // A repeated trigram or a hash collision can hit the same bucket again for one entry.
      // Skipping it keeps each id once and keeps the deltas ascending.
      if (LastPlusOne[B] == E + 1) continue;
      // This is the same delta the second pass writes, so the sizes match byte for byte.
      Sizes[B] += VarintLength(E - LastPlusOne[B]);
      LastPlusOne[B] = E + 1;
    }
  }
  FBucketStarts.resize(Buckets + 1);
  uint64_t Total = 0;
  for (size_t B = 0; B < Buckets; ++B) {
    // Each bucket starts at the prefix sum of the sizes before it.
    FBucketStarts[B] = static_cast<uint32_t>(Total);
    Total += Sizes[B];
    if (Total > UINT32_MAX) throw std::length_error("name search: trigram lists beyond 4 GiB");
  }
  FBucketStarts[Buckets] = static_cast<uint32_t>(Total);
  Sizes = {};
  FPostings.resize(Total);
  // After pass two, each cursor has reached the next bucket's start.
  std::vector<uint32_t> Cursor(FBucketStarts.begin(), FBucketStarts.end() - 1);
  // Resetting LastPlusOne makes pass two compute exactly the deltas pass one counted.
  std::fill(LastPlusOne.begin(), LastPlusOne.end(), 0);
  for (uint32_t E = 0; E < Count; ++E) {
    const std::string_view Name = FoldedName(E);
    for (size_t I = 0; I + 3 <= Name.size(); ++I) {
      const uint32_t B = BucketOf(Name.data() + I);
      if (LastPlusOne[B] == E + 1) continue;
      uint8_t* P = FPostings.data() + Cursor[B];
      Cursor[B] = static_cast<uint32_t>(PutVarint(P, E - LastPlusOne[B]) - FPostings.data());
      LastPlusOne[B] = E + 1;
    }
  }
}

// Packs the three bytes into a 24-bit key and takes the top FBucketBits bits of its multiplicative
// hash. Distinct trigrams can share a bucket, which is why hits must be confirmed. Three bytes
// must be readable at Trigram.
uint32_t TNameSearch::BucketOf(const char* Trigram) const {
  const uint32_t Key = uint32_t{static_cast<uint8_t>(Trigram[0])} | uint32_t{static_cast<uint8_t>(Trigram[1])} << 8 |
                       uint32_t{static_cast<uint8_t>(Trigram[2])} << 16;
  return (Key * 0x9E3779B1u) >> (32 - FBucketBits);
}

// Counts capacities rather than sizes; the index's own storage is not included.
size_t TNameSearch::MemoryBytes() const {
  return FFolded.capacity() + FFoldedOffsets.capacity() * sizeof(uint32_t) +
         FBucketStarts.capacity() * sizeof(uint32_t) + FPostings.capacity();
}

// Answers ascending ids that hit every intersected bucket, a superset of the true matches. Callers
// pass three bytes or more.
std::vector<uint32_t> TNameSearch::Candidates(std::string_view Folded) const {
  std::vector<uint32_t> Buckets;
  for (size_t I = 0; I + 3 <= Folded.size(); ++I) Buckets.push_back(BucketOf(Folded.data() + I));
  std::sort(Buckets.begin(), Buckets.end());
  // A repeated trigram would otherwise intersect a list with itself.
  Buckets.erase(std::unique(Buckets.begin(), Buckets.end()), Buckets.end());
  const auto ListBytes = [this](uint32_t B) { return FBucketStarts[B + 1] - FBucketStarts[B]; };
  // A list's byte length stands in for its id count, so the smallest list seeds Result.
  std::sort(Buckets.begin(), Buckets.end(), [&](uint32_t A, uint32_t B) { return ListBytes(A) < ListBytes(B); });

  const auto Reader = [this](uint32_t B) {
    return TTablePostingReader(FPostings.data() + FBucketStarts[B], FPostings.data() + FBucketStarts[B + 1]);
  };
  std::vector<uint32_t> Result;
  TTablePostingReader First = Reader(Buckets.front());
  for (uint32_t Id; First.Next(Id);) Result.push_back(Id);
  for (size_t K = 1; K < Buckets.size() && !Result.empty(); ++K) {
    // Decoding a long list costs more than confirming a few candidates.
    if (ListBytes(Buckets[K]) > Result.size() * 64) break;
    TTablePostingReader List = Reader(Buckets[K]);
    size_t Kept = 0;
    uint32_t Id = 0;
    bool More = List.Next(Id);
    // This merges two ascending sequences in place; Kept never passes the candidate being read.
    for (const uint32_t Candidate : Result) {
      while (More && Id < Candidate) More = List.Next(Id);
      // Once the list runs out, no later candidate can be in it.
      if (!More) break;
      if (Id == Candidate) Result[Kept++] = Candidate;
    }
    Result.resize(Kept);
  }
  return Result;
}

// Hits come in ascending order, so Entry only moves forward while each hit is mapped to its name.
// An accepted hit jumps to the next name's start, so each entry is reported at most once and in
// order.
template <typename Confirm>
void TNameSearch::Scan(std::string_view Blob, const std::vector<uint32_t>& Offsets, std::string_view Needle,
                       Confirm&& Accept, std::vector<uint32_t>& Out) const {
  uint32_t Entry = 0;
  size_t From = 0;
  const size_t Count = Offsets.size() - 1;
  for (size_t At; (At = Blob.find(Needle, From)) != std::string_view::npos;) {
    while (Offsets[Entry + 1] <= At) ++Entry;
    // A hit that runs past the end of the name spans two names and is rejected.
    if (At + Needle.size() <= Offsets[Entry + 1] && Accept(Entry)) {
      Out.push_back(Entry);
      if (++Entry == Count) break;
      From = Offsets[Entry];
    } else {
      From = At + 1;
    }
  }
}

std::vector<uint32_t> TNameSearch::Find(std::string_view Fragment, bool CaseSensitive) const {
  std::vector<uint32_t> Out;
  const size_t Count = FIndex.EntryCount();
  // Every entry from 0 to Count − 1 is returned, in order.
  if (Fragment.empty()) {
    Out.resize(Count);
    std::iota(Out.begin(), Out.end(), 0u);
    return Out;
  }
  const bool Valid = IsValidUtf8(Fragment);
  // The case-sensitive path also uses the folded fragment, but only to pick trigrams; matches are
  // checked against the raw names.
  const std::string Folded = zelk::FoldedName(Fragment);
  const auto AcceptAll = [](uint32_t) { return true; };
  if (CaseSensitive) {
    // Only a valid fragment is sure to stay whole in the folded names.
    if (!Valid || Folded.size() < 3) {
      // This path scans the raw names, not the folded blob.
      Scan(FIndex.EntryNameBlob(), FIndex.EntryNameOffsets(), Fragment, AcceptAll, Out);
      return Out;
    }
    for (const uint32_t E : Candidates(Folded))
      if (FIndex.EntryName(E).find(Fragment) != std::string_view::npos) Out.push_back(E);
    return Out;
  }
  // Valid UTF-8 matches folded byte by byte only on whole characters; a
  // fragment with stray bytes is compared character by character.
  const std::vector<uint32_t> Units = Valid ? std::vector<uint32_t>() : Utf8Units(Folded);
  const auto Confirm = [&](uint32_t E) { return Valid || TableUnitsContain(FoldedName(E), Units); };
  // A folded fragment under three bytes has no trigram to look up.
  if (Folded.size() < 3) {
    Scan(FFolded, FFoldedOffsets, Folded, Confirm, Out);
    return Out;
  }
  // The byte find comes first; for an invalid fragment, Confirm then rechecks by units.
  for (const uint32_t E : Candidates(Folded))
    if (FoldedName(E).find(Folded) != std::string_view::npos && Confirm(E)) Out.push_back(E);
  return Out;
}

}  // namespace zelk
