#pragma once
// Name and location of a search: the name masks, the folder entries
// and what they turn into (the target paths), folder and name filters.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Persistent.h"
#include "StringList.h"

namespace zelk {

// Whether two paths that differ only in letter case name different folders.
#if defined(_WIN32)
inline constexpr bool PathsCaseSensitive = false;
#else
inline constexpr bool PathsCaseSensitive = true;
#endif

// Splits Text at Separator; each piece is trimmed of bytes up to 32 and kept
// unless it is empty or equal to an earlier one (SameText, or exactly equal
// when CaseSensitive). First text wins.
std::vector<std::string> SplitUnique(std::string_view Text, char Separator, bool CaseSensitive = false);

// The FileName for a name text as a user types it: each ";"-separated
// pattern, trimmed, is wrapped in "*" so that it matches anywhere in a name
// ("hidden;c.t" gives "*hidden*;*c.t*"); empty pieces and repeats are dropped
// and a text without patterns gives "**" (every name). With Exact the text is kept as it is.
std::string NameMasksOfText(std::string_view Text, bool Exact);

// One folder to walk.
struct TTargetPath {
  std::string Path;                // absolute, ends in exactly one PathDelimiter
  std::vector<std::string> Masks;  // name masks, duplicates kept
  bool Subfolders = true;
  uint16_t MinLevel = 0;
  uint16_t MaxLevel = 0;
};

// Turns one folder entry (a folder with an optional level mark) into a folder
// path and its walk settings:
//   "folder"            the given Subfolders/MinLevel/MaxLevel stay
//   ">folder"           Subfolders := true
//   "N>folder"          Subfolders := true, MaxLevel := N, MinLevel := 0
//   "A-B>folder"        Subfolders := true, MinLevel := A, MaxLevel := B
//   "...<folder"        Subfolders := false (text before "<" ignored)
// A mark stands before the folder, so a ">" or "<" after the first "/" ("\\" on
// Windows) is part of the folder's name (POSIX names may hold both).
// A number that is not a valid integer leaves its bound as it was; numbers are
// cut to their low 16 bits. The path is trimmed, "~" at its start means the
// home folder, it is made absolute against the current folder and lexically
// normalised, and ends in one "/" ("\" on Windows: AbsoluteFolderPath).
std::string ParsePathSpec(std::string_view Spec, bool& Subfolders, uint16_t& MinLevel, uint16_t& MaxLevel);

// What ParsePathSpec would pass over in silence in the mark of one folder
// entry, for a front end that wants to refuse it: a level that is no whole
// number from 0 to 65535 (BadLevel), MIN beyond MAX when MAX is not 0
// (ReversedLevels), or text before "<" (TextBeforeLessThan).
enum class TPathMarkError { None, BadLevel, ReversedLevels, TextBeforeLessThan };
TPathMarkError CheckPathMark(std::string_view Spec);

// The target folders; owns its entries.
class TTargetPaths {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TTargetPath& operator[](int Index) { return *FItems.at(static_cast<size_t>(Index)); }
  const TTargetPath& operator[](int Index) const { return *FItems.at(static_cast<size_t>(Index)); }

  // First entry whose Path equals Path (ASCII case-insensitively where
  // paths are not case-sensitive); or null.
  TTargetPath* FindPath(std::string_view Path);
  // Adds (or updates, when its folder is already listed) the target of Spec,
  // starting from the given settings; appends Masks ("*.*" when empty).
  TTargetPath& AddPath(std::string_view Spec, const std::vector<std::string>& Masks, bool Subfolders, uint16_t MinLevel,
                       uint16_t MaxLevel);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TTargetPath>> FItems;
};

class TFileCriteria : public TCustomCriteria {
public:
  TFileCriteria();

  // Name masks separated by ";"; none means "*.*".
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value);
  // Folder entries separated by ";" (ParsePathSpec).
  const std::string& Location() const { return FLocation; }
  void SetLocation(const std::string& Value);
  // Folder filters: ">pattern" (folder must match) or "<pattern" (must not).
  // Every change drops the target paths.
  TStringList& Paths() { return FPaths; }
  const TStringList& Paths() const { return FPaths; }
  void SetPaths(const TStringList& Value) { FPaths.Assign(Value); }
  bool Subfolders() const { return FSubfolders; }
  void SetSubfolders(bool Value);
  uint16_t MinLevel() const { return FMinLevel; }
  void SetMinLevel(uint16_t Value);
  uint16_t MaxLevel() const { return FMaxLevel; }
  void SetMaxLevel(uint16_t Value);
  // Name filters: ">pattern" lets a name through, any other pattern ("<" mark
  // optional) rejects it; the first that matches decides.
  TStringList& Filters() { return FFilters; }
  const TStringList& Filters() const { return FFilters; }
  void SetFilters(const TStringList& Value) { FFilters.Assign(Value); }

  // The target folders of Location with the masks of FileName, built on first
  // use and kept until a setting they depend on changes. An entry that names
  // the same folder with the same mark as an earlier one ("d", "d/", "./d//")
  // is dropped as a repeat.
  const TTargetPaths& GetTargetPaths();
  void InvalidateTargetPaths() { FTargetPaths.reset(); }
  bool HasTargetPaths() const { return FTargetPaths != nullptr; }

  // The Filters test of one name (Folder is not consulted).
  bool PassesFilters(const std::string& Folder, const std::string& Name) const;

  void Assign(const TPersistent* Source) override;
  void Clear() override;
  const char* ClassName() const override { return "TFileCriteria"; }

private:
  std::string FFileName;
  std::string FLocation;
  TStringList FPaths;
  bool FSubfolders = true;
  uint16_t FMinLevel = 0;
  uint16_t FMaxLevel = 0;
  TStringList FFilters;
  std::unique_ptr<TTargetPaths> FTargetPaths;
};

}  // namespace zelk
