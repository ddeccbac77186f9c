/*
 * Builds a reproducible mixed name index for tests from one seeded mt19937, so the same seed and
 * entry count give the same index. Roots come first, then a 60-deep folder chain under the first
 * root, then 40 folders under random earlier ones. Entries are spread over those folders in order,
 * with random names, types, sizes, times and attributes. A final entry carries extreme values.
 */
#pragma once
// A generated name index for the tests: several roots, a deep folder chain,
// and names in ASCII of both cases, Chinese, Greek, letters whose folding
// changes their length, the Kelvin sign, and bytes that are not UTF-8.

#include <random>
#include <string>
#include <vector>

#include "index/NameIndex.h"

namespace zelk::test {

// Joins 1 to 5 pieces, repeats allowed, so a name is never empty and may hold spaces or pieces
// that are not UTF-8.
inline std::string RandomName(std::mt19937& Random) {
  static const std::vector<std::string> Pieces = {"a",
                                                  "e",
                                                  "ab",
                                                  "Ab",
                                                  "readme",
                                                  "README",
                                                  "Report_2",
                                                  ".txt",
                                                  ".TXT",
                                                  "x",
                                                  "文件",
                                                  "搜索",
                                                  "中",
                                                  "国人",
                                                  "报告",
                                                  "σίσυφος",
                                                  "ΣΊΣΥΦΟΣ",
                                                  "ß",
                                                  "ẞ",
                                                  "ss",
                                                  "\u212A",
                                                  "k",
                                                  "K",
                                                  "İ",
                                                  "i",
                                                  "\xFF",
                                                  "\xE4\xB8",
                                                  "\xC0\x80",
                                                  "\xED\xA0\x80",
                                                  "\xF4\x90\x80\x80",
                                                  "𐐀",
                                                  "𐐨",
                                                  "_",
                                                  "-",
                                                  "0",
                                                  "42",
                                                  " ",
                                                  "Ω",
                                                  "ω",
                                                  "的"};
  std::uniform_int_distribution<size_t> Count(1, 5), Pick(0, Pieces.size() - 1);
  std::string Name;
  for (size_t I = Count(Random); I > 0; --I) Name += Pieces[Pick(Random)];
  return Name;
}

// Roots "/r0/", "/r1/" and a root with a Chinese path; folders under each,
// one chain 60 deep; entries spread over the folders in walk order.
inline TNameIndex GeneratedIndex(size_t Entries, unsigned Seed = 7) {
  std::mt19937 Random(Seed);
  TNameIndex Index;
  std::vector<uint32_t> Folders;
  // "/r1" is passed without the final slash that the other two roots have.
  for (const char* Root : {"/r0/", "/r1", "/数据/根"}) {
    // Each Random() call returns a 32-bit value, so root times lie just above 133000000000000000
    // ticks.
    const uint32_t RootId = Index.AddRoot(Root, FileTimeOfWinTicks(133000000000000000ULL + Random()));
    Folders.push_back(Index.RootFolder(RootId));
    Index.SetFolderWriteTime(Folders.back(), FileTimeOfWinTicks(131000000000000000ULL + Random()));
  }
  // Folder times go up and down, and one is unknown.
  const auto FolderTime = [&Random] { return FileTimeOfWinTicks(131000000000000000ULL + uint64_t{Random()} * 1000); };
  // Each new folder becomes the parent of the next, so the last one, kept in Deep, is 60 levels
  // below the first root.
  uint32_t Deep = Folders.front();
  for (int Depth = 0; Depth < 60; ++Depth)
    Folders.push_back(Deep = Index.AddFolder(Deep, RandomName(Random), Depth == 7 ? FirstFileTime : FolderTime()));
  for (int I = 0; I < 40; ++I)
    Folders.push_back(Index.AddFolder(Folders[Random() % Folders.size()], RandomName(Random), FolderTime()));
  uint64_t Time = 132000000000000000ULL;  // ticks since 1601, as the index file keeps them
  for (size_t E = 0; E < Entries; ++E) {
    TIndexEntry Entry;
    // Places entries in proportion to their number, plus 0 to 2, clamped to the last folder. With
    // 103 folders and 1000 entries, entry 500 goes to position 51, 52 or 53. With no entries the
    // loop never divides.
    Entry.Folder = Folders[std::min<size_t>(Folders.size() - 1, E * Folders.size() / Entries + Random() % 3)];
    const std::string Name = RandomName(Random);
    Entry.Name = Name;
    Entry.Type = static_cast<TEntryType>(Random() % 4);
    // One size in five is 0; the others are multiples of 1000 below 4000000000000.
    Entry.Size = Random() % 5 == 0 ? 0 : static_cast<int64_t>(Random() % 4000000000u) * 1000;
    // Write time mostly rises by up to 2^32 - 1 ticks but sometimes falls by under 100000, so the
    // times are not in order.
    if (Random() % 2 == 0)
      Time += Random();
    else
      Time -= Random() % 100000;
    Entry.LastWriteTime = FileTimeOfWinTicks(Time);
    // Creation time is the write time or earlier; access time is the write time or later.
    Entry.CreationTime = FileTimeOfWinTicks(Random() % 2 == 0 ? Time : Time - Random());
    Entry.LastAccessTime = FileTimeOfWinTicks(Random() % 3 == 0 ? Time : Time + uint64_t{Random()} * 1000);
    // Half of the entries get 0x20; the rest get random bits within 0x17FFF.
    Entry.Attributes = Random() % 2 == 0 ? 0x20 : static_cast<uint32_t>(Random() & 0x17FFF);
    Index.AddEntry(Entry);
  }
  // Edge values survive too.
  TIndexEntry Edge;
  // Placed in the deepest chain folder, with an empty name and size -1.
  Edge.Folder = Deep;
  Edge.Name = "";
  Edge.Size = -1;
  Edge.LastWriteTime = LastFileTime;
  Edge.CreationTime = FirstFileTime;
  Edge.LastAccessTime = FileTimeOfWinTicks(1);
  Edge.Attributes = UINT32_MAX;
  Index.AddEntry(Edge);
  return Index;
}

}  // namespace zelk::test
