// A whole query process over a name index file, as a person runs one: maps
// the file, finds the entries whose name holds a fragment, prints their full
// paths one a line, exits. The benchmark script times it beside a locate
// database's query program. Also builds the index of a folder tree with a
// plain one-thread walk, for the benchmark's inputs.
//
//   zelk_index_query INDEX FRAGMENT [-i]   paths of the matches (-i: any case)
//   zelk_index_query --build ROOT INDEX    index the tree under ROOT
//   zelk_index_query --count INDEX         its entries and folders

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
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
    if (Argc == 3 || (Argc == 4 && std::strcmp(Argv[3], "-i") == 0)) return Query(Argv[1], Argv[2], Argc == 3);
  } catch (const std::exception& Error) {  // TIndexDamaged, or no memory
    return std::fprintf(stderr, "%s\n", Error.what()), 2;
  }
  std::fprintf(stderr, "usage: zelk_index_query INDEX FRAGMENT [-i] | --build ROOT INDEX | --count INDEX\n");
  return 2;
}
