#include "PathSpecCheck.h"

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/PathNames.h"

namespace zelk::cli {
namespace {

// Blanks as the engine trims them: every byte up to 32.
std::string_view Trim(std::string_view S) {
  while (!S.empty() && static_cast<unsigned char>(S.front()) <= 32) S.remove_prefix(1);
  while (!S.empty() && static_cast<unsigned char>(S.back()) <= 32) S.remove_suffix(1);
  return S;
}

std::optional<unsigned> ParseLevel(std::string_view Text) {
  Text = Trim(Text);
  unsigned Value = 0;
  const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Ec != std::errc() || End != Text.data() + Text.size() ||
      Value > std::numeric_limits<uint16_t>::max())
    return std::nullopt;
  return Value;
}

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
  // A mark stands before the folder's first delimiter, as the engine reads it.
  const std::string_view Marks = Entry.substr(0, Entry.find(PathDelimiter));
  if (const size_t Gt = Marks.find('>'); Gt != std::string_view::npos) {
    const std::string_view Prefix = Trim(Entry.substr(0, Gt));
    if (Prefix.empty()) return {};
    const std::string BadLevel =
        Join({"invalid level mark in ", Option, " ", Quoted, " (N> or MIN-MAX> with levels from 0 to 65535)"});
    const size_t Dash = Prefix.find('-');
    if (Dash == std::string_view::npos) return ParseLevel(Prefix) ? std::string() : BadLevel;
    const auto Min = ParseLevel(Prefix.substr(0, Dash)), Max = ParseLevel(Prefix.substr(Dash + 1));
    if (!Min || !Max) return BadLevel;
    if (*Max != 0 && *Min > *Max) return Join({"level range ends before it begins in ", Option, " ", Quoted});
    return {};
  }
  if (const size_t Lt = Marks.find('<'); Lt != std::string_view::npos && !Trim(Entry.substr(0, Lt)).empty())
    return Join({"invalid mark in ", Option, " ", Quoted, ": nothing may stand before '<'"});
  return {};
}

}  // namespace

std::string CheckPathSpecs(const std::string& Option, const std::string& Value) {
  bool AnyFolder = false;
  std::string_view Rest = Value;
  while (true) {
    const size_t End = Rest.find(';');
    const std::string_view Entry = Trim(Rest.substr(0, End));
    if (!Entry.empty()) {
      AnyFolder = true;
      if (std::string Error = CheckEntry(Option, Entry); !Error.empty()) return Error;
    }
    if (End == std::string_view::npos) break;
    Rest.remove_prefix(End + 1);
  }
  if (!AnyFolder) return Join({"no folder given to ", Option, ": '", Value, "'"});
  return {};
}

}  // namespace zelk::cli
