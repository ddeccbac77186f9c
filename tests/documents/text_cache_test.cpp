// The text cache: a hit reads no document, a changed document is read
// again, failures are kept, a full cache drops the least recently used, a
// damaged entry is read past and replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "DoubleDocumentSource.h"
#include "documents/TextCache.h"
#include "../search/TempFolder.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

class TextCacheTest : public testing::Test {
protected:
  TextCacheTest() : CacheFolder(Folder.Path() + "cache/text") {}

  std::unique_ptr<TDocumentSource> Source(uint64_t MaxBytes = uint64_t{1} << 30) {
    if (!Cache) Cache = std::make_shared<TTextCache>(TTextCacheOptions{CacheFolder, MaxBytes});
    return MakeCachedSourceFactory(Cache, "7", DoubleDocumentSources(Calls))();
  }
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> Found;
    for (const auto& Entry : fs::directory_iterator(CacheFolder)) Found.push_back(Entry.path());
    return Found;
  }

  TTempFolder Folder;
  const std::string CacheFolder;
  std::shared_ptr<std::atomic<int>> Calls = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<TTextCache> Cache;
};

TEST_F(TextCacheTest, ASecondReadIsAHitAndGivesTheSameText) {
  const std::string Doc = Folder.Write("a.pdf", "own text\n@@ a.zip|b.docx\n中文\n");
  auto Cached = Source();
  const TExtractResult First = Cached->Extract(Doc, {});
  ASSERT_EQ(First.Parts.size(), 2u);
  EXPECT_EQ(Cached->Extract(Doc, {}), First);
  EXPECT_EQ(Calls->load(), 1);
  // Another source sharing the cache (another thread's) hits too.
  EXPECT_EQ(Source()->Extract(Doc, {}), First);
  EXPECT_EQ(Calls->load(), 1);

  // For the owner only.
  ASSERT_EQ(Entries().size(), 1u);
  struct stat Info {};
  ASSERT_EQ(::stat(CacheFolder.c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(Entries()[0].c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0600u);
}

TEST_F(TextCacheTest, AChangedDocumentOrAnotherExtractorReadsAgain) {
  const std::string Doc = Folder.Write("a.pdf", "old text\n");
  auto Cached = Source();
  EXPECT_EQ(Cached->Extract(Doc, {}).Parts.at(0).Bytes, "old text\n");
  Folder.Write("a.pdf", "new text, longer\n");
  EXPECT_EQ(Cached->Extract(Doc, {}).Parts.at(0).Bytes, "new text, longer\n");
  EXPECT_EQ(Calls->load(), 2);
  // The same size, another modification time.
  Folder.Write("a.pdf", "NEW TEXT, LONGER\n");
  fs::last_write_time(Doc, fs::last_write_time(Doc) + std::chrono::seconds(5));
  EXPECT_EQ(Cached->Extract(Doc, {}).Parts.at(0).Bytes, "NEW TEXT, LONGER\n");
  EXPECT_EQ(Calls->load(), 3);
  // A new extractor's version.
  MakeCachedSourceFactory(Cache, "8", DoubleDocumentSources(Calls))()->Extract(Doc, {});
  EXPECT_EQ(Calls->load(), 4);
}

TEST_F(TextCacheTest, FailuresAreKeptButAStopIsNot) {
  const std::string Bad = Folder.Write("bad.pdf", "FAIL timed out\n");
  auto Cached = Source();
  const TExtractResult Failed = Cached->Extract(Bad, {});
  EXPECT_EQ(Failed.Status, TExtractStatus::Unreadable);
  EXPECT_EQ(Failed.Why, "timed out");
  EXPECT_EQ(Cached->Extract(Bad, {}), Failed);
  EXPECT_EQ(Calls->load(), 1);

  const std::string Good = Folder.Write("good.pdf", "text\n");
  const TAbortTest Stopped([] { return true; });
  EXPECT_EQ(Cached->Extract(Good, Stopped).Status, TExtractStatus::Unreadable);
  EXPECT_EQ(Cached->Extract(Good, {}).Status, TExtractStatus::Ok);
  EXPECT_EQ(Calls->load(), 3);
}

// Text that does not compress, so an entry takes about its size.
std::string Noise(size_t Size, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::string Text(Size, '\0');
  for (char& C : Text) C = static_cast<char>(Random() & 0xFF);
  return Text;
}

// Entries are written and read a block at a time: texts far larger than a
// block, many parts and none, empty ones, and a failure read back whole.
TEST_F(TextCacheTest, LargeAndManyPartedTextsReadBackAsStored) {
  TTextCache Cache(TTextCacheOptions{CacheFolder, uint64_t{1} << 30});
  std::vector<TExtractedPart> Many;
  for (unsigned I = 0; I < 300; ++I) Many.push_back({{"a.zip", "成员" + std::to_string(I)}, Noise(I * 7, I)});
  const std::vector<TExtractResult> Results = {
      {TExtractStatus::Ok, "", {TExtractedPart{{}, Noise(5 << 20, 1)}, TExtractedPart{{"b.txt"}, Noise(3, 2)}}},
      {TExtractStatus::TooLarge, "text beyond 64 MiB", {TExtractedPart{{}, std::string(9 << 20, '\0')}}},
      {TExtractStatus::Ok, "", Many},
      {TExtractStatus::Ok, "", {}},
      {TExtractStatus::Unreadable, "加密的 PDF", {}},
  };
  for (size_t I = 0; I < Results.size(); ++I) {
    SCOPED_TRACE(I);
    const std::string Key = "key " + std::to_string(I);
    Cache.Store(Key, Results[I]);
    EXPECT_EQ(Cache.Find(Key), Results[I]);
  }
}

TEST_F(TextCacheTest, AFullCacheDropsTheLeastRecentlyUsed) {
  TTextCache Small(TTextCacheOptions{CacheFolder, 2500});
  const auto Text = [](unsigned Seed) {
    return TExtractResult{TExtractStatus::Ok, "", {TExtractedPart{{}, Noise(1000, Seed)}}};
  };
  // Apart by more than the file system's clock steps.
  const auto Later = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
  Small.Store("a", Text(1));
  Later();
  Small.Store("b", Text(2));
  Later();
  ASSERT_TRUE(Small.Find("a"));  // "a" is used after "b" was written
  Later();
  Small.Store("c", Text(3));
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_EQ(Small.Find("a"), Text(1));
  EXPECT_FALSE(Small.Find("b"));
  EXPECT_EQ(Small.Find("c"), Text(3));

  // A cache that already holds entries counts them before it adds more.
  TTextCache Again(TTextCacheOptions{CacheFolder, 2500});
  Later();
  Again.Store("d", Text(4));
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_TRUE(Again.Find("d"));
}

TEST_F(TextCacheTest, ADamagedEntryIsReadAgainAndReplaced) {
  const std::string Doc = Folder.Write("a.pdf", "some text to keep\n");
  const std::vector<std::function<void(const fs::path&)>> Damages = {
      [](const fs::path& Entry) { std::ofstream(Entry, std::ios::binary) << "not zstd at all"; },
      [](const fs::path& Entry) { fs::resize_file(Entry, fs::file_size(Entry) / 2); },
      [](const fs::path& Entry) { fs::resize_file(Entry, 0); },
      [](const fs::path& Entry) {  // one byte changed: the checksum tells
        std::fstream File(Entry, std::ios::in | std::ios::out | std::ios::binary);
        File.seekg(static_cast<std::streamoff>(fs::file_size(Entry) - 6));
        const char Old = static_cast<char>(File.get());
        File.seekp(static_cast<std::streamoff>(fs::file_size(Entry) - 6));
        File.put(static_cast<char>(Old ^ 0x55));
      },
  };
  auto Cached = Source();
  const TExtractResult Sound = Cached->Extract(Doc, {});
  int Expected = 1;
  for (const auto& Damage : Damages) {
    ASSERT_EQ(Entries().size(), 1u);
    Damage(Entries()[0]);
    EXPECT_EQ(Cached->Extract(Doc, {}), Sound);
    EXPECT_EQ(Calls->load(), ++Expected);
    EXPECT_EQ(Cached->Extract(Doc, {}), Sound);  // replaced: a hit again
    EXPECT_EQ(Calls->load(), Expected);
  }
}

TEST_F(TextCacheTest, ACacheThatCannotBeWrittenStillGivesTheText) {
  Folder.Write("cache", "a file where the folder should be");
  const std::string Doc = Folder.Write("a.pdf", "text\n");
  auto Cached = Source();
  EXPECT_EQ(Cached->Extract(Doc, {}).Parts.at(0).Bytes, "text\n");
  EXPECT_EQ(Cached->Extract(Doc, {}).Parts.at(0).Bytes, "text\n");
  EXPECT_EQ(Calls->load(), 2);
}

}  // namespace
}  // namespace zelk::test
