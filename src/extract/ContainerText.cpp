#include "ContainerText.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <utility>

namespace zelk {

TExtractResult ReadMembersInOrder(TZipContainer& Zip, const std::vector<std::string>& Order,
                                  const TMemberTextReader& ReadOne, const TExtractLimits& Limits,
                                  TMissingMembers Missing) {
  std::unordered_map<std::string_view, size_t> Positions;
  for (size_t I = 0; I < Order.size(); ++I) Positions.emplace(Order[I], I);

  std::vector<std::string> Texts(Order.size());
  std::vector<bool> Found(Order.size(), false);
  uint64_t Used = 0;
  bool Full = false;
  std::string Damage;
  const TZipOutcome Outcome = Zip.ForEachMember(
      [&](std::string_view Name) { return Positions.contains(Name); },
      [&](std::string_view Name, std::string& Bytes) {
        const size_t Position = Positions.at(Name);
        if (Found[Position]) return true;  // a name stored twice: the first counts
        Found[Position] = true;
        // Each member gets the room the others left; the joined text is cut
        // to the limit again below.
        TDocumentText Text(Limits.MaxText > Used ? Limits.MaxText - Used : 0);
        std::string Why;
        if (!ReadOne(Bytes, Text, Why)) {
          Damage = std::string(Name) + ": " + Why;
          return false;
        }
        Full = Text.Full();
        Texts[Position] = Text.Text();
        Used += Texts[Position].size();
        return !Full;
      },
      Limits.MaxMemberSize);

  if (!Damage.empty()) return FailedResult(TExtractStatus::Unreadable, std::move(Damage));
  if (Outcome.Status == TZipStatus::Unreadable) return FailedResult(TExtractStatus::Unreadable, Outcome.Why);
  if (Outcome.Ok() && !Full && Missing == TMissingMembers::Refuse) {
    for (size_t I = 0; I < Order.size(); ++I)
      if (!Found[I]) return FailedResult(TExtractStatus::Unreadable, "no member " + Order[I]);
  }

  TDocumentText Joined(Limits.MaxText);
  for (const std::string& Text : Texts) {
    Joined.Append(Text);
    Joined.EndBlock();
  }
  const bool Cut = Full || Joined.Full();
  TExtractResult Result = std::move(Joined).Result();
  if (Outcome.Status == TZipStatus::TooLarge) {
    Result.Status = TExtractStatus::TooLarge;
    Result.Why = Outcome.Why;
  } else if (Cut && Result.Status == TExtractStatus::Ok) {
    Result.Status = TExtractStatus::TooLarge;
    Result.Why = "text over the limit of " + std::to_string(Limits.MaxText) + " bytes";
  }
  return Result;
}

std::vector<std::string> NumberedMembers(const std::vector<std::string>& Names, std::string_view Prefix,
                                         std::string_view Suffix) {
  std::vector<std::pair<uint64_t, std::string>> Numbered;
  for (const std::string& Name : Names) {
    if (Name.size() <= Prefix.size() + Suffix.size() || !Name.starts_with(Prefix) || !Name.ends_with(Suffix))
      continue;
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
