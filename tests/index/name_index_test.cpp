/*
 * Tests the name index: paths are rebuilt by walking each entry's folder chain up to its root;
 * invalid parents are refused without changing the index; encoding and decoding give back an equal
 * index; and enumeration records are turned into entries. Roots, folders and entries are all
 * numbered in the order they are added.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "GeneratedIndex.h"
#include "index/IndexFormat.h"
#include "index/NameIndex.h"
#include "platform/FileAttributes.h"

using namespace zelk;

TEST(NameIndex, PathsAreRebuiltFromTheFolderChain) {
  TNameIndex Index;
  const uint32_t Home = Index.RootFolder(Index.AddRoot("/home/u/", FileTimeOfWinTicks(5)));
  // A root with no trailing separator gets one when a child is appended, which gives "/srv/a".
  const uint32_t Other = Index.RootFolder(Index.AddRoot("/srv"));
  const uint32_t Docs = Index.AddFolder(Home, "文档");
  const uint32_t Deep = Index.AddFolder(Docs,
                                        "\xFF"
                                        "bad");
  const uint32_t Report = Index.AddEntry({.Folder = Deep, .Name = "报告.txt"});
  const uint32_t AtRoot = Index.AddEntry({.Folder = Other, .Name = "a"});
  EXPECT_EQ(Index.EntryPath(Report, '/'),
            "/home/u/文档/\xFF"
            "bad/报告.txt");
  EXPECT_EQ(Index.EntryPath(AtRoot, '/'), "/srv/a");
  EXPECT_EQ(Index.FolderPath(Deep, '\\'),
            "/home/u/\\文档\\\xFF"
            "bad");
  EXPECT_EQ(WinTicksOf(Index.Root(0).LastComplete), 5u);
  // A root's own folder has no parent, so walking the chain stops there.
  EXPECT_EQ(Index.FolderParent(Home), NoFolder);
  EXPECT_EQ(Index.EntryFolder(Report), Deep);
}

TEST(NameIndex, UnknownParentsAndFoldersAreRefused) {
  TNameIndex Index;
  // In an empty index, folder 0 does not exist yet. Each refused call must leave the counts at
  // zero, so nothing is half-added.
  EXPECT_THROW(Index.AddFolder(0, "x"), std::invalid_argument);
  EXPECT_THROW(Index.AddEntry({.Folder = 0, .Name = "x"}), std::invalid_argument);
  EXPECT_THROW(Index.AddFolder(NoFolder, "x"), std::invalid_argument);
  EXPECT_THROW(Index.SetRootComplete(0, FileTimeOfWinTicks(1)), std::invalid_argument);
  EXPECT_EQ(Index.FolderCount(), 0u);
  EXPECT_EQ(Index.EntryCount(), 0u);
}

TEST(NameIndex, EncodingRoundTripsEveryField) {
  // The sizes cover an empty index, a single entry and enough entries to need more than one of
  // whatever the encoding splits them into.
  for (const size_t Entries : {size_t{0}, size_t{1}, size_t{3000}}) {
    const TNameIndex Index = test::GeneratedIndex(Entries);
    TNameIndex Loaded;
    const TIndexStatus Status = DecodeIndex(EncodeIndex(Index), Loaded);
    ASSERT_TRUE(Status.Ok()) << Status.Message;
    EXPECT_TRUE(Loaded == Index) << Entries << " entries";
    ASSERT_EQ(Loaded.EntryCount(), Index.EntryCount());
    const uint32_t Last = static_cast<uint32_t>(Index.EntryCount() - 1);
    EXPECT_EQ(Loaded.EntryPath(Last, '/'), Index.EntryPath(Last, '/'));
    // The generator's last entry is expected to hold the latest file time and a size of -1, so
    // extreme field values must survive encoding.
    EXPECT_EQ(Loaded.Entry(Last).LastWriteTime, LastFileTime);
    EXPECT_EQ(Loaded.Entry(Last).Size, -1);
  }
}

TEST(NameIndex, AnEmptyIndexRoundTrips) {
  TNameIndex Loaded;
  // Decoding must replace the target's contents, not merge into them, so the stale root has to
  // disappear.
  Loaded.AddRoot("/stale");
  ASSERT_TRUE(DecodeIndex(EncodeIndex(TNameIndex()), Loaded).Ok());
  EXPECT_TRUE(Loaded == TNameIndex());
}

TEST(NameIndex, EnumerationRecordsBecomeEntries) {
  struct TCase {
    uint32_t Attributes;
    TEntryType Expected;
  };
  // A reparse point becomes Link even when it is also a directory. A hidden directory is still a
  // Folder. Archive and normal files are File, and a device is Other.
  for (const TCase& Case :
       {TCase{FILE_ATTRIBUTE_ARCHIVE, TEntryType::File}, TCase{FILE_ATTRIBUTE_NORMAL, TEntryType::File},
        TCase{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, TEntryType::Folder},
        TCase{FILE_ATTRIBUTE_REPARSE_POINT, TEntryType::Link},
        TCase{FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, TEntryType::Link},
        TCase{FILE_ATTRIBUTE_DEVICE, TEntryType::Other}}) {
    TFindData Data;
    Data.Attributes = Case.Attributes;
    Data.Name = "名\xFF";
    // The value 5 << 33 does not fit in 32 bits, so a size truncated to 32 bits would fail the
    // check.
    Data.Size = int64_t{5} << 33;
    Data.CreationTime = FileTimeOfWinTicks(1), Data.LastWriteTime = FileTimeOfWinTicks(2);
    Data.LastAccessTime = FileTimeOfWinTicks(3);
    const TIndexEntry Entry = IndexEntryOf(7, Data);
    EXPECT_EQ(Entry.Type, Case.Expected) << Case.Attributes;
    EXPECT_EQ(Entry.Folder, 7u);
    EXPECT_EQ(Entry.Name, Data.Name);
    EXPECT_EQ(Entry.Size, int64_t{5} << 33);
    // Each time lands in its own decimal digit, so 1 + 2*10 + 3*100 = 321. If two fields were
    // swapped, for example creation and write, the sum would become 2 + 10 + 300 = 312.
    EXPECT_EQ(WinTicksOf(Entry.CreationTime) + WinTicksOf(Entry.LastWriteTime) * 10 + WinTicksOf(Entry.LastAccessTime) * 100,
              321u);
    // The raw attribute bits are kept unchanged, whatever type they map to.
    EXPECT_EQ(Entry.Attributes, Case.Attributes);
  }
}
