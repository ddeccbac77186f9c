#include "OutputWriter.h"

// Windows: the same queue and batches, written by the thread of its own with
// the console's wide-character output or, redirected, as UTF-8 bytes
// (platform/ConsoleText.h). A write to a stalled pipe cannot be cut short
// here; the interrupt watcher then ends the process after its grace period.

#include "platform/ConsoleText.h"

namespace zelk::cli {

TOutputWriter::TOutputWriter(int Fd) : FFd(Fd) {
  FImmediate = IsInteractiveFd(Fd);
  FThread = std::thread([this] { Run(); });
}

TOutputWriter::~TOutputWriter() {
  {
    const std::lock_guard Lock(FMutex);
    FStop = true;
  }
  FChanged.notify_all();
  FThread.join();
}

bool TOutputWriter::Write(std::string_view Text) {
  std::unique_lock Lock(FMutex);
  FChanged.wait(Lock, [this] { return FQueue.size() < MaxQueued || FHurry || FFailed || FStop; });
  if (FFailed) return false;
  if (FQueue.empty()) FQueuedSince = TClock::now();
  FQueue.append(Text);
  Lock.unlock();
  FChanged.notify_all();
  return true;
}

void TOutputWriter::Hurry() {
  {
    const std::lock_guard Lock(FMutex);
    FHurry = true;
  }
  FChanged.notify_all();
}

bool TOutputWriter::Drain(TClock::time_point Deadline) {
  std::unique_lock Lock(FMutex);
  FHurry = true;
  FChanged.notify_all();
  const auto Done = [this] { return FFailed || (FQueue.empty() && !FBusy); };
  if (Deadline == TClock::time_point::max())
    FChanged.wait(Lock, Done);
  else
    FChanged.wait_until(Lock, Deadline, Done);
  return !FFailed && FQueue.empty() && !FBusy;
}

bool TOutputWriter::Failed() const {
  const std::lock_guard Lock(FMutex);
  return FFailed;
}

void TOutputWriter::Run() {
  std::unique_lock Lock(FMutex);
  while (true) {
    // A batch goes out when it is full, when it has waited BatchDelay, at
    // once to a console, and at once when hurried.
    const auto Ready = [this] {
      return FStop || (!FQueue.empty() && (FImmediate || FHurry || FQueue.size() >= BatchSize ||
                                           TClock::now() - FQueuedSince >= BatchDelay));
    };
    if (FQueue.empty())
      FChanged.wait(Lock, [this] { return FStop || !FQueue.empty(); });
    else
      FChanged.wait_until(Lock, FQueuedSince + BatchDelay, Ready);
    if (FStop) return;
    if (!Ready()) continue;
    std::string Batch;
    Batch.swap(FQueue);
    FBusy = true;
    Lock.unlock();
    const bool Written = FFailed ? false : WriteTextToFd(FFd, Batch);
    Lock.lock();
    FBusy = false;
    if (!Written) FFailed = true;
    FChanged.notify_all();
  }
}

}  // namespace zelk::cli
