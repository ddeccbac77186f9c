/*
 * Builds archive bytes in memory for extraction tests. Zip files are assembled by hand from
 * TZipEntry records whose data is deflated with zlib, so a test can set flags, sizes and checksums
 * that disagree with the contents. Tar, 7z and single-stream compressed files go through
 * WriteWith, which drives a libarchive writer into a string. The last two helpers turn UTF-8 text
 * into other encodings for member names and contents.
 */
#include "ArchiveFixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "platform/CodePage.h"

namespace zelk::test {
namespace {

// Appends the low Bytes bytes of Value, least significant first: PutLe(Out, 0x1234, 2) appends
// 0x34 then 0x12. Higher bytes are dropped, so a value wider than Bytes is cut short.
void PutLe(std::string& Out, uint64_t Value, int Bytes) {
  for (int I = 0; I < Bytes; ++I) Out.push_back(static_cast<char>((Value >> (8 * I)) & 0xFF));
}

uint32_t Crc32(std::string_view Data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uInt>(Data.size())));
}

// Raw deflate (no zlib header) of Input, ending the stream (Finish) or with
// a full flush, so that copies of the output can follow one another.
std::string Deflate(std::string_view Input, bool Finish) {
  z_stream Stream{};
  // Negative window bits give a raw stream; level 9 and memory level 9 are the largest settings.
  if (deflateInit2(&Stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // deflateBound plus a margin leaves room for the whole output, so a single deflate call is
  // enough and no output loop is needed.
  std::string Out(deflateBound(&Stream, Input.size()) + 64, '\0');
  Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Input.data()));
  Stream.avail_in = static_cast<uInt>(Input.size());
  Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
  Stream.avail_out = static_cast<uInt>(Out.size());
  const int Rc = deflate(&Stream, Finish ? Z_FINISH : Z_FULL_FLUSH);
  Out.resize(Stream.total_out);
  deflateEnd(&Stream);
  // A full flush returns Z_OK rather than Z_STREAM_END, so the expected code depends on Finish.
  if (Rc != (Finish ? Z_STREAM_END : Z_OK)) throw std::runtime_error("deflate");
  return Out;
}

struct TWriteFree {
  void operator()(archive* A) const { archive_write_free(A); }
};

// Member names are handed to libarchive in UTF-8, whatever the test's locale.
class TUtf8Locale {
public:
  // Switches only this thread's LC_CTYPE. If the locale cannot be made, nothing changes and the
  // destructor does nothing.
  TUtf8Locale() : FLocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    if (FLocale) FPrevious = uselocale(FLocale);
  }
  ~TUtf8Locale() {
    if (FPrevious) uselocale(FPrevious);
    if (FLocale) freelocale(FLocale);
  }
  TUtf8Locale(const TUtf8Locale&) = delete;
  TUtf8Locale& operator=(const TUtf8Locale&) = delete;

private:
  locale_t FLocale{};
  locale_t FPrevious{};
};

la_ssize_t AppendOutput(archive*, void* Out, const void* Buffer, size_t Length) {
  static_cast<std::string*>(Out)->append(static_cast<const char*>(Buffer), Length);
  // Returning the full Length tells libarchive that every byte was taken.
  return static_cast<la_ssize_t>(Length);
}

void Check(archive* A, int Rc) {
  // Warnings pass; only codes below ARCHIVE_WARN throw.
  if (Rc < ARCHIVE_WARN) throw std::runtime_error(std::string("libarchive: ") + archive_error_string(A));
}

void AddFilter(archive* A, TFilter Filter) {
  switch (Filter) {
    case TFilter::None: return;
    case TFilter::Gzip: Check(A, archive_write_add_filter_gzip(A)); return;
    case TFilter::Bzip2: Check(A, archive_write_add_filter_bzip2(A)); return;
    case TFilter::Xz: Check(A, archive_write_add_filter_xz(A)); return;
    case TFilter::Zstd: Check(A, archive_write_add_filter_zstd(A)); return;
  }
}

// Writes Members with a writer that SetUp gave its format and filters.
template <typename TSetUp>
std::string WriteWith(const TMembers& Members, TSetUp SetUp) {
  // Lives until the archive is closed, so every header is encoded under UTF-8.
  const TUtf8Locale Utf8;
  std::string Out;
  const std::unique_ptr<archive, TWriteFree> Writer(archive_write_new());
  archive* A = Writer.get();
  SetUp(A);
  // One byte per last block means the output is not padded out to a block size.
  Check(A, archive_write_set_bytes_in_last_block(A, 1));
  Check(A, archive_write_open2(A, &Out, nullptr, AppendOutput, nullptr, nullptr));
  for (const auto& [Name, Content] : Members) {
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> Entry(archive_entry_new(), archive_entry_free);
    archive_entry* E = Entry.get();
    // A name holding "->" becomes a symlink: "link->target" gives the path "link" pointing to
    // "target". A name ending in "/" becomes a folder, and any other name a regular file.
    const size_t Arrow = Name.find("->");
    if (Arrow != std::string::npos) {
      archive_entry_set_pathname_utf8(E, Name.substr(0, Arrow).c_str());
      archive_entry_set_filetype(E, AE_IFLNK);
      archive_entry_set_symlink(E, Name.substr(Arrow + 2).c_str());
    } else if (Name.ends_with("/")) {
      archive_entry_set_pathname_utf8(E, Name.c_str());
      archive_entry_set_filetype(E, AE_IFDIR);
    } else {
      archive_entry_set_pathname_utf8(E, Name.c_str());
      archive_entry_set_filetype(E, AE_IFREG);
      archive_entry_set_size(E, static_cast<la_int64_t>(Content.size()));
    }
    archive_entry_set_perm(E, 0644);
    Check(A, archive_write_header(A, E));
    if (!Content.empty() && archive_write_data(A, Content.data(), Content.size()) < 0)
      throw std::runtime_error(std::string("libarchive: ") + archive_error_string(A));
  }
  Check(A, archive_write_close(A));
  return Out;
}

}  // namespace

TZipEntry ZipMember(std::string Name, std::string_view Content, bool Utf8Name) {
  TZipEntry Entry;
  Entry.Name = std::move(Name);
  // Finish ends the deflate stream, so Stored holds exactly one complete member.
  Entry.Stored = Deflate(Content, true);
  Entry.Crc = Crc32(Content);
  Entry.Size = static_cast<uint32_t>(Content.size());
  Entry.Flags = Utf8Name ? 0x0800 : 0;
  return Entry;
}

TZipEntry EncryptedZipMember(std::string Name) {
  TZipEntry Entry;
  Entry.Name = std::move(Name);
  // Size counts only the bytes after the 12-byte header, and Crc is a fixed value not computed
  // from any data.
  Entry.Stored.assign(12, '\x5A');  // the encryption header, then the data
  Entry.Stored.append("\x13\x37\xC0\xDE secret bytes");
  Entry.Size = static_cast<uint32_t>(Entry.Stored.size() - 12);
  Entry.Crc = 0x12345678;
  Entry.Method = 0;
  Entry.Flags = 0x0801;
  return Entry;
}

TZipEntry ZeroBombMember(std::string Name, uint32_t UnpackedMiB, uint32_t ClaimedSize) {
  // Each full-flushed copy ends on a byte boundary, so copies can be joined; UnpackedMiB copies
  // unpack to that many MiB of zeros whatever ClaimedSize says.
  const std::string OneMiB = Deflate(std::string(size_t{1} << 20, '\0'), false);
  TZipEntry Entry;
  Entry.Name = std::move(Name);
  Entry.Stored.reserve(OneMiB.size() * UnpackedMiB + 2);
  for (uint32_t I = 0; I < UnpackedMiB; ++I) Entry.Stored += OneMiB;
  Entry.Stored += std::string("\x03\x00", 2);  // an empty final block
  Entry.Size = ClaimedSize;
  return Entry;
}

std::string WriteZip(const std::vector<TZipEntry>& Entries) {
  std::string Out, Central;
  for (const TZipEntry& E : Entries) {
    // The central record needs this offset to find the local header.
    const uint64_t Offset = Out.size();
    PutLe(Out, 0x04034b50, 4);
    PutLe(Out, 20, 2);  // version needed
    PutLe(Out, E.Flags, 2);
    PutLe(Out, E.Method, 2);
    PutLe(Out, 0, 2);       // time
    PutLe(Out, 0x5A21, 2);  // date: 2025-01-01
    PutLe(Out, E.Crc, 4);
    // Compressed size first, then the size stated by the entry, which may differ from what the
    // data unpacks to.
    PutLe(Out, E.Stored.size(), 4);
    PutLe(Out, E.Size, 4);
    PutLe(Out, E.Name.size(), 2);
    PutLe(Out, 0, 2);  // extra field
    Out += E.Name;
    Out += E.Stored;

    PutLe(Central, 0x02014b50, 4);
    PutLe(Central, 20, 2);  // made by: MS-DOS, version 2.0
    PutLe(Central, 20, 2);
    PutLe(Central, E.Flags, 2);
    PutLe(Central, E.Method, 2);
    PutLe(Central, 0, 2);
    PutLe(Central, 0x5A21, 2);
    PutLe(Central, E.Crc, 4);
    PutLe(Central, E.Stored.size(), 4);
    PutLe(Central, E.Size, 4);
    PutLe(Central, E.Name.size(), 2);
    PutLe(Central, 0, 2);  // extra field
    PutLe(Central, 0, 2);  // comment
    PutLe(Central, 0, 2);  // disk
    PutLe(Central, 0, 2);  // internal attributes
    PutLe(Central, 0, 4);  // external attributes
    PutLe(Central, Offset, 4);
    Central += E.Name;
  }
  // The end record points back to where the central directory starts and gives its length.
  const uint64_t CentralOffset = Out.size();
  Out += Central;
  PutLe(Out, 0x06054b50, 4);
  PutLe(Out, 0, 2);
  PutLe(Out, 0, 2);
  // The same count is written twice, once for this disk and once in total.
  PutLe(Out, Entries.size(), 2);
  PutLe(Out, Entries.size(), 2);
  PutLe(Out, Central.size(), 4);
  PutLe(Out, CentralOffset, 4);
  PutLe(Out, 0, 2);  // comment
  return Out;
}

std::string WriteTar(TFilter Filter, const TMembers& Members) {
  return WriteWith(Members, [&](archive* A) {
    Check(A, archive_write_set_format_pax_restricted(A));
    AddFilter(A, Filter);
  });
}

std::string Write7z(const TMembers& Members) {
  return WriteWith(Members, [](archive* A) { Check(A, archive_write_set_format_7zip(A)); });
}

std::string WriteCompressed(TFilter Filter, std::string_view Content) {
  // The raw format writes a single unnamed stream, so the output holds Content under Filter with
  // no archive headers.
  return WriteWith({{"content", std::string(Content)}}, [&](archive* A) {
    Check(A, archive_write_set_format_raw(A));
    AddFilter(A, Filter);
  });
}

std::string Gb18030(std::string_view Utf8) {
  auto Converted = ConvertCodePage(Utf8, "UTF-8", "GB18030");
  // A missing converter throws rather than returning text in the wrong encoding.
  if (!Converted) throw std::runtime_error("no GB18030 converter");
  return *Converted;
}

std::string Utf16LeWithMark(std::string_view Utf8) {
  // The FF FE mark, then each UTF-16 unit low byte first: "中" (U+4E2D) ends up as FF FE 2D 4E.
  std::string Out = "\xFF\xFE";
  for (char16_t Unit : Utf8ToWide(Utf8)) PutLe(Out, Unit, 2);
  return Out;
}

}  // namespace zelk::test
