// A whole query process over a name index file, as a person runs one: maps
// the file, finds the entries whose name holds a fragment, prints their full
// paths one a line, exits. The benchmark script times it beside a locate
// database's query program. Also builds the index of a folder tree with a
// plain one-thread walk, for the benchmark's inputs.
//
//   zelk_index_query INDEX FRAGMENT [-i]   paths of the matches (-i: any case)
//   zelk_index_query --build ROOT INDEX    index the tree under ROOT
//   zelk_index_query --count INDEX         its entries and folders
//   zelk_index_query --build-list LIST INDEX
//       index the full paths of LIST (one a line, "/" between names; no file
//       is looked at): each line an entry of the folder its path names, the
//       folders made as the paths name them; details zero. Prints the time
//       of reading, building and saving.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "index/IndexFile.h"
#include "index/NameIndex.h"
#include "platform/DirectoryReader.h"
#include "platform/PathNames.h"

using namespace zelk;

namespace {

void AddTree(TNameIndex& Index, uint32_t Folder, const std::string& Path) {
  std::error_code Error;
  const std::string Prefix = Path.back() == PathDelimiter ? Path : Path + PathDelimiter;
  std::vector<std::pair<uint32_t, std::string>> Subfolders;
  for (std::filesystem::directory_iterator It(Path, Error), End; !Error && It != End; It.increment(Error)) {
    TFindData Data;
    const std::string Name = It->path().filename().string();
    if (!ExamineEntry(Prefix, Name, Data)) continue;
    const TIndexEntry Entry = IndexEntryOf(Folder, Data);
    Index.AddEntry(Entry);
    if (Entry.Type == TEntryType::Folder)
      Subfolders.emplace_back(Index.AddFolder(Folder, Name, Data.LastWriteTime), Prefix + Name);
  }
  for (const auto& [Id, SubPath] : Subfolders) AddTree(Index, Id, SubPath);
}

int Build(const std::string& Root, const std::string& File) {
  TNameIndex Model;
  AddTree(Model, Model.RootFolder(Model.AddRoot(Root)), Root);
  const TIndexStatus Status = SaveIndex(Model, File);
  if (!Status.Ok()) return std::fprintf(stderr, "%s\n", Status.Message.c_str()), 2;
  std::printf("%zu entries, %zu folders\n", Model.EntryCount(), Model.FolderCount());
  return 0;
}

// The index folder of the folder path Path (no final "/"), made with its
// parents when first asked for.
class TFolderMaker {
public:
  explicit TFolderMaker(TNameIndex& Index) : FIndex(Index), FRoot(Index.RootFolder(Index.AddRoot("/"))) {}
  uint32_t FolderOf(std::string_view Path) {
    if (Path.empty()) return FRoot;
    if (Path == FLastPath) return FLastId;  // the lines of a folder mostly follow one another
    FLastId = Made(Path);
    FLastPath = Path;
    return FLastId;
  }

private:
  uint32_t Made(std::string_view Path) {
    if (Path.empty()) return FRoot;
    if (const auto It = FFolders.find(std::string(Path)); It != FFolders.end()) return It->second;
    const size_t Slash = Path.rfind('/');
    const uint32_t Parent = Made(Path.substr(0, Slash));
    const uint32_t Id = FIndex.AddFolder(Parent, Path.substr(Slash + 1));
    FFolders.emplace(std::string(Path), Id);
    return Id;
  }

  TNameIndex& FIndex;
  const uint32_t FRoot;
  std::unordered_map<std::string, uint32_t> FFolders;
  std::string FLastPath;
  uint32_t FLastId = NoFolder;
};

int BuildFromList(const std::string& ListPath, const std::string& File) {
  using TClock = std::chrono::steady_clock;
  const auto Start = TClock::now();
  std::ifstream List(ListPath, std::ios::binary);
  if (!List) return std::fprintf(stderr, "cannot read %s\n", ListPath.c_str()), 2;
  TNameIndex Index;
  TFolderMaker Folders(Index);
  std::string Line;
  while (std::getline(List, Line)) {
    const size_t Slash = Line.rfind('/');
    if (Slash == std::string::npos || Slash + 1 == Line.size()) continue;
    TIndexEntry Entry;
    Entry.Folder = Folders.FolderOf(std::string_view(Line).substr(0, Slash));
    Entry.Name = std::string_view(Line).substr(Slash + 1);
    Index.AddEntry(Entry);
  }
  const auto Built = TClock::now();
  const TIndexStatus Status = SaveIndex(Index, File);
  if (!Status.Ok()) return std::fprintf(stderr, "%s\n", Status.Message.c_str()), 2;
  const auto Saved = TClock::now();
  const auto Seconds = [](auto From, auto To) { return std::chrono::duration<double>(To - From).count(); };
  std::printf("%zu entries, %zu folders; read and built %.2f s, saved %.2f s\n", Index.EntryCount(),
              Index.FolderCount(), Seconds(Start, Built), Seconds(Built, Saved));
  return 0;
}

int Count(const std::string& File) {
  TMappedIndex Mapped;
  const TIndexStatus Status = OpenIndex(File, Mapped);
  if (!Status.Ok()) return std::fprintf(stderr, "%s\n", Status.Message.c_str()), 2;
  std::printf("%zu entries, %zu folders\n", Mapped.View().EntryCount(), Mapped.View().FolderCount());
  return 0;
}

int Query(const std::string& File, const std::string& Fragment, bool CaseSensitive) {
  TMappedIndex Mapped;
  const TIndexStatus Status = OpenIndex(File, Mapped);
  if (!Status.Ok()) return std::fprintf(stderr, "%s\n", Status.Message.c_str()), 2;
  const TIndexView& View = Mapped.View();
  std::string Out, FolderPath;
  uint32_t PathOf = NoFolder;  // the folder FolderPath holds the path of
  View.VisitEntries(View.Find(Fragment, CaseSensitive), [&](uint32_t, const TIndexEntry& Entry) {
    if (Entry.Folder != PathOf) FolderPath = View.FolderPath(PathOf = Entry.Folder, PathDelimiter);
    Out += FolderPath;
    if (!FolderPath.empty() && FolderPath.back() != PathDelimiter) Out += PathDelimiter;
    Out.append(Entry.Name);
    Out += '\n';
    if (Out.size() >= (1u << 16)) std::fwrite(Out.data(), 1, Out.size(), stdout), Out.clear();
  });
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  try {
    if (Argc == 4 && std::strcmp(Argv[1], "--build") == 0) return Build(Argv[2], Argv[3]);
    if (Argc == 3 && std::strcmp(Argv[1], "--count") == 0) return Count(Argv[2]);
    if (Argc == 4 && std::strcmp(Argv[1], "--build-list") == 0) return BuildFromList(Argv[2], Argv[3]);
    if (Argc == 3 || (Argc == 4 && std::strcmp(Argv[3], "-i") == 0)) return Query(Argv[1], Argv[2], Argc == 3);
  } catch (const std::exception& Error) {  // TIndexDamaged, or no memory
    return std::fprintf(stderr, "%s\n", Error.what()), 2;
  }
  std::fprintf(stderr,
               "usage: zelk_index_query INDEX FRAGMENT [-i] | --build ROOT INDEX | --count INDEX |"
               " --build-list LIST INDEX\n");
  return 2;
}
