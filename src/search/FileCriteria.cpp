/*
 * Parses a search's name and location texts into target folders, and tests names against the name
 * filters. SplitUnique breaks a ";" text into trimmed pieces and drops repeats. ParsePathSpec
 * strips an optional level mark from a folder entry and normalises the folder, while CheckPathMark
 * reports what that parse would accept in silence. TFileCriteria caches the TTargetPaths that
 * GetTargetPaths builds; each setter that changes a value drops that cache, and so does any change
 * to the Paths list, through its OnChange hook, so the next call rebuilds it.
 */
#include "FileCriteria.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "CharTables.h"
#include "Wildcard.h"
#include "platform/PathNames.h"

namespace zelk {
namespace {

// Every byte up to 32 (space and control characters) counts as blank; the cast keeps bytes above
// 127 from counting as blank.
std::string_view Trim(std::string_view S) {
  size_t B = 0, E = S.size();
  while (B < E && static_cast<uint8_t>(S[B]) <= 32) ++B;
  while (E > B && static_cast<uint8_t>(S[E - 1]) <= 32) --E;
  return S.substr(B, E - B);
}

// A decimal integer with an optional sign, as a whole; nothing otherwise.
bool ParseInteger(std::string_view Text, int32_t& Value) {
  Text = Trim(Text);
  // from_chars takes a leading "-" but not "+", so the "+" is removed here; "+" alone is then
  // empty and fails.
  if (!Text.empty() && Text[0] == '+') Text.remove_prefix(1);
  if (Text.empty()) return false;
  int32_t Parsed = 0;
  const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Parsed);
  // A value outside int32_t gives result_out_of_range, and trailing text such as "3x" leaves End
  // short of the end; both fail and leave Value untouched.
  if (Ec != std::errc() || End != Text.data() + Text.size()) return false;
  Value = Parsed;
  return true;
}

void ParseLevel(std::string_view Text, uint16_t& Level) {
  int32_t Value = 0;
  // The cast keeps only the low 16 bits: "70000" gives 4464 and "-1" gives 65535.
  if (ParseInteger(Text, Value)) Level = static_cast<uint16_t>(Value);
}

// Marks are looked for only in front of the folder's first delimiter.
std::string_view MarkRegion(std::string_view Spec) { return Spec.substr(0, Spec.find(PathDelimiter)); }

// The mark of a folder entry with what stands before it ("2-4>", "<"), without
// blanks around it; empty for a folder without a mark.
std::string_view MarkOf(std::string_view Spec) {
  const std::string_view Marks = MarkRegion(Spec);
  size_t End = Marks.find('>');
  // ">" is looked for before "<", so in "2<3>d" the mark is "2<3>".
  if (End == std::string_view::npos) End = Marks.find('<');
  return End == std::string_view::npos ? std::string_view() : Trim(Spec.substr(0, End + 1));
}

std::string NormaliseFolder(std::string_view Text) {
  std::string Path(Text);
  // Only "~" on its own, or followed by a separator, means the home folder; "~name" is left for
  // AbsoluteFolderPath as it is.
  if (Path == "~" || (Path.size() > 1 && Path[0] == '~' && (Path[1] == '/' || Path[1] == PathDelimiter)))
    Path = HomeFolder() + Path.substr(1);
  return AbsoluteFolderPath(Path);
}

}  // namespace

std::vector<std::string> SplitUnique(std::string_view Text, char Separator, bool CaseSensitive) {
  std::vector<std::string> Result;
  size_t Start = 0;
  // The <= makes a trailing separator yield one last empty piece, which is dropped, and makes an
  // empty Text run the loop once; for "a;" the pieces are "a" and "", then Start becomes 3 and the
  // loop stops.
  while (Start <= Text.size()) {
    size_t End = Text.find(Separator, Start);
    if (End == std::string_view::npos) End = Text.size();
    const std::string_view Piece = Trim(Text.substr(Start, End - Start));
    if (!Piece.empty()) {
      bool Seen = false;
      // Each piece is compared against every kept piece, so "A;a" without CaseSensitive keeps only
      // "A".
      for (const std::string& Item : Result) Seen = Seen || (CaseSensitive ? Item == Piece : SameText(Item, Piece));
      if (!Seen) Result.emplace_back(Piece);
    }
    Start = End + 1;
  }
  return Result;
}

std::string NameMasksOfText(std::string_view Text, bool Exact) {
  if (Exact) return std::string(Text);
  std::string Result;
  for (const std::string& Pattern : SplitUnique(Text, ';')) {
    if (!Result.empty()) Result += ';';
    Result += '*' + Pattern + '*';
  }
  // A text that holds only separators and blanks, such as "; ;", has no pattern and gives "**".
  return Result.empty() ? std::string("**") : Result;
}

std::string ParsePathSpec(std::string_view Spec, bool& Subfolders, uint16_t& MinLevel, uint16_t& MaxLevel) {
  std::string_view Path = Spec;
  const std::string_view Marks = MarkRegion(Spec);
  // Only the first ">" before the delimiter is a mark, so "1>a>b" walks the folder "a>b" with
  // MaxLevel 1.
  if (const size_t Gt = Marks.find('>'); Gt != std::string_view::npos) {
    Path = Spec.substr(Gt + 1);
    Subfolders = true;
    // ">d" has no number, so only Subfolders changes and the caller's levels stay.
    if (Gt > 0) {
      const std::string_view Prefix = Trim(Spec.substr(0, Gt));
      if (const size_t Dash = Prefix.find('-'); Dash != std::string_view::npos) {
        // In "2-" the empty upper part fails to parse, so MinLevel becomes 2 and MaxLevel keeps
        // its value.
        ParseLevel(Prefix.substr(0, Dash), MinLevel);
        ParseLevel(Prefix.substr(Dash + 1), MaxLevel);
      } else {
        ParseLevel(Prefix, MaxLevel);
        // MinLevel is reset even when the number fails to parse: "x>d" keeps MaxLevel but sets
        // MinLevel to 0.
        MinLevel = 0;
      }
    }
  } else if (const size_t Lt = Marks.find('<'); Lt != std::string_view::npos) {
    Path = Spec.substr(Lt + 1);
    Subfolders = false;
  }
  return NormaliseFolder(Trim(Path));
}

namespace {

// A level as a whole, blanks around it allowed, no sign.
std::optional<unsigned> StrictLevel(std::string_view Text) {
  Text = Trim(Text);
  unsigned Value = 0;
  const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // Parsing into unsigned rejects any sign, and the limit rejects values past 65535, so "-1" and
  // "70000" are BadLevel here, whereas ParsePathSpec would take them cut to 16 bits.
  if (Text.empty() || Ec != std::errc() || End != Text.data() + Text.size() || Value > UINT16_MAX) return std::nullopt;
  return Value;
}

}  // namespace

TPathMarkError CheckPathMark(std::string_view Spec) {
  const std::string_view Marks = MarkRegion(Spec);
  if (const size_t Gt = Marks.find('>'); Gt != std::string_view::npos) {
    const std::string_view Prefix = Trim(Spec.substr(0, Gt));
    // ">d" carries no level and is accepted.
    if (Prefix.empty()) return TPathMarkError::None;
    const size_t Dash = Prefix.find('-');
    if (Dash == std::string_view::npos) return StrictLevel(Prefix) ? TPathMarkError::None : TPathMarkError::BadLevel;
    const auto Min = StrictLevel(Prefix.substr(0, Dash)), Max = StrictLevel(Prefix.substr(Dash + 1));
    if (!Min || !Max) return TPathMarkError::BadLevel;
    // A MAX of 0 is not compared: "5-0>d" is accepted, while "5-3>d" gives ReversedLevels.
    return *Max != 0 && *Min > *Max ? TPathMarkError::ReversedLevels : TPathMarkError::None;
  }
  // Text before "<" is refused only when it is not blank, so "<d" and " <d" both pass.
  if (const size_t Lt = Marks.find('<'); Lt != std::string_view::npos && !Trim(Spec.substr(0, Lt)).empty())
    return TPathMarkError::TextBeforeLessThan;
  return TPathMarkError::None;
}

// --- TTargetPaths ------------------------------------------------------------

TTargetPath* TTargetPaths::FindPath(std::string_view Path) {
  // A linear scan; with case-insensitive paths, two folders that differ only in ASCII case find
  // the same entry.
  for (const auto& Item : FItems)
    if (PathsCaseSensitive ? Item->Path == Path : SameText(Item->Path, Path)) return Item.get();
  return nullptr;
}

TTargetPath& TTargetPaths::AddPath(std::string_view Spec, const std::vector<std::string>& Masks, bool Subfolders,
                                   uint16_t MinLevel, uint16_t MaxLevel) {
  // Subfolders and the levels are value parameters, so ParsePathSpec changes only these local
  // copies.
  std::string Path = ParsePathSpec(Spec, Subfolders, MinLevel, MaxLevel);
  TTargetPath* Entry = FindPath(Path);
  // Entries sit behind unique_ptr, so a reference returned earlier stays valid when FItems grows.
  if (Entry == nullptr) Entry = FItems.emplace_back(std::make_unique<TTargetPath>()).get();
  // A folder that is already listed takes the latest spec's settings in place of the earlier ones,
  // while its masks add up.
  Entry->Path = std::move(Path);
  Entry->Subfolders = Subfolders;
  Entry->MinLevel = MinLevel;
  Entry->MaxLevel = MaxLevel;
  if (Masks.empty())
    Entry->Masks.emplace_back("*.*");
  else
    Entry->Masks.insert(Entry->Masks.end(), Masks.begin(), Masks.end());
  return *Entry;
}

// --- TFileCriteria -----------------------------------------------------------

TFileCriteria::TFileCriteria() {
  FPaths.OnChange = [this] { InvalidateTargetPaths(); };
}

void TFileCriteria::SetFileName(const std::string& Value) {
  // An unchanged value keeps the cached target paths; only a real change drops them.
  if (Value == FFileName) return;
  FFileName = Value;
  InvalidateTargetPaths();
}

void TFileCriteria::SetLocation(const std::string& Value) {
  if (Value == FLocation) return;
  FLocation = Value;
  InvalidateTargetPaths();
}

void TFileCriteria::SetSubfolders(bool Value) {
  if (Value == FSubfolders) return;
  FSubfolders = Value;
  InvalidateTargetPaths();
}

void TFileCriteria::SetMinLevel(uint16_t Value) {
  if (Value == FMinLevel) return;
  FMinLevel = Value;
  InvalidateTargetPaths();
}

void TFileCriteria::SetMaxLevel(uint16_t Value) {
  if (Value == FMaxLevel) return;
  FMaxLevel = Value;
  InvalidateTargetPaths();
}

const TTargetPaths& TFileCriteria::GetTargetPaths() {
  // The cache stands until a setter or a change to the Paths list resets FTargetPaths.
  if (FTargetPaths) return *FTargetPaths;
  auto Paths = std::make_unique<TTargetPaths>();
  std::vector<std::string> Masks = SplitUnique(FFileName, ';');
  if (Masks.empty()) Masks.emplace_back("*.*");
  // Folders differing in case are different folders here: none is dropped.
  // An entry that names the same folder as an earlier one with the same mark
  // ("d", "d/", "./d//") is a repeat, dropped like a repeated text, so that
  // the folder's masks are not doubled and its entries not reported twice.
  std::vector<std::string> SeenSpecs;
  for (const std::string& Spec : SplitUnique(FLocation, ';', PathsCaseSensitive)) {
    bool Subfolders = FSubfolders;
    uint16_t MinLevel = FMinLevel, MaxLevel = FMaxLevel;
    // The key pairs the mark text with the normalised folder, joined by a NUL so the two parts
    // cannot run together; ">d" and "d" give different keys and neither is dropped here.
    std::string Key = std::string(MarkOf(Spec)) + '\0' + ParsePathSpec(Spec, Subfolders, MinLevel, MaxLevel);
    if (std::find(SeenSpecs.begin(), SeenSpecs.end(), Key) != SeenSpecs.end()) continue;
    SeenSpecs.push_back(std::move(Key));
    // AddPath starts from the criteria's own settings, not from the values ParsePathSpec wrote
    // above, and parses Spec again itself.
    Paths->AddPath(Spec, Masks, FSubfolders, FMinLevel, FMaxLevel);
  }
  FTargetPaths = std::move(Paths);
  return *FTargetPaths;
}

bool TFileCriteria::PassesFilters(const std::string& /*Folder*/, const std::string& Name) const {
  if (FFilters.IsEmpty()) return true;
  // A name without "." is tried with one appended ("*." means "no
  // extension") and as it is ("Makefile"), as the name masks do.
  const bool Dotless = Name.find('.') == std::string::npos;
  // Dotted is built only for a dotless name and is empty otherwise.
  const std::string Dotted = Dotless ? Name + '.' : std::string();
  const auto Hits = [&](std::string_view Pattern) {
    return Dotless ? WildcardMatch(Dotted, Pattern) || WildcardMatch(Name, Pattern) : WildcardMatch(Name, Pattern);
  };
  for (const std::string& Pattern : FFilters) {
    // Filters are tried in order: with {">*.txt", "*.t*"}, "a.txt" passes on the first and "a.tmp"
    // is rejected by the second; a name that no pattern hits passes.
    if (!Pattern.empty() && Pattern[0] == '>') {
      if (Hits(std::string_view(Pattern).substr(1))) return true;
    } else {
      const std::string_view Exclusion =
          !Pattern.empty() && Pattern[0] == '<' ? std::string_view(Pattern).substr(1) : std::string_view(Pattern);
      if (Hits(Exclusion)) return false;
    }
  }
  return true;
}

void TFileCriteria::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TFileCriteria*>(Source);
  if (Other == nullptr) AssignError(Source);
  // Assigning an object to itself changes nothing.
  if (Other == this) return;
  // The scalar values go through their setters, so the target paths are dropped only when a value
  // differs.
  SetFileName(Other->FFileName);
  SetLocation(Other->FLocation);
  SetPaths(Other->FPaths);
  SetFilters(Other->FFilters);
  SetSubfolders(Other->FSubfolders);
  SetMinLevel(Other->FMinLevel);
  SetMaxLevel(Other->FMaxLevel);
}

// Restores the values the member initialisers give: empty texts and lists, Subfolders true, both
// levels 0.
void TFileCriteria::Clear() {
  SetFileName({});
  SetLocation({});
  FPaths.Clear();
  SetSubfolders(true);
  SetMinLevel(0);
  SetMaxLevel(0);
  FFilters.Clear();
}

}  // namespace zelk
