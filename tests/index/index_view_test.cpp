/*
 * Tests TIndexView, which answers queries straight from encoded index bytes or from a mapped file.
 * Its accessors must agree with the TNameIndex they were encoded from, and an empty index answers
 * nothing. OpenIndex must name the path in every failure. Damaged bytes must either be refused at
 * Open or raise TIndexDamaged when a query reads the affected chunk, never give wrong answers. Ask
 * gathers a comparable record of a view's query results, so two views are compared with one ==.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "GeneratedIndex.h"
#include "IndexBytes.h"
#include "index/IndexFile.h"
#include "index/IndexFormat.h"
#include "index/IndexView.h"

using namespace zelk;
namespace fs = std::filesystem;

namespace {

// The fragments mix ASCII, CJK, Greek, a lone 0xFF byte that is never valid UTF-8 and "ss", so
// both case modes meet multibyte and malformed names.
const std::vector<std::string> Fragments = {"a", "ab", "readme", "文件", "中", "σίσ", "\xFF", "ss", "report_2", "zzzz"};

// Everything a query process reads: the answers, and the paths and details
// of every entry they name.
struct TAnswers {
  // One list of entry ids per fragment and case mode, in Fragments order with the case-insensitive
  // query first.
  std::vector<std::vector<uint32_t>> Found;
  // Path, size and attributes of a sample of found entries, so Entry and EntryPath reads are
  // compared as well as the ids.
  std::vector<std::string> Paths;
  bool operator==(const TAnswers&) const = default;
};

TAnswers Ask(const TIndexView& View) {
  TAnswers Out;
  for (const std::string& Fragment : Fragments) {
    for (const bool CaseSensitive : {false, true}) {
      Out.Found.push_back(View.Find(Fragment, CaseSensitive));
      const std::vector<uint32_t>& Found = Out.Found.back();
      // The step is 1 + size / 64: with 200 hits it is 4, sampling indices 0, 4, …, 196, which
      // gives 50 entries.
      for (size_t I = 0; I < Found.size(); I += 1 + Found.size() / 64) {  // spread over the index
        const uint32_t E = Found[I];
        const TIndexEntry Entry = View.Entry(E);
        Out.Paths.push_back(View.EntryPath(E, '/') + " " + std::to_string(Entry.Size) + " " +
                            std::to_string(Entry.Attributes));
      }
    }
  }
  return Out;
}

}  // namespace

// Compares each accessor per id with the model, then EntryFolders in bulk, conversion back to a
// TNameIndex, and CheckAll over every chunk.
TEST(IndexView, AnswersEveryAccessorAsTheModel) {
  const TNameIndex Index = test::GeneratedIndex(5000);
  const std::string Bytes = EncodeIndex(Index);
  TIndexView View;
  const TIndexStatus Status = View.Open(Bytes);
  ASSERT_TRUE(Status.Ok()) << Status.Message;
  ASSERT_EQ(View.RootCount(), Index.RootCount());
  for (uint32_t R = 0; R < Index.RootCount(); ++R) EXPECT_EQ(View.Root(R), Index.Root(R));
  ASSERT_EQ(View.FolderCount(), Index.FolderCount());
  for (uint32_t F = 0; F < Index.FolderCount(); ++F) {
    EXPECT_EQ(View.FolderParent(F), Index.FolderParent(F));
    EXPECT_EQ(View.FolderName(F), Index.FolderName(F));
    EXPECT_EQ(View.FolderWriteTime(F), Index.FolderWriteTime(F));
    EXPECT_EQ(View.FolderPath(F, '/'), Index.FolderPath(F, '/'));
  }
  ASSERT_EQ(View.EntryCount(), Index.EntryCount());
  for (uint32_t E = 0; E < Index.EntryCount(); ++E) {
    const TIndexEntry A = View.Entry(E), B = Index.Entry(E);
    EXPECT_TRUE(A.Folder == B.Folder && A.Name == B.Name && A.Type == B.Type && A.Size == B.Size &&
                A.CreationTime == B.CreationTime && A.LastWriteTime == B.LastWriteTime &&
                A.LastAccessTime == B.LastAccessTime && A.Attributes == B.Attributes)
        << "entry " << E;
    EXPECT_EQ(View.EntryName(E), Index.EntryName(E));
    EXPECT_EQ(View.EntryFolder(E), Index.EntryFolder(E));
    EXPECT_EQ(View.EntryPath(E, '\\'), Index.EntryPath(E, '\\'));
  }
  // The folders in bulk: of every entry, and of ascending ids that share
  // blocks, skip blocks and end at the last entry.
  std::vector<uint32_t> Every(Index.EntryCount()), Some, OfSome;
  for (uint32_t E = 0; E < Index.EntryCount(); ++E) Every[E] = Index.EntryFolder(E);
  EXPECT_EQ(View.EntryFolders(nullptr), Every);
  // The step 1 + E % 150 doubles early and then varies: E goes 0, 1, 3, 7, 15, 31, 63, 127, 255,
  // 361 and so on. The last id is appended so the final block is read.
  for (uint32_t E = 0; E < Index.EntryCount(); E += 1 + E % 150) Some.push_back(E);
  if (Some.back() + 1 != Index.EntryCount()) Some.push_back(static_cast<uint32_t>(Index.EntryCount() - 1));
  for (const uint32_t E : Some) OfSome.push_back(Index.EntryFolder(E));
  EXPECT_EQ(View.EntryFolders(&Some), OfSome);
  const std::vector<uint32_t> None;
  EXPECT_TRUE(View.EntryFolders(&None).empty());
  EXPECT_TRUE(View.ToNameIndex() == Index);
  EXPECT_TRUE(View.CheckAll().Ok());
}

// An empty model still encodes to bytes that open, and Find returns nothing for any fragment, the
// empty one included.
TEST(IndexView, AnEmptyIndexAnswersNothing) {
  const std::string Bytes = EncodeIndex(TNameIndex());
  TIndexView View;
  ASSERT_TRUE(View.Open(Bytes).Ok());
  EXPECT_EQ(View.EntryCount(), 0u);
  EXPECT_TRUE(View.Find("abc", false).empty());
  EXPECT_TRUE(View.Find("a", true).empty());
  EXPECT_TRUE(View.Find("", true).empty());
}

TEST(IndexView, OpensAMappedFileAndNamesItInEveryFailure) {
  // The random folder does not exist yet, so the first OpenIndex is NotFound and SaveIndex must
  // create the folder.
  const fs::path Folder = fs::temp_directory_path() / ("zelk_index_view_" + std::to_string(std::random_device()()));
  const std::string Path = (Folder / "names.zelkidx").string();
  TMappedIndex Mapped;
  TIndexStatus Status = OpenIndex(Path, Mapped);
  EXPECT_EQ(Status.Error, TIndexError::NotFound);
  EXPECT_NE(Status.Message.find(Path), std::string::npos) << Status.Message;

  const TNameIndex Index = test::GeneratedIndex(3000);
  ASSERT_TRUE(SaveIndex(Index, Path).Ok());
  Status = OpenIndex(Path, Mapped);
  ASSERT_TRUE(Status.Ok()) << Status.Message;
  TIndexView FromBytes;
  const std::string Bytes = EncodeIndex(Index);
  ASSERT_TRUE(FromBytes.Open(Bytes).Ok());
  // The mapped and in-memory views must answer alike; the readme check shows that Ask is not
  // comparing two empty results.
  EXPECT_TRUE(Ask(Mapped.View()) == Ask(FromBytes));
  EXPECT_FALSE(Mapped.View().Find("readme", false).empty());

  // Replacing the file leaves the open mapping as it was. Windows may refuse
  // to replace a file while it is mapped (MappedFile.h); the old file and the
  // mapping then stay.
  const bool Replaced = SaveIndex(test::GeneratedIndex(10), Path).Ok();
#ifndef _WIN32
  EXPECT_TRUE(Replaced);
#else
  (void)Replaced;
#endif
  // Still compared with the 3000-entry answers, although the file at Path now holds a 10-entry
  // index where it could be replaced.
  EXPECT_TRUE(Ask(Mapped.View()) == Ask(FromBytes));
  // Assigning a default TMappedIndex releases the old mapping before the file is truncated and
  // rewritten.
  Mapped = TMappedIndex();  // the file is rewritten in place below

  // Empty and one-byte-short files must be Truncated and plain text Foreign; each failure names
  // the path and leaves Mapped with zero entries.
  for (const auto& [Name, Content, Expected] :
       {std::tuple{"empty", std::string(), TIndexError::Truncated},
        std::tuple{"foreign", std::string("not an index\n"), TIndexError::Foreign},
        std::tuple{"cut", Bytes.substr(0, Bytes.size() - 1), TIndexError::Truncated}}) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Content;
    Status = OpenIndex(Path, Mapped);
    EXPECT_EQ(Status.Error, Expected) << Name << ": " << Status.Message;
    EXPECT_NE(Status.Message.find(Path), std::string::npos) << Status.Message;
    EXPECT_EQ(Mapped.View().EntryCount(), 0u) << Name;
  }
  fs::create_directory(Folder / "a folder");
  // Opening a directory gives Unreadable, not NotFound.
  EXPECT_EQ(OpenIndex((Folder / "a folder").string(), Mapped).Error, TIndexError::Unreadable);
  fs::remove_all(Folder);
}

// A bit flipped anywhere: refused when the view opens, or else found by the
// check of the chunk that holds it the moment a query reads that chunk: the
// answers are the right ones or TIndexDamaged, never wrong ones.
TEST(IndexView, FlippedBitsAreRefusedOrThrownNeverAnswered) {
  const std::string Good = EncodeIndex(test::GeneratedIndex(4000));
  TIndexView GoodView;
  ASSERT_TRUE(GoodView.Open(Good).Ok());
  const TAnswers Right = Ask(GoodView);
  std::mt19937 Random(5);
  int RefusedAtOpen = 0, Thrown = 0;
  // For section kinds 1 to 12 it flips one random bit at the first byte, the last byte and six
  // random offsets of each section.
  for (uint32_t Kind = 1; Kind <= 12; ++Kind) {
    const auto [TableAt, Offset, Length] = test::SectionOfKind(Good, Kind);
    for (int Round = 0; Round < 8; ++Round) {
      std::string Bad = Good;
      const size_t At = Round == 0 ? Offset : Round == 1 ? Offset + Length - 1 : Offset + Random() % Length;
      Bad[At] = static_cast<char>(Bad[At] ^ (1 << (Random() % 8)));
      TIndexView View;
      const TIndexStatus Status = View.Open(Bad);
      if (!Status.Ok()) {
        EXPECT_EQ(Status.Error, TIndexError::Corrupt) << Status.Message;
        ++RefusedAtOpen;
        continue;
      }
      // When Open accepts the damaged bytes, CheckAll must still report Corrupt, so the flipped
      // byte lies in a chunk that Open did not verify.
      EXPECT_EQ(View.CheckAll().Error, TIndexError::Corrupt) << "section " << Kind << " at " << At;
      try {
        EXPECT_TRUE(Ask(View) == Right) << "section " << Kind << " at " << At;
      } catch (const TIndexDamaged& Error) {
        EXPECT_NE(std::string(Error.what()).find("damaged"), std::string::npos);
        ++Thrown;
      }
    }
  }
  EXPECT_GT(RefusedAtOpen, 12);  // the roots and the chunk checksums
  EXPECT_GT(Thrown, 30);
}

// Changed bytes behind right checksums: only the checks of every count,
// offset, id and length stand between them and the memory (run under ASan).
TEST(IndexView, HostileContentWithRightChecksumsIsRefusedOrHarmless) {
  const std::string Good = EncodeIndex(test::GeneratedIndex(300));
  // Changes stay between the end of the section table and the checksum section, so FixChecksums
  // can recompute sums over them and the changes reach the structure checks.
  const size_t DataStart = test::HeaderSize + test::SectionCountOf(Good) * test::TableEntry;
  const size_t SumsStart = test::SectionOfKind(Good, test::ChecksumsKind).Offset;
  std::mt19937 Random(13);
  int Refused = 0;
  for (int Round = 0; Round < 600; ++Round) {
    std::string Bad = Good;
    for (int Flips = 1 + Round % 4; Flips > 0; --Flips) {
      const size_t At = DataStart + Random() % (SumsStart - DataStart);
      Bad[At] = static_cast<char>(Round % 3 == 0 ? 0xFF : Random());
    }
    test::FixChecksums(Bad);
    TIndexView View;
    if (!View.Open(Bad).Ok()) {
      ++Refused;
      continue;
    }
    try {
      const TAnswers Answers = Ask(View);
      for (const std::string& Path : Answers.Paths) EXPECT_FALSE(Path.empty());
      // ToNameIndex reads every entry, reaching damaged counts or ids that Ask's sample missed; a
      // throw there also counts as refused.
      View.ToNameIndex();
    } catch (const TIndexDamaged&) {
      ++Refused;
    }
  }
  // More than a third of the 600 rounds must be refused, so the structure checks are really
  // exercised.
  EXPECT_GT(Refused, 200) << Refused;
}
