// The find-file component with a worker thread: which thread fires which
// event, the abort handshake, exceptions on the worker, destruction during a
// search, the worker's priority.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "FindFileTestSupport.h"

namespace zelk::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// A one-shot flag that one thread raises and another waits for.
class TSignal {
public:
  void Raise() {
    {
      std::lock_guard Guard(FMutex);
      FRaised = true;
    }
    FChanged.notify_all();
  }
  void Wait() {
    std::unique_lock Guard(FMutex);
    FChanged.wait(Guard, [this] { return FRaised; });
  }
  bool Raised() {
    std::lock_guard Guard(FMutex);
    return FRaised;
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FRaised = false;
};

class SearchThreadTest : public ::testing::Test {
protected:
  SearchThreadTest() : Dispatcher(std::make_shared<TQueueDispatcher>()) {
    Tree.File("one.txt");
    Tree.File("sub/two.txt");
    FindFile = std::make_unique<TZelkFindFile>(Dispatcher);
    Log.Attach(*FindFile, Tree.Root());
    FindFile->Criteria().Clear();
    FindFile->Criteria().Files().SetLocation(Tree.Root());
    FindFile->Criteria().Files().SetFileName("*.txt");
    FindFile->SetThreaded(true);
  }

  // Runs the owning thread's work until the search has finished.
  void RunUntilFinished() {
    while (FindFile->Searching()) Dispatcher->WaitAndProcess();
  }

  TTempTree Tree;
  std::shared_ptr<TQueueDispatcher> Dispatcher;
  std::unique_ptr<TZelkFindFile> FindFile;
  TEventLog Log;
  const std::thread::id Owner = std::this_thread::get_id();
};

TEST_F(SearchThreadTest, WalkEventsOnTheWorkerFinishOnTheOwner) {
  std::vector<std::thread::id> WalkThreads;
  std::thread::id FinishThread;
  bool LockHeldInHandler = false, LockHeldInFinish = true;
  auto LogMatch = FindFile->OnFileMatch;
  FindFile->OnFileMatch = [&](TZelkFindFile* Sender, const TFileDetails& Info) {
    LogMatch(Sender, Info);
    WalkThreads.push_back(std::this_thread::get_id());
    LockHeldInHandler = HeldByCallingThread(Sender->Lock());
  };
  FindFile->OnSearchFinish = [&](TZelkFindFile* Sender) {
    Log.Add("finish");
    FinishThread = std::this_thread::get_id();
    LockHeldInFinish = HeldByCallingThread(Sender->Lock());
  };

  FindFile->Execute();
  EXPECT_THAT(Log.Lines(), Contains("begin"));  // fired inside Execute
  EXPECT_TRUE(FindFile->Searching());
  FindFile->Execute();  // ignored while searching
  RunUntilFinished();

  const auto Lines = Log.Lines();
  EXPECT_EQ(std::count(Lines.begin(), Lines.end(), "begin"), 1);
  EXPECT_EQ(Lines.back(), "finish");
  EXPECT_THAT(Log.Only("match "), ::testing::UnorderedElementsAre("one.txt", "sub/two.txt"));
  ASSERT_EQ(WalkThreads.size(), 2u);
  EXPECT_NE(WalkThreads[0], Owner);
  EXPECT_EQ(FinishThread, Owner);
  EXPECT_TRUE(LockHeldInHandler);
  EXPECT_FALSE(LockHeldInFinish);
  EXPECT_EQ(FindFile->ActiveCriteria(), nullptr);

  // The component is ready for the next search.
  Log.Clear();
  FindFile->Execute();
  RunUntilFinished();
  EXPECT_EQ(Log.Only("match ").size(), 2u);
}

// A worker handler that needs the owning thread: it posts work there and
// waits until that work has run. Abort must keep running the owner's work.
TEST_F(SearchThreadTest, AbortRunsOwnerWorkWhileAHandlerWaitsForIt) {
  TSignal HandlerEntered, OwnerWorkRan;
  bool First = true;
  FindFile->OnFileMatch = [&](TZelkFindFile*, const TFileDetails&) {
    if (!First) return;
    First = false;
    HandlerEntered.Raise();
    Dispatcher->Post([&] {
      Log.Add("owner work");
      OwnerWorkRan.Raise();
    });
    OwnerWorkRan.Wait();
    Log.Add("handler returns");
  };
  std::thread::id AbortThread;
  FindFile->OnSearchAbort = [&](TZelkFindFile*) {
    Log.Add("abort");
    AbortThread = std::this_thread::get_id();
  };

  FindFile->Execute();
  HandlerEntered.Wait();
  FindFile->Abort();
  EXPECT_THAT(Log.Lines(),
              ElementsAre("begin", ::testing::StartsWith("folder"), "owner work", "handler returns", "abort"));
  EXPECT_EQ(AbortThread, Owner);
  EXPECT_TRUE(FindFile->Searching());  // the end arrives later, through the dispatcher

  FindFile->Abort();    // a second abort: nothing
  FindFile->Execute();  // still searching: ignored
  RunUntilFinished();
  const auto Lines = Log.Lines();
  EXPECT_EQ(std::count(Lines.begin(), Lines.end(), "abort"), 1);
  EXPECT_EQ(std::count(Lines.begin(), Lines.end(), "begin"), 1);
  EXPECT_EQ(Lines.back(), "finish");
  EXPECT_THAT(Log.Only("match "), ::testing::IsEmpty());  // the handler above logged none
}

TEST_F(SearchThreadTest, WorkerExceptionIsShownOnceOnTheOwnerThenTheSearchFinishes) {
  FindFile->OnFolderChange = [](TZelkFindFile*, const std::string&, int32_t, TFolderIgnore&) {
    throw std::runtime_error("folder handler failed");
  };
  std::vector<std::string> Shown;
  std::thread::id ShowThread;
  FindFile->OnShowException = [&](TZelkFindFile*, std::exception_ptr Error) {
    Shown.push_back(ExceptionMessage(Error));
    Log.Add("exception");
    ShowThread = std::this_thread::get_id();
  };
  FindFile->Execute();
  RunUntilFinished();
  EXPECT_THAT(Shown, ElementsAre("folder handler failed"));
  EXPECT_EQ(ShowThread, Owner);
  EXPECT_THAT(Log.Lines(), ElementsAre("begin", "exception", "finish"));
  EXPECT_TRUE(FindFile->Lock().try_lock());  // left again when the handler raised
  FindFile->Lock().unlock();
}

TEST_F(SearchThreadTest, AFailingExceptionDisplayStillEndsTheSearch) {
  FindFile->OnFolderChange = [](TZelkFindFile*, const std::string&, int32_t, TFolderIgnore&) {
    throw std::runtime_error("folder handler failed");
  };
  FindFile->OnShowException = [](TZelkFindFile*, std::exception_ptr) { throw std::logic_error("display failed"); };
  FindFile->Execute();
  EXPECT_THROW(RunUntilFinished(), std::logic_error);  // passed on by the dispatcher
  ASSERT_FALSE(FindFile->Searching());
  EXPECT_THAT(Log.Lines(), ElementsAre("begin", "finish"));
  FindFile->Execute();  // and the next search runs
  EXPECT_THROW(RunUntilFinished(), std::logic_error);
  EXPECT_FALSE(FindFile->Searching());
}

TEST_F(SearchThreadTest, DestroyingTheComponentWaitsForTheWorkerAndFiresNothing) {
  TSignal HandlerEntered, OwnerWorkRan;
  std::atomic<bool> First{true};
  FindFile->OnFileMatch = [&](TZelkFindFile*, const TFileDetails&) {
    if (!First.exchange(false)) return;
    HandlerEntered.Raise();
    Dispatcher->Post([&] { OwnerWorkRan.Raise(); });
    OwnerWorkRan.Wait();
  };
  FindFile->Execute();
  HandlerEntered.Wait();
  Log.Clear();
  FindFile.reset();  // aborts, keeps the owner's work running, joins the worker
  EXPECT_TRUE(OwnerWorkRan.Raised());
  Dispatcher->ProcessPending();  // whatever the worker posted finds the component gone
  EXPECT_THAT(Log.Lines(), Not(Contains("finish")));
  EXPECT_THAT(Log.Lines(), Not(Contains("abort")));
}

// Tells when the first entry has passed its test: from then on the walk goes
// straight to that entry's match event, with no abort check before the lock.
class TSignallingFindFile : public TZelkFindFile {
public:
  using TZelkFindFile::TZelkFindFile;
  TSignal FirstTested;

protected:
  bool IsAcceptedFile(const std::string& Folder, TDirEntry& Entry) override {
    const bool Accepted = TZelkFindFile::IsAcceptedFile(Folder, Entry);
    FirstTested.Raise();
    return Accepted;
  }
};

// An event of the walk that was already on its way to the lock when Abort
// took it is not delivered after OnSearchAbort. This thread holds the lock
// from before the search until after Abort, so the worker's first match event
// takes the lock only after the abort, whether it was already waiting or not.
TEST_F(SearchThreadTest, NoWalkEventAfterTheAbortEventEvenWhenItWaitedForTheLock) {
  auto Signalling = std::make_unique<TSignallingFindFile>(Dispatcher);
  Log.Attach(*Signalling, Tree.Root());
  Signalling->OnFolderChange = nullptr;  // the match is the first event that takes the lock
  Signalling->Criteria().Files().SetLocation(Tree.Root());
  Signalling->Criteria().Files().SetFileName("*.txt");
  Signalling->SetThreaded(true);
  Signalling->SetThreads(1);  // the worker tests the entry and fires its match
  TSignal& FirstTested = Signalling->FirstTested;
  FindFile = std::move(Signalling);

  FindFile->Lock().lock();
  FindFile->Execute();
  FirstTested.Wait();
  FindFile->Abort();  // re-entrant: takes the lock at once
  FindFile->Lock().unlock();
  RunUntilFinished();
  EXPECT_THAT(Log.Lines(), ElementsAre("begin", "abort", "finish"));
}

// A worker handler that aborts while the owner destroys the component: the
// abort reads whether events are still allowed as the destructor changes it
// (a data race for ThreadSanitizer unless that state is atomic).
TEST_F(SearchThreadTest, HandlerAbortsWhileTheOwnerDestroysTheComponent) {
  TSignal HandlerEntered, Go;
  std::atomic<bool> First{true}, AbortReturned{false};
  std::atomic<int> AbortEvents{0};
  FindFile->OnSearchAbort = [&](TZelkFindFile*) { ++AbortEvents; };
  FindFile->OnFileMatch = [&](TZelkFindFile* Sender, const TFileDetails&) {
    if (!First.exchange(false)) return;
    HandlerEntered.Raise();
    Go.Wait();
    Sender->Abort();
    AbortReturned = true;
  };
  FindFile->Execute();
  HandlerEntered.Wait();
  Go.Raise();
  // Let the handler's abort come first, with nothing ordering it before the
  // destructor.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  FindFile.reset();
  EXPECT_TRUE(AbortReturned);
  EXPECT_LE(AbortEvents.load(), 1);  // one abort only, and none once destroying
}

// A queue that tells when something was posted to it.
class TSignallingDispatcher final : public TDispatcher {
public:
  void Post(std::function<void()> Work) override {
    Queue.Post(std::move(Work));
    Posted.Raise();
  }
  void ProcessPending() override { Queue.ProcessPending(); }

  TQueueDispatcher Queue;
  TSignal Posted;
};

TEST(SearchThreadEnd, DestroyingAfterTheWorkerEndedButBeforeItsEndWasHandled) {
  TTempTree Tree;
  Tree.File("a.txt");
  auto Dispatcher = std::make_shared<TSignallingDispatcher>();
  auto FindFile = std::make_unique<TZelkFindFile>(Dispatcher);
  bool Finished = false;
  FindFile->OnSearchFinish = [&](TZelkFindFile*) { Finished = true; };
  FindFile->Criteria().Files().SetLocation(Tree.Root());
  FindFile->SetThreaded(true);
  FindFile->Execute();
  Dispatcher->Posted.Wait();  // the worker's last act
  EXPECT_TRUE(FindFile->Searching());
  FindFile.reset();
  Dispatcher->ProcessPending();  // the queued end finds the component gone
  EXPECT_FALSE(Finished);
  EXPECT_EQ(Dispatcher->Queue.PendingCount(), 0u);
}

TEST_F(SearchThreadTest, WorkerRunsAtTheRequestedPriority) {
  errno = 0;
  const int OwnerNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
  ASSERT_EQ(errno, 0);
  if (OwnerNice > 14) GTEST_SKIP() << "the process already runs at nice " << OwnerNice;
  int WorkerNice = -100;
  FindFile->OnFolderChange = [&](TZelkFindFile*, const std::string&, int32_t, TFolderIgnore&) {
    WorkerNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
  };
  FindFile->SetThreadPriority(tpLower);
  FindFile->Execute();
  FindFile->SetThreadPriority(tpIdle);  // no effect on the running worker
  RunUntilFinished();
  EXPECT_EQ(WorkerNice, OwnerNice + 5);
}

}  // namespace
}  // namespace zelk::test
