/*
 * Checks that one TNameSearch, and one TIndexView over encoded bytes, can answer Find from several
 * threads at once. Each thread must get exactly what a single thread got when asking the same
 * queries alone. Single-threaded answers are collected first. Then four threads repeat the query
 * list, each storing results only in its own slot, and every stored answer is compared with its
 * single-threaded counterpart.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "GeneratedIndex.h"
#include "index/IndexFormat.h"
#include "index/IndexView.h"
#include "index/NameSearch.h"

using namespace zelk;

// One searcher serves several threads at once, each with the answers it
// would get alone.
TEST(NameSearchThreads, ConcurrentQueriesAnswerAsAlone) {
  const TNameIndex Index = test::GeneratedIndex(3000);
  const TNameSearch Search(Index);
  const std::vector<std::string> Queries = {"a", "AB", "readme", "文件", "中", "σίσ", "\xFF", "ss"};
  std::vector<std::vector<uint32_t>> Alone;
  for (const std::string& Query : Queries) Alone.push_back(Search.Find(Query, false));
  // Each thread writes only to its own outer element, and all elements exist before the threads
  // start, so no locking is needed.
  std::vector<std::vector<std::vector<uint32_t>>> Together(4);
  std::vector<std::thread> Threads;
  for (size_t T = 0; T < Together.size(); ++T)
    Threads.emplace_back([&, T] {
      for (size_t Round = 0; Round < 5; ++Round)
        for (const std::string& Query : Queries) Together[T].push_back(Search.Find(Query, false));
    });
  for (std::thread& Thread : Threads) Thread.join();
  for (const auto& Answers : Together) {
    ASSERT_EQ(Answers.size(), 5 * Queries.size());
    for (size_t I = 0; I < Answers.size(); ++I)
      EXPECT_EQ(Answers[I], Alone[I % Queries.size()]) << Queries[I % Queries.size()];
  }
}

// One view of a file serves several threads at once; its chunks are checked
// by whichever thread reads them first.
TEST(IndexViewThreads, ConcurrentQueriesAnswerAsAlone) {
  const std::string Bytes = EncodeIndex(test::GeneratedIndex(3000));
  const std::vector<std::string> Queries = {"a", "AB", "readme", "文件", "中", "σίσ", "\xFF", "ss"};
  std::vector<std::vector<uint32_t>> Alone;
  {
    TIndexView View;
    ASSERT_TRUE(View.Open(Bytes).Ok());
    for (const std::string& Query : Queries) Alone.push_back(View.Find(Query, false));
  }
  TIndexView View;  // fresh: no chunk checked yet
  ASSERT_TRUE(View.Open(Bytes).Ok());
  std::vector<std::vector<std::vector<uint32_t>>> Together(4);
  std::vector<std::vector<std::string>> Paths(4);
  std::vector<std::thread> Threads;
  for (size_t T = 0; T < Together.size(); ++T)
    Threads.emplace_back([&, T] {
      for (size_t Round = 0; Round < 3; ++Round)
        for (size_t Q = 0; Q < Queries.size(); ++Q) {
          const size_t Query = (Q + T) % Queries.size();  // each thread starts elsewhere
          Together[T].push_back(View.Find(Queries[Query], false));
          // Reading a hit's path alongside other threads' searches also exercises path lookups
          // while chunks are still being checked.
          if (!Together[T].back().empty()) Paths[T].push_back(View.EntryPath(Together[T].back().front(), '/'));
        }
    });
  for (std::thread& Thread : Threads) Thread.join();
  for (size_t T = 0; T < Together.size(); ++T) {
    ASSERT_EQ(Together[T].size(), 3 * Queries.size());
    for (size_t I = 0; I < Together[T].size(); ++I)
      EXPECT_EQ(Together[T][I], Alone[(I % Queries.size() + T) % Queries.size()]);
    // Each thread asks every query the same number of times, so the number of non-empty answers,
    // and therefore of paths, must be equal across threads.
    EXPECT_EQ(Paths[T].size(), Paths[0].size());
  }
}
