#include "ContainerText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <set>
#include <unordered_map>
#include <utility>

namespace zelk {

namespace {

// Sums of the sizes before a place, kept as sizes change (a Fenwick tree):
// each step costs the logarithm of the count, so that a book of many
// chapters stored in any order costs no more than in order.
class TPrefixSums {
public:
  explicit TPrefixSums(size_t Count) : FTree(Count + 1, 0) {}

  // Sizes wrap as unsigned numbers: a negative Delta subtracts.
  void Add(size_t Position, uint64_t Delta) {
    for (size_t I = Position + 1; I < FTree.size(); I += I & (~I + 1)) FTree[I] += Delta;
  }
  // The sum of the sizes at the places before Position.
  uint64_t Before(size_t Position) const {
    uint64_t Sum = 0;
    for (size_t I = Position; I > 0; I -= I & (~I + 1)) Sum += FTree[I];
    return Sum;
  }
  // The first place whose sum, it included, reaches Target (the count if none).
  size_t FirstReaching(uint64_t Target) const {
    size_t Position = 0;
    uint64_t Sum = 0;
    for (size_t Step = std::bit_floor(FTree.size()); Step > 0; Step >>= 1) {
      if (Position + Step < FTree.size() && Sum + FTree[Position + Step] < Target) {
        Position += Step;
        Sum += FTree[Position];
      }
    }
    return Position;
  }

private:
  std::vector<uint64_t> FTree;
};

// The texts of the members read so far, by their place in the document.
// Members arrive in the container's order, so a later one may come first;
// texts that could only follow MaxText bytes of earlier ones are dropped at
// once, which keeps the held text under MaxText plus one member.
class TOrderedTexts {
public:
  TOrderedTexts(size_t Count, uint64_t MaxText)
      : FTexts(Count), FRead(Count, false), FSizes(Count), FMaxText(MaxText), FCutAt(Count) {}

  bool Read(size_t Position) const { return FRead[Position]; }

  // The room for the member at Position: what the members before it that are
  // already read leave.
  uint64_t RoomAt(size_t Position) const { return FMaxText - std::min(FMaxText, FSizes.Before(Position)); }

  void Keep(size_t Position, std::string Text, bool Cut) {
    FRead[Position] = true;
    if (Cut) FCutAt = std::min(FCutAt, Position);
    if (!Text.empty()) {
      FSizes.Add(Position, Text.size());
      FTexts[Position] = std::move(Text);
      FHeld.insert(Position);
    }
    while (FFirstUnread < FRead.size() && FRead[FFirstUnread]) ++FFirstUnread;
    // Drop what lies past MaxText in the order of the document.
    if (FSizes.Before(FTexts.size()) <= FMaxText) return;
    const size_t Last = FSizes.FirstReaching(FMaxText);
    for (auto Held = FHeld.upper_bound(Last); Held != FHeld.end(); Held = FHeld.erase(Held)) {
      FSizes.Add(*Held, ~uint64_t{FTexts[*Held].size()} + 1);
      std::string().swap(FTexts[*Held]);
      FCutAt = std::min(FCutAt, *Held);
    }
  }

  // Whether the members up to some place are all read and already fill the
  // limit: the rest cannot change the result.
  bool Complete() const { return FSizes.Before(FFirstUnread) >= FMaxText; }

  // The first member whose text was cut short or dropped (Count if none):
  // the text ends with what it kept.
  size_t CutAt() const { return FCutAt; }
  bool Cut() const { return FCutAt < FTexts.size(); }
  const std::vector<std::string>& Texts() const { return FTexts; }

private:
  std::vector<std::string> FTexts;
  std::vector<bool> FRead;
  TPrefixSums FSizes;
  std::set<size_t> FHeld;  // the places of the texts that are not empty
  uint64_t FMaxText;
  size_t FCutAt;
  size_t FFirstUnread = 0;
};

}  // namespace

TExtractResult ReadMembersInOrder(TZipContainer& Zip, const std::vector<std::string>& Order,
                                  const TMemberTextReader& ReadOne, const TExtractLimits& Limits,
                                  TMissingMembers Missing) {
  std::unordered_map<std::string_view, size_t> Positions;
  for (size_t I = 0; I < Order.size(); ++I) Positions.emplace(Order[I], I);

  TOrderedTexts Texts(Order.size(), Limits.MaxText);
  std::string Damage;
  const TZipOutcome Outcome = Zip.ForEachMember([&](std::string_view Name) { return Positions.contains(Name); },
                                                [&](std::string_view Name, std::string& Bytes) {
                                                  const size_t Position = Positions.at(Name);
                                                  if (Texts.Read(Position))
                                                    return true;  // a name stored twice: the first counts
                                                  TDocumentText Text(Texts.RoomAt(Position));
                                                  std::string Why;
                                                  if (!ReadOne(Bytes, Text, Why)) {
                                                    Damage = std::string(Name) + ": " + Why;
                                                    return false;
                                                  }
                                                  Texts.Keep(Position, Text.Text(), Text.Full());
                                                  return !Texts.Complete();
                                                },
                                                Limits.MaxMemberSize);

  if (!Damage.empty()) return FailedResult(TExtractStatus::Unreadable, std::move(Damage));
  if (Outcome.Status == TZipStatus::Unreadable) return FailedResult(TExtractStatus::Unreadable, Outcome.Why);
  if (Outcome.Ok() && !Texts.Complete() && Missing == TMissingMembers::Refuse) {
    for (size_t I = 0; I < Order.size(); ++I)
      if (!Texts.Read(I)) return FailedResult(TExtractStatus::Unreadable, "no member " + Order[I]);
  }

  // Each member's text ends its line, up to one cut at the limit.
  TDocumentText Joined(Limits.MaxText);
  for (size_t I = 0; I < Order.size(); ++I) {
    Joined.Append(Texts.Texts()[I]);
    if (I == Texts.CutAt()) break;
    Joined.EndBlock();
  }
  TExtractResult Result = std::move(Joined).Result();
  if (Outcome.Status == TZipStatus::TooLarge) {
    Result.Status = TExtractStatus::TooLarge;
    Result.Why = Outcome.Why;
  } else if (Texts.Cut() && Result.Status == TExtractStatus::Ok) {
    Result.Status = TExtractStatus::TooLarge;
    Result.Why = "text over the limit of " + std::to_string(Limits.MaxText) + " bytes";
  }
  return Result;
}

std::vector<std::string> NumberedMembers(const std::vector<std::string>& Names, std::string_view Prefix,
                                         std::string_view Suffix) {
  std::vector<std::pair<uint64_t, std::string>> Numbered;
  for (const std::string& Name : Names) {
    if (Name.size() <= Prefix.size() + Suffix.size() || !Name.starts_with(Prefix) || !Name.ends_with(Suffix)) continue;
    const char* First = Name.data() + Prefix.size();
    const char* Last = Name.data() + Name.size() - Suffix.size();
    uint64_t Number = 0;
    const auto [End, Error] = std::from_chars(First, Last, Number);
    if (Error != std::errc{} || End != Last) continue;
    Numbered.emplace_back(Number, Name);
  }
  std::sort(Numbered.begin(), Numbered.end());
  std::vector<std::string> Members;
  Members.reserve(Numbered.size());
  for (auto& Entry : Numbered) Members.push_back(std::move(Entry.second));
  return Members;
}

}  // namespace zelk
