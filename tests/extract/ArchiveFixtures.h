#pragma once
// Archives written at test time, in memory. Zip archives come from a small
// writer of our own, which can make what an ordinary archiver does not: names
// without the UTF-8 flag, encrypted members, sizes that lie, bombs. The other
// formats come from libarchive's writer.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk::test {

// One zip member as it is stored.
struct TZipEntry {
  std::string Name;         // the name's bytes
  std::string Stored;       // the data's bytes, compressed when Method is 8
  uint32_t Crc = 0;         // of the unpacked data
  uint32_t Size = 0;        // unpacked size, as the headers claim it
  uint16_t Method = 8;      // 0 stored, 8 deflated
  uint16_t Flags = 0x0800;  // bit 11: the name is UTF-8; bit 0: encrypted
};

// Content deflated, the name flagged as UTF-8 or not.
TZipEntry ZipMember(std::string Name, std::string_view Content, bool Utf8Name = true);
// A member with the encryption flag and data no one can read without its password.
TZipEntry EncryptedZipMember(std::string Name);
// UnpackedMiB mebibytes of zeros deflated to about a thousandth of that,
// whose headers claim ClaimedSize.
TZipEntry ZeroBombMember(std::string Name, uint32_t UnpackedMiB, uint32_t ClaimedSize);
std::string WriteZip(const std::vector<TZipEntry>& Entries);

// Members by name and content; a name ending in "/" is a folder, "name->target"
// a symbolic link.
using TMembers = std::vector<std::pair<std::string, std::string>>;

enum class TFilter { None, Gzip, Bzip2, Xz, Zstd };
std::string WriteTar(TFilter Filter, const TMembers& Members);
std::string Write7z(const TMembers& Members);
// One file's content compressed on its own, as gzip, bzip2, xz or zstd do.
std::string WriteCompressed(TFilter Filter, std::string_view Content);

// Text in other encodings, for the members.
std::string Gb18030(std::string_view Utf8);
std::string Utf16LeWithMark(std::string_view Utf8);

}  // namespace zelk::test
