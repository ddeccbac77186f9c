// zelk_content_bench make FILE MIB
//   writes MIB mebibytes of word text with the needle phrase only at its end.
// zelk_content_bench repeat FILE MIB PIECE
//   writes MIB mebibytes of PIECE repeated (a text a repeating phrase almost
//   matches everywhere).
// zelk_content_bench search FILE PHRASE [-i] [-w] [block=BYTES] [window=BYTES] [RUNS]
//   searches FILE as the engine does (the read options: block size, read
//   window) and prints the best wall time of RUNS runs (default 5) in
//   seconds, and whether the phrase was found.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "search/CharTables.h"
#include "search/ContentSearch.h"

namespace {

int Make(const char* File, long Mib) {
  // Words of ordinary text, some Chinese, code-like tokens; never the needle.
  const std::vector<std::string> Words = {
      "the",  "of",      "and",    "to",     "in",      "a",        "is",       "that",     "for",         "it",
      "as",   "was",     "with",   "be",     "by",      "on",       "not",      "he",       "this",        "are",
      "or",   "his",     "from",   "at",     "which",   "but",      "have",     "an",       "had",         "they",
      "you",  "were",    "their",  "one",    "all",     "we",       "can",      "her",      "has",         "there",
      "been", "if",      "more",   "when",   "will",    "would",    "who",      "so",       "no",          "search",
      "file", "folder",  "window", "result", "content", "phrase",   "haystack", "keyboard", "quickly",     "jumped",
      "lazy", "dog",     "Holmes", "Watson", "London",  "Baker",    "int",      "return",   "std::string", "const",
      "void", "nullptr", "0x7f",   "2024",   "error:",  "warning:", "搜索",     "文件",     "中文",        "测试",
      "窗口", "结果"};
  std::mt19937 Rng(42);
  std::uniform_int_distribution<size_t> Pick(0, Words.size() - 1);
  std::uniform_int_distribution<int> LineLength(6, 18);
  std::ofstream Out(File, std::ios::binary);
  const long long Target = Mib * 1024LL * 1024LL;
  long long Written = 0;
  std::string Line;
  while (Written < Target) {
    Line.clear();
    for (int W = LineLength(Rng); W > 0; --W) {
      Line += Words[Pick(Rng)];
      Line += W > 1 ? ' ' : '\n';
    }
    Out << Line;
    Written += static_cast<long long>(Line.size());
  }
  Out << "at last the Needle In A Haystack was found\n";
  return Out.good() ? 0 : 1;
}

int Repeat(const char* File, long Mib, const std::string& Piece) {
  std::ofstream Out(File, std::ios::binary);
  std::string Chunk;
  while (Chunk.size() < (1 << 16)) Chunk += Piece;
  const long long Target = Mib * 1024LL * 1024LL;
  for (long long Written = 0; Written < Target; Written += static_cast<long long>(Chunk.size())) Out << Chunk;
  return Out.good() ? 0 : 1;
}

int Search(const std::string& File, const std::string& Phrase, bool IgnoreCase, bool WholeWord,
           const zelk::TContentReadOptions& Read, int Runs) {
  zelk::TContentSearchOptions Options = 0;
  if (!IgnoreCase) Options |= zelk::csoCaseSensitive;
  if (WholeWord) Options |= zelk::csoWholeWord;
  const zelk::TStringVariants Variants = zelk::PrepareVariants(Phrase);
  double Best = 1e30;
  bool Found = false;
  for (int Run = 0; Run < Runs; ++Run) {
    const auto Start = std::chrono::steady_clock::now();
    Found = zelk::FileContainsPhrase(File, Variants, Options, {}, Read);
    const std::chrono::duration<double> Elapsed = std::chrono::steady_clock::now() - Start;
    Best = std::min(Best, Elapsed.count());
  }
  std::printf("%.4f %s\n", Best, Found ? "found" : "not-found");
  return Found ? 0 : 1;
}

}  // namespace

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  zelk::InitCharTables();
  if (Argc == 4 && std::strcmp(Argv[1], "make") == 0) return Make(Argv[2], std::atol(Argv[3]));
  if (Argc == 5 && std::strcmp(Argv[1], "repeat") == 0) return Repeat(Argv[2], std::atol(Argv[3]), Argv[4]);
  if (Argc >= 4 && std::strcmp(Argv[1], "search") == 0) {
    bool IgnoreCase = false, WholeWord = false;
    zelk::TContentReadOptions Read;
    int Runs = 5;
    for (int I = 4; I < Argc; ++I) {
      if (std::strcmp(Argv[I], "-i") == 0)
        IgnoreCase = true;
      else if (std::strcmp(Argv[I], "-w") == 0)
        WholeWord = true;
      else if (std::strncmp(Argv[I], "block=", 6) == 0)
        Read.BlockSize = std::strtoul(Argv[I] + 6, nullptr, 10);
      else if (std::strncmp(Argv[I], "window=", 7) == 0)
        Read.ReadWindow = std::strtoull(Argv[I] + 7, nullptr, 10);
      else
        Runs = std::max(1, std::atoi(Argv[I]));
    }
    return Search(Argv[2], Argv[3], IgnoreCase, WholeWord, Read, Runs);
  }
  std::fprintf(stderr,
               "usage: %s make FILE MIB | repeat FILE MIB PIECE | search FILE PHRASE [-i] [-w] [block=BYTES] "
               "[window=BYTES] [RUNS]\n",
               Argv[0]);
  return 2;
}
