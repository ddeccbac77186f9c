#pragma once
// The parts of reading an archive that need no archive library: member names
// as valid UTF-8, the name of what a single compressed file holds, and where
// to cut a member's bytes that a limit stops.
//
// Threads: pure functions. Cost: linear in the text given.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelk {

// Text as valid UTF-8: every byte that starts no valid UTF-8 sequence (a
// stray trail byte, a cut sequence, an overlong form, a surrogate, a value
// beyond U+10FFFF) becomes U+FFFD; valid text is returned unchanged.
std::string ValidUtf8(std::string_view Text);

// A member name as an archive holds it, in UTF-8: valid UTF-8 stays; a name
// that is not is read in the legacy code page (DefaultLegacyCodePage) when
// all of it converts; else ValidUtf8 of it.
std::string MemberNameToUtf8(std::string_view Raw);

// The name of what a single compressed file holds: its base name without the
// suffix .gz, .bz2, .xz or .zst ("logs/app.log.gz" -> "app.log"). Nothing
// for other names, and for compressed tar archives (.tar.gz, .tgz, .tar.bz2,
// .tbz2, .txz, .tar.xz, .tzst, .tar.zst), which hold members of their own.
std::optional<std::string> CompressedContentName(std::string_view FileName);

// The length of the longest prefix of Bytes, at most MaxSize, that ends at a
// line end, so that text cut short by a limit keeps whole characters and
// stays valid in its encoding: after a "\n" byte for byte encodings (UTF-8,
// GB18030 and the other legacy code pages never use 0x0A inside a
// character); after a whole "\n" code unit, at an even length, for text
// behind a UTF-16 byte-order mark. Without a line end in the prefix: MaxSize
// less a UTF-8 sequence cut at its end (an even length for UTF-16).
size_t LineEndPrefix(std::string_view Bytes, size_t MaxSize);

}  // namespace zelk
