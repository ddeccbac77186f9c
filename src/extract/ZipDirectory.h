#pragma once
// The member names of a zip archive as its central directory holds them:
// the raw bytes and the UTF-8 flag (general purpose bit 11). The archive
// reader takes a name from here when libarchive cannot convert it (bytes
// that are invalid in the name's encoding), so that such a member keeps a
// name with its valid characters and U+FFFD for the rest.
//
// Threads: pure functions. Cost: one pass over the central directory; from
// a file, reads the end of the file and the directory (up to 64 MiB).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

struct TZipRawName {
  std::string Bytes;
  bool Utf8 = false;  // flagged as UTF-8; else code page 936
};

// The names in the order of their local headers (the order in which the
// archive is read), each offset once; nothing when no central directory is
// found or it is damaged.
std::optional<std::vector<TZipRawName>> ZipDirectoryNames(std::string_view Archive);
std::optional<std::vector<TZipRawName>> ZipDirectoryNamesOfFile(const std::string& Path);

// The name in UTF-8: flagged names as valid UTF-8, others decoded from code
// page 936; each byte that starts no valid character becomes U+FFFD.
std::string ZipNameToUtf8(const TZipRawName& Name);

}  // namespace zelk
