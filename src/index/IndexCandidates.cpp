/*
 * Derives candidate entry ids for name masks. Each mask gives its longest usable literal run, and
 * the entries whose names hold any of the runs are gathered from the searcher and merged.
 */
#include "IndexCandidates.h"

#include <algorithm>
#include <iterator>

#include "platform/CodePage.h"

namespace zelk {
namespace {

bool IsAscii(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

}  // namespace

std::string LongestMaskFragment(std::string_view Mask) {
  Mask = Mask.substr(0, Mask.find('\0'));
  const bool Utf8 = LocaleIsUtf8();
  std::string_view Best;
  size_t Start = 0;
  // Runs lie between wildcards, and the bound takes in the last run as well: "ab*cde.?" gives
  // "ab", then "cde." (kept as "cde"), then an empty run.
  while (Start <= Mask.size()) {
    size_t End = Mask.find_first_of("*?", Start);
    if (End == std::string_view::npos) End = Mask.size();
    std::string_view Run = Mask.substr(Start, End - Start);
    while (!Run.empty() && Run.back() == '.') Run.remove_suffix(1);
    // Only a strictly longer run wins, so of two runs of equal length the first stays.
    if (Run.size() > Best.size() && (Utf8 || IsAscii(Run))) Best = Run;
    Start = End + 1;
  }
  return std::string(Best);
}

std::optional<std::vector<uint32_t>> CandidateEntries(const TIndexView& Search,
                                                      const std::vector<std::string>& Masks) {
  std::vector<std::string> Fragments;
  for (const std::string& Mask : Masks) {
    std::string Fragment = LongestMaskFragment(Mask);
    if (Fragment.empty()) return std::nullopt;
    if (std::find(Fragments.begin(), Fragments.end(), Fragment) == Fragments.end())
      Fragments.push_back(std::move(Fragment));
  }
  std::vector<uint32_t> Result;
  for (const std::string& Fragment : Fragments) {
    const std::vector<uint32_t> Found = Search.Find(Fragment, false);
    // set_union needs each Find list to be ascending. With no masks at all the result is an empty
    // list, not nullopt.
    if (Result.empty()) {
      Result = Found;
      continue;
    }
    std::vector<uint32_t> Merged;
    Merged.reserve(Result.size() + Found.size());
    std::set_union(Result.begin(), Result.end(), Found.begin(), Found.end(), std::back_inserter(Merged));
    Result = std::move(Merged);
  }
  return Result;
}

}  // namespace zelk
