/*
 * Tests how the name index is encoded, decoded, saved and loaded. Each kind of damaged byte string
 * must map to its own TIndexError and leave the output model empty. Content altered behind
 * recomputed checksums must be refused as Corrupt or still give paths that can all be rebuilt.
 * Saving must leave exactly one owner-only file, and every failure to save or load must name the
 * path. Helpers from GeneratedIndex.h and IndexBytes.h build a model of a given size and locate
 * sections, table entries and checksums in the encoded bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "GeneratedIndex.h"
#include "IndexBytes.h"
#include "index/IndexFile.h"
#include "index/IndexFormat.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

using namespace zelk;
namespace fs = std::filesystem;

namespace {

using test::FixChecksums;
using test::HeaderSize;
using test::SectionOfKind;
using test::TableEntry;

// Kind number of the section that holds each folder's parent id as 32-bit values; SectionOfKind
// turns it into a byte offset.
constexpr uint32_t FolderParentsKind = 2;

// Makes a uniquely named folder under the system temp directory and removes it with all its
// contents when destroyed. The error_code overload of remove_all keeps a failed removal from
// throwing out of the destructor.
class TTempFolder {
public:
  TTempFolder() {
    FPath = fs::temp_directory_path() / ("zelk_index_test_" + std::to_string(std::random_device()()));
    fs::create_directories(FPath);
  }
  ~TTempFolder() {
    std::error_code Ignored;
    fs::remove_all(FPath, Ignored);
  }
  // Joins a relative name onto the folder, so a nested name such as "sub/zelk/names.zelkidx" stays
  // nested under it.
  std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }
  // Lists only the bare names of direct children, in directory iteration order, which is
  // unspecified; callers compare it with a one-element vector.
  std::vector<std::string> Names() const {
    std::vector<std::string> Out;
    for (const auto& Item : fs::directory_iterator(FPath)) Out.push_back(Item.path().filename().string());
    return Out;
  }

private:
  fs::path FPath;
};

}  // namespace

// Builds every damaged variant of one good encoding first, then decodes each one into a model that
// already holds a root. The final checks therefore prove that a failed decode also clears content
// left from before.
TEST(IndexFormat, DamageGivesItsErrorAndAnEmptyIndex) {
  const std::string Good = EncodeIndex(test::GeneratedIndex(500));
  struct TCase {
    std::string Name;
    std::string Bytes;
    TIndexError Expected;
  };
  std::vector<TCase> Cases;
  // The cuts run from no bytes at all, through points inside the header, to one byte short of the
  // end; each must be reported as Truncated rather than Corrupt.
  for (const size_t Cut : {size_t{0}, size_t{4}, size_t{20}, size_t{47}, size_t{100}, Good.size() / 2, Good.size() - 1})
    Cases.push_back({"cut at " + std::to_string(Cut), Good.substr(0, Cut), TIndexError::Truncated});
  // For every section kind listed in the table, flips bit 0x10 at its first, middle and last byte.
  // The ASSERT on Length keeps Offset + Length - 1 from pointing before the section.
  for (uint32_t Kind = 1; Kind <= test::SectionCountOf(Good); ++Kind) {
    const auto [TableAt, Offset, Length] = SectionOfKind(Good, Kind);
    ASSERT_GT(Length, 0u) << "section " << Kind;
    for (const size_t At : {Offset, Offset + Length / 2, Offset + Length - 1}) {
      std::string Flipped = Good;
      Flipped[At] = static_cast<char>(Flipped[At] ^ 0x10);
      Cases.push_back(
          {"bit flip in section " + std::to_string(Kind) + " at " + std::to_string(At), Flipped, TIndexError::Corrupt});
    }
  }
  for (const size_t At : {size_t{16}, size_t{24}, size_t{32}, size_t{44}, HeaderSize + 9, HeaderSize + 70}) {
    std::string Flipped = Good;
    Flipped[At] = static_cast<char>(Flipped[At] ^ 0x01);
    Cases.push_back({"bit flip in the header at " + std::to_string(At), Flipped, TIndexError::Corrupt});
  }
  // A trailing byte after a complete encoding is refused as Corrupt, not ignored.
  Cases.push_back({"a byte more", Good + '\0', TIndexError::Corrupt});
  // Only the first eight bytes differ from Good, so another magic alone must make the bytes
  // Foreign.
  Cases.push_back({"another magic", "ZELKNIDY" + Good.substr(8), TIndexError::Foreign});
  Cases.push_back({"a text file", "hello, world\n", TIndexError::Foreign});
  // Bytes 12 to 15 are replaced with four other bytes, and the result must be judged Foreign
  // rather than Corrupt.
  Cases.push_back(
      {"byte order mark swapped", Good.substr(0, 12) + "\x0A\x0B\x0C\x0D" + Good.substr(16), TIndexError::Foreign});
  // The version is at byte 8. A newer one is reported as NewerVersion even when only 12 bytes
  // remain, so the version is judged before the length.
  std::string Newer = Good;
  Newer[8] = static_cast<char>(IndexFormatVersion + 1);
  Cases.push_back({"newer version", Newer, TIndexError::NewerVersion});
  Cases.push_back({"newer version, cut", Newer.substr(0, 12), TIndexError::NewerVersion});
  std::string Older = Good;
  Older[8] = static_cast<char>(IndexFormatVersion - 1);
  // Fresh checksums make the version the only fault, and an older version is expected as Foreign.
  FixChecksums(Older);
  Cases.push_back({"older version", Older, TIndexError::Foreign});

  for (const TCase& Case : Cases) {
    TNameIndex Out;
    Out.AddRoot("/left/over");
    const TIndexStatus Status = DecodeIndex(Case.Bytes, Out);
    EXPECT_EQ(Status.Error, Case.Expected) << Case.Name << ": " << Status.Message;
    EXPECT_FALSE(Status.Message.empty()) << Case.Name;
    // Compared with a default TNameIndex: the "/left/over" root added before decoding must be gone
    // after any failure.
    EXPECT_TRUE(Out == TNameIndex()) << Case.Name;
  }
}

// Damage behind right checksums: only the checks of every count, length and
// id stand between these bytes and the model (run under ASan).
TEST(IndexFormat, HostileContentWithRightChecksumsIsRefusedOrHarmless) {
  const TNameIndex Index = test::GeneratedIndex(60);
  const std::string Good = EncodeIndex(Index);
  // The fixed seed 11 makes the 3000 rounds the same on every run.
  std::mt19937 Random(11);
  const size_t DataStart = HeaderSize + test::SectionCountOf(Good) * TableEntry;
  int Refused = 0;
  for (int Round = 0; Round < 3000; ++Round) {
    std::string Bad = Good;
    // Changes 1 to 4 bytes per round (1 + Round % 4), all after the header and section table.
    // Every third round writes 0xFF and the others write random bytes; FixChecksums then makes the
    // checksums match again.
    for (int Flips = 1 + Round % 4; Flips > 0; --Flips) {
      const size_t At = DataStart + Random() % (Bad.size() - DataStart);
      Bad[At] = static_cast<char>(Round % 3 == 0 ? 0xFF : Random());
    }
    FixChecksums(Bad);
    TNameIndex Out;
    const TIndexStatus Status = DecodeIndex(Bad, Out);
    if (Status.Ok()) {
      // Whatever was accepted is a sound model: every path can be rebuilt.
      for (uint32_t E = 0; E < Out.EntryCount(); ++E) EXPECT_FALSE(Out.EntryPath(E, '/').empty());
    } else {
      EXPECT_EQ(Status.Error, TIndexError::Corrupt) << Status.Message;
      ++Refused;
    }
  }
  // More than a third of the rounds must be refused, so the structure checks are really reached
  // and not every change is harmless.
  EXPECT_GT(Refused, 1000);
  // A folder whose parent is itself or comes after it would make a loop of
  // the chain.
  const size_t Parents = SectionOfKind(Good, FolderParentsKind).Offset;
  ASSERT_EQ(test::Get32(Good, Parents), NoFolder);  // the first folder is a root folder
  // Writes into the second folder's parent slot, 4 bytes after the first: 1 makes the folder its
  // own parent, 2 points to a folder after it.
  for (const uint32_t Parent : {1u, 2u}) {
    std::string Loop = Good;
    test::Put32(Loop, Parents + 4, Parent);
    FixChecksums(Loop);
    TNameIndex Out;
    EXPECT_EQ(DecodeIndex(Loop, Out).Error, TIndexError::Corrupt) << Parent;
  }
}

// Saves twice into folders that do not exist yet. Only the final file may remain, so neither save
// leaves a temporary behind; on POSIX the file must be 0600 and its folder 0700. Loading must then
// give back an equal model.
TEST(IndexFile, SavesAndLoadsThroughATemporaryFileOnlyForItsOwner) {
  TTempFolder Folder;
  const std::string Path = Folder / "sub/zelk/names.zelkidx";  // missing folders are made
  const TNameIndex Index = test::GeneratedIndex(2000);
  TIndexStatus Status = SaveIndex(Index, Path);
  ASSERT_TRUE(Status.Ok()) << Status.Message;
  ASSERT_TRUE(SaveIndex(Index, Path).Ok());  // replaces the file
  EXPECT_EQ(fs::directory_iterator(fs::path(Path).parent_path())->path().filename(), "names.zelkidx");
  // A count of one makes the name checked on the line above the only entry in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(Path).parent_path()), fs::directory_iterator()), 1);
#if !defined(_WIN32)
  struct stat Info {};
  ASSERT_EQ(::stat(Path.c_str(), &Info), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
  // type bits.
  EXPECT_EQ(Info.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(fs::path(Path).parent_path().c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 07777, 0700u);
#endif
  TNameIndex Loaded;
  Status = LoadIndex(Path, Loaded);
  ASSERT_TRUE(Status.Ok()) << Status.Message;
  EXPECT_TRUE(Loaded == Index);
}

// A directory at the target path makes the final step fail. The status must be WriteFailed and
// name the path, and the folder must hold only that directory, so the temporary written before it
// is gone.
TEST(IndexFile, AFailedSaveLeavesNoFileBehind) {
  TTempFolder Folder;
  const std::string Path = Folder / "names.zelkidx";
  fs::create_directory(Path);  // a folder where the file should go: the rename fails
  const TIndexStatus Status = SaveIndex(test::GeneratedIndex(100), Path);
  EXPECT_EQ(Status.Error, TIndexError::WriteFailed);
  EXPECT_NE(Status.Message.find(Path), std::string::npos) << Status.Message;
  EXPECT_EQ(Folder.Names(), std::vector<std::string>{"names.zelkidx"});
  EXPECT_TRUE(fs::is_directory(Path));
}

// A path never created loads as NotFound; an encoding cut by 10 bytes written there then loads as
// Truncated. Both messages must contain the path.
TEST(IndexFile, MissingAndDamagedFilesAreNamedInTheMessage) {
  TTempFolder Folder;
  const std::string Path = Folder / "names.zelkidx";
  TNameIndex Out;
  TIndexStatus Status = LoadIndex(Path, Out);
  EXPECT_EQ(Status.Error, TIndexError::NotFound);
  EXPECT_NE(Status.Message.find(Path), std::string::npos) << Status.Message;

  std::string Bytes = EncodeIndex(test::GeneratedIndex(50));
  Bytes.resize(Bytes.size() - 10);
  // The temporary ofstream is closed at the end of the statement, so its bytes reach the file
  // before LoadIndex reads it.
  std::ofstream(Path, std::ios::binary) << Bytes;
  Status = LoadIndex(Path, Out);
  EXPECT_EQ(Status.Error, TIndexError::Truncated);
  EXPECT_NE(Status.Message.find(Path), std::string::npos) << Status.Message;
}

#if !defined(_WIN32)
// XDG_CACHE_HOME is used only when it is absolute, and its trailing slash gives no doubled
// separator. A relative or unset value falls back to HOME plus "/.cache".
TEST(IndexFile, DefaultPathFollowsTheCacheFolder) {
  const char* OldCache = std::getenv("XDG_CACHE_HOME");
  const std::string Saved = OldCache ? OldCache : "";
  setenv("XDG_CACHE_HOME", "/tmp/cache/", 1);
  EXPECT_EQ(DefaultIndexPath(), "/tmp/cache/zelk/names.zelkidx");
  setenv("XDG_CACHE_HOME", "relative", 1);  // ignored, as the base directory rules say
  const std::string Home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(DefaultIndexPath(), "/home/someone/.cache/zelk/names.zelkidx");
  unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(DefaultIndexPath(), "/home/someone/.cache/zelk/names.zelkidx");
  setenv("HOME", Home.c_str(), 1);
  if (OldCache) setenv("XDG_CACHE_HOME", Saved.c_str(), 1);
}
#else
// On Windows the index lies in a "zelk" folder under LOCALAPPDATA, joined with backslashes.
TEST(IndexFile, DefaultPathLiesUnderLocalAppData) {
  _wputenv_s(L"LOCALAPPDATA", L"C:\\Users\\u\\AppData\\Local");
  EXPECT_EQ(DefaultIndexPath(), "C:\\Users\\u\\AppData\\Local\\zelk\\names.zelkidx");
}
#endif
