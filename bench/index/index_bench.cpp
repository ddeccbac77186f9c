// Times the name index on generated names (no files): building the model,
// saving it, and substring queries of 1, 2, 3+ bytes and Chinese characters
// answered from the mapped file; prints the file's bytes per entry and the
// peak memory. Up to 2 million entries it also times the whole decode and the
// in-memory query structure, for comparison.
//
//   zelk_index_bench [ENTRIES [FILE [LIST]]]
//       300000 entries by default; FILE: the index file (one in the temporary
//       folder by default, removed at the end; a FILE given stays); LIST: also
//       write every entry's full path there, one a line, so that a peer's
//       database can be built from the same names.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "index/IndexFile.h"
#include "index/NameIndex.h"
#include "index/NameSearch.h"

using namespace zelk;

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

// Names as a home folder holds them: words, numbers, extensions, some
// Chinese; times of a few years with sub-second parts.
class TNameMaker {
public:
  std::string FolderName() { return Word() + (Pick(3) == 0 ? "_" + std::to_string(Pick(100)) : ""); }
  std::string FileName() {
    std::string Name = Pick(8) == 0 ? Chinese(1 + Pick(4)) : Word();
    for (unsigned Parts = Pick(3); Parts > 0; --Parts) Name += (Pick(2) ? "_" : "-") + Word();
    if (Pick(3) == 0) Name += std::to_string(Pick(10000));
    static const char* Extensions[] = {".txt", ".cpp", ".h", ".png", ".jpg", ".pdf", ".json", ".o", ".py", ".md"};
    return Name + Extensions[Pick(10)];
  }
  unsigned Pick(unsigned N) { return static_cast<unsigned>(FRandom() % N); }
  std::mt19937_64 FRandom{42};

private:
  std::string Word() {
    static const char* Words[] = {"report", "Data",  "image", "test",  "main",   "config", "README",  "build",
                                  "cache",  "user",  "Photo", "notes", "backup", "src",    "lib",     "index",
                                  "draft",  "Final", "log",   "temp",  "music",  "video",  "Archive", "old"};
    return Words[Pick(24)];
  }
  std::string Chinese(unsigned Characters) {
    static const char* Hanzi[] = {"文", "件", "搜", "索", "报", "告", "数", "据", "照", "片", "音", "乐", "项", "目"};
    std::string Out;
    for (unsigned I = 0; I < Characters; ++I) Out += Hanzi[Pick(14)];
    return Out;
  }
};

TNameIndex Generate(size_t Entries) {
  TNameMaker Maker;
  TNameIndex Index;
  Index.Reserve(Entries, Entries * 16);
  std::vector<uint32_t> Folders{Index.RootFolder(Index.AddRoot("/home/user/", FileTimeOfWinTicks(134000000000000000ULL)))};
  uint64_t Time = 133000000000000000ULL;  // ticks since 1601
  uint32_t Folder = Folders.front();
  for (size_t E = 0; E < Entries; ++E) {
    TIndexEntry Entry;
    std::string Name;
    if (Maker.Pick(10) == 0) {  // a folder, whose entries follow
      Name = Maker.FolderName();
      Entry.Type = TEntryType::Folder;
      Entry.Attributes = 0x10;
      Entry.Folder = Folder;
      Folders.push_back(Index.AddFolder(Folder, Name));
      if (Maker.Pick(2) == 0)
        Folder = Folders[Maker.Pick(static_cast<unsigned>(Folders.size()))];
      else
        Folder = Folders.back();
    } else {
      Name = Maker.FileName();
      Entry.Folder = Folder;
      Entry.Attributes = 0x20;
      Entry.Size = static_cast<int64_t>(Maker.Pick(1u << (4 + Maker.Pick(20))));
    }
    Entry.Name = Name;
    Time += Maker.Pick(2) ? Maker.Pick(600) * 10000000ULL + Maker.Pick(10000000) : 0;  // seconds apart
    Entry.LastWriteTime = FileTimeOfWinTicks(Time);
    Entry.CreationTime = FileTimeOfWinTicks(Maker.Pick(2) ? Time : Time - Maker.Pick(3600) * 10000000ULL);
    Entry.LastAccessTime = FileTimeOfWinTicks(Maker.Pick(2) ? Time : Time + Maker.Pick(86400) * 10000000ULL);
    Index.AddEntry(Entry);
  }
  return Index;
}

// Every entry's full path, one a line, in entry order.
void WriteList(const TNameIndex& Index, const std::string& Path) {
  std::ofstream List(Path, std::ios::binary | std::ios::trunc);
  std::string Line;
  uint32_t PathOf = NoFolder;
  std::string FolderPath;
  for (uint32_t Id = 0; Id < Index.EntryCount(); ++Id) {
    if (Index.EntryFolder(Id) != PathOf) FolderPath = Index.FolderPath(PathOf = Index.EntryFolder(Id), '/');
    Line.assign(FolderPath);
    if (Line.empty() || Line.back() != '/') Line += '/';
    Line.append(Index.EntryName(Id));
    Line += '\n';
    List.write(Line.data(), static_cast<std::streamsize>(Line.size()));
  }
}

double PeakMiB() {
#if !defined(_WIN32)
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss / 1024.0;
#else
  return 0;
#endif
}

const char* const Queries[] = {"e",      "Q",         "re",    "zq", "port", "readme",
                               "final_log", "xyzzy", "数", "报告", "文件搜索"};

template <typename TSearch>
void TimeQueries(const TSearch& Search, const char* What) {
  for (const char* Query : Queries) {
    for (const bool CaseSensitive : {false, true}) {
      size_t Hits = 0;
      constexpr int Runs = 5;
      const auto Start = TClock::now();
      for (int Run = 0; Run < Runs; ++Run) Hits = Search.Find(Query, CaseSensitive).size();
      std::printf("%s %-12s %s %8.2f ms  %zu hits\n", What, Query, CaseSensitive ? "case" : "fold",
                  MillisecondsSince(Start) / Runs, Hits);
    }
  }
}

}  // namespace

int main(int Argc, char** Argv) {
  const size_t Entries = Argc > 1 ? std::strtoull(Argv[1], nullptr, 10) : 300000;
  const std::string Path =
      Argc > 2 ? Argv[2] : (std::filesystem::temp_directory_path() / "zelk_index_bench.zelkidx").string();

  auto Start = TClock::now();
  const TNameIndex Index = Generate(Entries);
  std::printf("entries            %zu (%zu folders, %.1f name bytes each)\n", Index.EntryCount(), Index.FolderCount(),
              double(Index.EntryNameBlob().size()) / std::max<size_t>(1, Index.EntryCount()));
  std::printf("generate           %8.1f ms\n", MillisecondsSince(Start));

  Start = TClock::now();
  TIndexStatus Status = SaveIndex(Index, Path);
  if (!Status.Ok()) return std::fprintf(stderr, "%s\n", Status.Message.c_str()), 1;
  std::printf("save               %8.1f ms\n", MillisecondsSince(Start));
  const auto FileSize = std::filesystem::file_size(Path);
  std::printf("file               %8.1f MiB, %.1f bytes per entry\n", FileSize / 1048576.0,
              double(FileSize) / std::max<size_t>(1, Index.EntryCount()));

  std::printf("peak memory so far %8.1f MiB\n", PeakMiB());
  if (Argc > 3) WriteList(Index, Argv[3]);

  TMappedIndex Mapped;
  Start = TClock::now();
  Status = OpenIndex(Path, Mapped);
  if (!Status.Ok()) return std::fprintf(stderr, "%s\n", Status.Message.c_str()), 1;
  std::printf("open mapped        %8.3f ms\n", MillisecondsSince(Start));
  TimeQueries(Mapped.View(), "mapped");

  if (Entries <= 2000000) {
    TNameIndex Loaded;
    Start = TClock::now();
    Status = LoadIndex(Path, Loaded);
    if (!Status.Ok()) return std::fprintf(stderr, "%s\n", Status.Message.c_str()), 1;
    std::printf("decode whole file  %8.1f ms\n", MillisecondsSince(Start));
    Start = TClock::now();
    const TNameSearch Search(Loaded);
    std::printf("query structure    %8.1f ms, %.1f MiB\n", MillisecondsSince(Start), Search.MemoryBytes() / 1048576.0);
    TimeQueries(Search, "memory");
  }
  std::printf("peak memory        %8.1f MiB\n", PeakMiB());
  if (Argc > 2) return 0;
  std::filesystem::remove(Path);
  return 0;
}
