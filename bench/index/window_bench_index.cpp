// Makes the index that window_bench.py opens in the window: a real tree of
// FOLDERS folders under ROOT holding NEEDLES files "needle_N.txt", indexed
// by the ordinary build, to which generated names (no files) are added in
// those folders until the index holds ENTRIES entries. The folders keep
// their recorded write times (set an hour back), so the window's refresh at start keeps every
// generated entry; a query for "needle" has only the real files as
// candidates that exist.
//
//   zelk_window_bench_index ROOT FILE [ENTRIES [NEEDLES [FOLDERS]]]
//   (1000000 entries, 100 needles, 1000 folders)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "index/IndexBuilder.h"
#include "index/IndexFile.h"
#include "index/NameIndex.h"

using namespace zelk;

namespace {

std::string GeneratedName(std::mt19937_64& Random) {
  static const char* Words[] = {"report", "Data",  "image", "test",  "main",   "config", "README",  "build",
                                "cache",  "user",  "Photo", "notes", "backup", "src",    "lib",     "index",
                                "draft",  "Final", "log",   "temp",  "music",  "video",  "Archive", "old"};
  static const char* Extensions[] = {".txt", ".cpp", ".h", ".png", ".jpg", ".pdf", ".json", ".o", ".py", ".md"};
  std::string Name = Words[Random() % 24];
  for (unsigned Parts = Random() % 3; Parts > 0; --Parts) Name += std::string("_") + Words[Random() % 24];
  return Name + std::to_string(Random() % 100000) + Extensions[Random() % 10];
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 3) {
    std::fprintf(stderr, "usage: %s ROOT FILE [ENTRIES [NEEDLES [FOLDERS]]]\n", Argv[0]);
    return 2;
  }
  const std::filesystem::path Root = Argv[1];
  const std::string File = Argv[2];
  const size_t Entries = Argc > 3 ? std::strtoull(Argv[3], nullptr, 10) : 1000000;
  const size_t Needles = Argc > 4 ? std::strtoull(Argv[4], nullptr, 10) : 100;
  const size_t Folders = Argc > 5 ? std::strtoull(Argv[5], nullptr, 10) : 1000;
  if (Folders == 0) return 2;

  for (size_t F = 0; F < Folders; ++F) std::filesystem::create_directories(Root / ("d" + std::to_string(F)));
  for (size_t N = 0; N < Needles; ++N)
    std::ofstream(Root / ("d" + std::to_string(N % Folders)) / ("needle_" + std::to_string(N) + ".txt")) << "x";

  // Folders written a moment ago get no recorded write time (a change in the
  // same instant could be missed), and a refresh would list them again:
  // their times are set an hour back.
  const auto HourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (size_t F = 0; F < Folders; ++F) std::filesystem::last_write_time(Root / ("d" + std::to_string(F)), HourAgo);
  std::filesystem::last_write_time(Root, HourAgo);

  TIndexBuildOptions Options;
  Options.Roots = {Root.string()};
  TNameIndex Index = BuildIndex(Options);
  const size_t Real = Index.EntryCount();
  std::mt19937_64 Random(42);
  for (size_t E = Real; E < Entries; ++E) {
    const std::string Name = GeneratedName(Random);
    TIndexEntry Entry;
    // Any folder but the root, whose entries are the real folders.
    Entry.Folder = 1 + static_cast<uint32_t>(Random() % (Index.FolderCount() - 1));
    Entry.Name = Name;
    Entry.Attributes = 0x20;
    Entry.Size = static_cast<int64_t>(Random() % 100000);
    Index.AddEntry(Entry);
  }
  if (const TIndexStatus Saved = SaveIndex(Index, File); !Saved.Ok()) {
    std::fprintf(stderr, "%s\n", Saved.Message.c_str());
    return 1;
  }
  std::printf("%zu entries (%zu on the disk) in %zu folders: %s\n", Index.EntryCount(), Real, Index.FolderCount(),
              File.c_str());
  return 0;
}
