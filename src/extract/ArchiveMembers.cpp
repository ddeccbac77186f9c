/*
 * Text helpers for extracted content. ValidUtf8 replaces each byte that does not start a
 * well-formed UTF-8 sequence with U+FFFD. MemberNameToUtf8 tries the legacy code page when a
 * member name is not valid UTF-8. CompressedContentName derives the inner name of a single-file
 * compressed stream. LineEndPrefix picks where to cut text at a size cap, preferring a line end
 * and never splitting a character.
 */
#include "ArchiveMembers.h"

#include <array>
#include <cstdint>

#include "ExtractTypes.h"
#include "platform/CodePage.h"

namespace zelk {
namespace {

// The length of the valid UTF-8 sequence at the start of Text, or 0.
size_t ValidSequenceLength(std::string_view Text) {
  const auto Byte = [&](size_t I) { return static_cast<uint8_t>(Text[I]); };
  const uint8_t Lead = Byte(0);
  if (Lead < 0x80) return 1;
  size_t Length = 0;
  char32_t Value = 0;
  char32_t Least = 0;
  // Lead bytes C0 and C1 could only make overlong two-byte forms. Leads above F4 would exceed
  // U+10FFFF.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2, Value = Lead & 0x1F, Least = 0x80;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3, Value = Lead & 0x0F, Least = 0x800;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4, Value = Lead & 0x07, Least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end yields 0, so only its lead byte is replaced.
  if (Text.size() < Length) return 0;
  for (size_t I = 1; I < Length; ++I) {
    if ((Byte(I) & 0xC0) != 0x80) return 0;
    Value = (Value << 6) | (Byte(I) & 0x3F);
  }
  // Least rejects overlong forms: E0 80 80 decodes to 0, below 0x800. UTF-16 surrogates are
  // rejected too.
  if (Value < Least || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return 0;
  return Length;
}

std::string_view BaseName(std::string_view Path) {
  const size_t Slash = Path.find_last_of("/\\");
  return Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
}

// How many bytes at the end of Text form the start of a UTF-8 sequence that
// the end cuts short.
size_t CutSequenceTail(std::string_view Text) {
  // Example: a tail of E2 82 skips the trail 82, then finds lead E2, which needs 3 bytes against
  // Back 2, so 2 bytes are cut. A complete E2 82 AC needs 3, not more than 3, so nothing is cut.
  for (size_t Back = 1; Back <= 3 && Back <= Text.size(); ++Back) {
    const auto Byte = static_cast<uint8_t>(Text[Text.size() - Back]);
    if ((Byte & 0xC0) == 0x80) continue;  // a trail byte: look further back
    const size_t Needed = Byte >= 0xF0 ? 4 : Byte >= 0xE0 ? 3 : Byte >= 0xC0 ? 2 : 1;
    return Needed > Back ? Back : 0;
  }
  return 0;
}

// For text behind a UTF-16 byte-order mark: the prefix of at most MaxSize
// bytes that ends after the last "\n" code unit, else the even length.
size_t Utf16LineEndPrefix(std::string_view Bytes, size_t MaxSize, bool LittleEndian) {
  // An even length never splits a code unit. Stopping at 4 keeps the byte-order mark's unit out of
  // the search.
  const size_t Even = MaxSize & ~size_t{1};
  for (size_t At = Even; At >= 4; At -= 2) {
    const char First = Bytes[At - 2], Second = Bytes[At - 1];
    if (LittleEndian ? (First == '\n' && Second == '\0') : (First == '\0' && Second == '\n')) return At;
  }
  return Even;
}

}  // namespace

std::string ValidUtf8(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  size_t At = 0;
  while (At < Text.size()) {
    const size_t Length = ValidSequenceLength(Text.substr(At));
    // Exactly one byte is replaced before resuming, so each bad byte yields one U+FFFD.
    if (Length == 0) {
      AppendUtf8(Out, U'\uFFFD');
      ++At;
    } else {
      Out.append(Text.substr(At, Length));
      At += Length;
    }
  }
  return Out;
}

std::string MemberNameToUtf8(std::string_view Raw) {
  std::string Valid = ValidUtf8(Raw);
  // Valid names return unchanged. If the conversion fails, the version with replacements is used.
  if (Valid == Raw) return Valid;
  if (auto Legacy = ConvertCodePage(Raw, DefaultLegacyCodePage(), "UTF-8")) return ValidUtf8(*Legacy);
  return Valid;
}

std::optional<std::string> CompressedContentName(std::string_view FileName) {
  static constexpr std::array<std::string_view, 8> TarSuffixes{".tar.gz", ".tgz", ".tar.bz2", ".tbz2",
                                                               ".tar.xz", ".txz", ".tar.zst", ".tzst"};
  static constexpr std::array<std::string_view, 4> Suffixes{".gz", ".bz2", ".xz", ".zst"};
  const std::string_view Base = BaseName(FileName);
  // Compressed-tar suffixes come first, so "a.tar.gz" yields none instead of "a.tar".
  for (std::string_view Suffix : TarSuffixes)
    if (EndsWithNoCase(Base, Suffix)) return std::nullopt;
  for (std::string_view Suffix : Suffixes) {
    if (!EndsWithNoCase(Base, Suffix)) continue;
    const std::string_view Stem = Base.substr(0, Base.size() - Suffix.size());
    // A name that is only a suffix, like ".gz", keeps the whole base.
    return std::string(Stem.empty() ? Base : Stem);
  }
  return std::nullopt;
}

size_t LineEndPrefix(std::string_view Bytes, size_t MaxSize) {
  if (MaxSize >= Bytes.size()) return Bytes.size();
  if (Bytes.size() >= 2 && Bytes[0] == '\xFF' && Bytes[1] == '\xFE') return Utf16LineEndPrefix(Bytes, MaxSize, true);
  if (Bytes.size() >= 2 && Bytes[0] == '\xFE' && Bytes[1] == '\xFF') return Utf16LineEndPrefix(Bytes, MaxSize, false);
  const std::string_view Prefix = Bytes.substr(0, MaxSize);
  const size_t LineEnd = Prefix.rfind('\n');
  // Example: "ab\ncd" with MaxSize 4 takes "ab\nc"; the newline at 2 gives 3.
  if (LineEnd != std::string_view::npos) return LineEnd + 1;
  // With no newline, the cut falls at MaxSize less any partial UTF-8 sequence at the end.
  return MaxSize - CutSequenceTail(Prefix);
}

}  // namespace zelk
