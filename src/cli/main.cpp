// zelkfind: the search engine on the command line.

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CliOptions.h"
#include "CsvPrinter.h"
#include "CriteriaBuilder.h"
#include "DocumentSearch.h"
#include "IndexUpdate.h"
#include "InterruptWatcher.h"
#include "LinePrinter.h"
#include "MatchPrinter.h"
#include "platform/ConsoleText.h"
#include "platform/PathNames.h"
#include "OutputWriter.h"
#include "index/IndexFile.h"
#include "index/IndexWalk.h"
#include "index/LoadedIndex.h"
#include "search/CharTables.h"
#include "search/ZelkFindFile.h"

namespace {

using namespace zelk;
using namespace zelk::cli;

constexpr int ExitMatched = 0;
constexpr int ExitNoMatch = 1;
constexpr int ExitError = 2;
// Stopped by a signal: 128 + its number, as a shell reports it.
constexpr int ExitSignalBase = 128;

// The folders to search that are not there or are no folders, named on
// stderr unless Quiet; answers how many there are. The others are searched.
int CheckTargetFolders(TSearchCriteria& Criteria, bool Quiet) {
  const TTargetPaths& Targets = Criteria.Files().GetTargetPaths();
  int Missing = 0;
  for (int I = 0; I < Targets.Count(); ++I) {
    const std::string& Folder = Targets[I].Path;
    if (IsExistingFolder(Folder)) continue;
    ++Missing;
    if (Quiet) continue;
    if (PathExists(Folder))
      WriteText(stderr, "zelkfind: not a folder: " + Folder.substr(0, Folder.size() - 1) + "\n");
    else
      WriteText(stderr, "zelkfind: no such folder: " + Folder + "\n");
  }
  return Missing;
}

// The index that --from-index answers from: loaded from --index FILE or the
// default place, and holding every folder to search. Null after naming on
// stderr why it cannot answer (no usable file, a folder outside its roots).
std::shared_ptr<const TLoadedIndex> LoadAnsweringIndex(const TCliOptions& Options, TSearchCriteria& Criteria) {
  const std::string Path = Options.IndexFile.empty() ? DefaultIndexPath() : Options.IndexFile;
  TIndexStatus Status;
  std::shared_ptr<const TLoadedIndex> Index = TLoadedIndex::Load(Path, Status);
  if (!Index) {
    WriteText(stderr, "zelkfind: --from-index: no usable index: " + Status.Message + "\n");
    return nullptr;
  }
  const TTargetPaths& Targets = Criteria.Files().GetTargetPaths();
  bool Covered = true;
  for (int I = 0; I < Targets.Count(); ++I) {
    const std::string& Folder = Targets[I].Path;
    if (IndexAnswersFor(Index->View(), Folder)) continue;
    Covered = false;
    if (!IndexRootHolds(Index->View(), Folder))
      WriteText(stderr, "zelkfind: --from-index: not inside an indexed folder: " + Folder + "\n");
    else
      WriteText(stderr, "zelkfind: --from-index: the index does not know the folder " + Folder +
                            " (made since it was brought up to date, or reached through a link)\n");
  }
  if (!Covered) {
    std::string Roots;
    for (uint32_t R = 0; R < Index->View().RootCount(); ++R)
      Roots += (R == 0 ? "" : ";") + Index->View().Root(R).Path;
    WriteText(stderr, "zelkfind: the index " + Path + " holds: " + (Roots.empty() ? "no folder" : Roots) + "\n");
    return nullptr;
  }
  return Index;
}

// Writes a text the user asked for (--help, --version); a failure to write it
// is an error too.
int WriteRequested(const std::string& Text) {
  WriteText(stdout, Text);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "zelkfind: could not write to the standard output\n");
    return ExitError;
  }
  return ExitMatched;
}

int Run(const TCliOptions& Options) {
  // Before any other thread starts, so that every thread inherits the
  // blocked signals and only the watcher receives them.
  TInterruptWatcher::BlockSignals();
  auto Dispatcher = std::make_shared<TQueueDispatcher>();
  // Matches go out through a thread of their own: neither the search nor the
  // thread that must notice a signal ever waits in write() for a reader.
  TOutputWriter Output(StandardOutputFd);
  TZelkFindFile FindFile(Dispatcher);
  TInterruptWatcher Interrupts(
      [&] {
        Output.Hurry();  // a search waiting for room in the output goes on to its end
        Dispatcher->Post([&] { FindFile.Abort(); });
      },
      [&](TInterruptWatcher::TClock::time_point Deadline) { Output.Drain(Deadline); });

  FillCriteria(Options, FindFile.Criteria());
  if (Options.FromIndex) {
    std::shared_ptr<const TLoadedIndex> Index = LoadAnsweringIndex(Options, FindFile.Criteria());
    if (!Index) return ExitError;
    FindFile.SetIndex(std::move(Index));
  }
  const int MissingFolders = CheckTargetFolders(FindFile.Criteria(), Options.Quiet);

  TMatchPrinter Printer(Output, Options.NulSeparated, Options.Details);
  const TContentCriteria& Content = FindFile.Criteria().Content();
  TLinePrinter LinePrinter(Output, Content.Variants(), Content.Options());
  if (Options.Documents) {
    TDocumentSourceFactory Sources = DocumentSources();
    if (!Sources) {
      std::fprintf(stderr, "zelkfind: --documents is not available on this system\n");
      return ExitError;
    }
    LinePrinter.SetDocumentSource(Sources());
    SearchInsideDocuments(FindFile, std::move(Sources));
  }
  TCsvPrinter CsvPrinter(Output);
  const bool Csv = Options.Format == TOutputFormat::Csv;
  bool Matched = false;
  bool OutputFailed = false;
  bool SearchFailed = false;
  FindFile.OnFileMatch = [&](TZelkFindFile* Sender, const TFileDetails& Match) {
    Matched = true;
    const bool Written = Options.Lines ? LinePrinter.Print(Match.Location + Match.Name)
                         : Csv         ? CsvPrinter.Print(Match)
                                       : Printer.Print(Match);
    if (!Written) {
      OutputFailed = true;
      Sender->Abort();
    }
  };
  // Like find: each folder that could not be read is named, and the search
  // goes on, but the exit status tells that the results may be incomplete.
  FindFile.OnFolderError = [](TZelkFindFile*, const std::string& Folder, int Error) {
    std::fprintf(stderr, "zelkfind: cannot read folder %s: %s\n", Folder.c_str(), std::strerror(Error));
  };
  // Like grep: each file whose content could not be read is named.
  FindFile.OnFileError = [](TZelkFindFile*, const std::string& Folder, const std::string& Name,
                            const std::string& Why) {
    WriteText(stderr, "zelkfind: cannot read " + Folder + Name + ": " + Why + "\n");
  };
  FindFile.OnShowException = [&](TZelkFindFile*, std::exception_ptr Error) {
    SearchFailed = true;
    WriteText(stderr, "zelkfind: search failed: " + ExceptionMessage(Error) + "\n");
  };
  FindFile.SetThreaded(true);
  // Paths alone need no statx; -l and the CSV columns do.
  FindFile.SetWantDetails(Options.Details || Options.Format == TOutputFormat::Csv);
  // Answered from the index without a phrase, a folder costs a few statx of
  // its candidates: handing it to another thread costs more than that, so
  // such a search runs on one thread unless -j names a number.
  const bool NamesFromIndex = Options.FromIndex && Options.Phrase.empty() && !Options.Documents;
  FindFile.SetThreads(NamesFromIndex && Options.Threads == 0 ? 1 : Options.Threads);
  FindFile.Execute();
  while (FindFile.Searching()) Dispatcher->WaitAndProcess();

  if (Csv && !CsvPrinter.Finish()) OutputFailed = true;
  // After a signal the watcher ends the process if this takes too long.
  if (!Output.Drain(TOutputWriter::TClock::time_point::max())) OutputFailed = true;
  if (OutputFailed) {
    std::fprintf(stderr, "zelkfind: could not write the results\n");
    return ExitError;
  }
  if (SearchFailed) return ExitError;
  if (Interrupts.Interrupted()) return ExitSignalBase + Interrupts.Signal();
  if (MissingFolders > 0 || FindFile.UnreadableFolders() > 0 || FindFile.UnreadableFiles() > 0) return ExitError;
  return Matched ? ExitMatched : ExitNoMatch;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  zelk::InitCharTables();

  const std::vector<std::string> Args = CommandLineArguments(argc, argv);
  const auto Parsed = ParseCommandLine(Args);
  if (!Parsed.Error.empty()) {
    WriteText(stderr, "zelkfind: " + Parsed.Error + "\nTry 'zelkfind --help' for more information.\n");
    return ExitError;
  }
  if (Parsed.Options.ShowHelp) return WriteRequested(HelpText());
  if (Parsed.Options.ShowVersion) return WriteRequested(std::string("zelkfind ") + ZELK_VERSION + "\n");
  if (Parsed.Options.Lines && Parsed.Options.Phrase.empty()) {
    std::fprintf(stderr, "zelkfind: --lines needs a phrase (-c)\nTry 'zelkfind --help' for more information.\n");
    return ExitError;
  }
  if (Parsed.Options.Watch && !Parsed.Options.UpdateIndex) {
    std::fprintf(stderr, "zelkfind: --watch needs --update-index\nTry 'zelkfind --help' for more information.\n");
    return ExitError;
  }
  try {
    if (Parsed.Options.UpdateIndex) {
      TInterruptWatcher::BlockSignals();
      return UpdateIndex(Parsed.Options);
    }
    return Run(Parsed.Options);
  } catch (const std::exception& E) {
    WriteText(stderr, std::string("zelkfind: ") + E.what() + "\n");
    return ExitError;
  }
}
