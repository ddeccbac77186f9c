#include "PathSpecCheck.h"

#include <initializer_list>
#include <string_view>

#include "search/FileCriteria.h"

namespace zelk::cli {
namespace {

// The parts joined (built by appending: GCC 12 warns falsely about
// "text" + std::string temporaries).
std::string Join(std::initializer_list<std::string_view> Parts) {
  std::string Text;
  for (const std::string_view Part : Parts) Text.append(Part);
  return Text;
}

// The error of one folder entry, or empty.
std::string CheckEntry(const std::string& Option, std::string_view Entry) {
  const std::string Quoted = Join({"'", Entry, "'"});
  switch (CheckPathMark(Entry)) {
    case TPathMarkError::None: return {};
    case TPathMarkError::BadLevel:
      return Join({"invalid level mark in ", Option, " ", Quoted, " (N> or MIN-MAX> with levels from 0 to 65535)"});
    case TPathMarkError::ReversedLevels: return Join({"level range ends before it begins in ", Option, " ", Quoted});
    case TPathMarkError::TextBeforeLessThan:
      return Join({"invalid mark in ", Option, " ", Quoted, ": nothing may stand before '<'"});
  }
  return {};
}

}  // namespace

std::string CheckPathSpecs(const std::string& Option, const std::string& Value) {
  // The entries as the engine splits and trims them.
  const std::vector<std::string> Entries = SplitUnique(Value, ';', true);
  if (Entries.empty()) return Join({"no folder given to ", Option, ": '", Value, "'"});
  for (const std::string& Entry : Entries)
    if (std::string Error = CheckEntry(Option, Entry); !Error.empty()) return Error;
  return {};
}

}  // namespace zelk::cli
