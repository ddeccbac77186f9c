/*
 * Runs the queue on one writing thread that sleeps in poll on a wake-up pipe and on the output
 * descriptor. Write appends under FMutex and sends a wake-up byte only when the thread is waiting
 * for text, or for a batch that has just filled. The thread swaps the queue into a private batch,
 * sets FBusy and writes the batch in chunks outside the lock. FChanged tells Write when there is
 * room and tells Drain when everything is written; FStop plus a wake-up byte ends the thread.
 */
#include "OutputWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::cli {
namespace {

// A regular file takes any write without waiting for a reader.
constexpr std::size_t FileChunk = 1024 * 1024;

}  // namespace

TOutputWriter::TOutputWriter(int Fd) : FFd(Fd) {
  struct stat Info {};
  const bool RegularFile = ::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode);
  FImmediate = ::isatty(Fd) == 1;
  FChunkLimit = RegularFile ? FileChunk : PIPE_BUF;
  int Wake[2];
  // Both ends are non-blocking, so Wake never stalls on a full pipe and PollFor's read loop stops
  // once the pipe is empty.
  if (::pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("cannot create the output thread's wake-up pipe");
  FWakeRead = Wake[0];
  FWakeWrite = Wake[1];
  FThread = std::thread([this] { Run(); });
}

TOutputWriter::~TOutputWriter() {
  {
    std::lock_guard Lock(FMutex);
    FStop = true;
  }
  FChanged.notify_all();
  Wake();
  FThread.join();
  ::close(FWakeRead);
  ::close(FWakeWrite);
}

bool TOutputWriter::Write(std::string_view Text) {
  std::unique_lock Lock(FMutex);
  FChanged.wait(Lock, [this] { return FFailed || FHurry || FStop || FQueue.size() < MaxQueued; });
  if (FFailed) return false;
  if (FQueue.empty()) FQueuedSince = TClock::now();
  FQueue.append(Text);
  // Suppose the thread waits for a batch while the queue grows from 40 KiB to 70 KiB. Crossing
  // BatchSize (64 KiB) wakes the thread now instead of after BatchDelay.
  const bool WakeNow = FWaiting == TWait::ForText || (FWaiting == TWait::ForBatch && FQueue.size() >= BatchSize);
  if (WakeNow) FWaiting = TWait::None;  // one wake-up is enough
  Lock.unlock();
  if (WakeNow) Wake();
  return true;
}

void TOutputWriter::Hurry() {
  {
    std::lock_guard Lock(FMutex);
    FHurry = true;
  }
  FChanged.notify_all();
  Wake();
}

bool TOutputWriter::Drain(TClock::time_point Deadline) {
  // Hurry comes first, so Run stops waiting for a batch to fill and Write stops waiting for room.
  Hurry();
  std::unique_lock Lock(FMutex);
  const auto Settled = [this] { return FFailed || (FQueue.empty() && !FBusy); };
  if (Deadline == TClock::time_point::max())
    FChanged.wait(Lock, Settled);
  else
    FChanged.wait_until(Lock, Deadline, Settled);
  // The result is computed again because wait_until may return at the deadline with text still
  // queued.
  return !FFailed && FQueue.empty() && !FBusy;
}

bool TOutputWriter::Failed() const {
  std::lock_guard Lock(FMutex);
  return FFailed;
}

void TOutputWriter::Wake() {
  const char Byte = 1;
  // A full pipe already holds a wake-up; nothing is lost when this fails.
  [[maybe_unused]] const auto Ignored = ::write(FWakeWrite, &Byte, 1);
}

bool TOutputWriter::PollFor(bool WantFd, int TimeoutMs) {
  pollfd Fds[2] = {{FWakeRead, POLLIN, 0}, {FFd, POLLOUT, 0}};
  const int Ready = ::poll(Fds, WantFd ? 2 : 1, TimeoutMs);
  // A timeout, or a poll error such as EINTR, reports the output as not writable; Run then loops
  // and polls again.
  if (Ready <= 0) return false;
  if ((Fds[0].revents & POLLIN) != 0) {
    char Drained[64];
    while (::read(FWakeRead, Drained, sizeof Drained) > 0) {
    }
  }
  // An error or a hang-up shows in the write() that follows.
  return WantFd && (Fds[1].revents & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) != 0;
}

void TOutputWriter::Run() {
  std::string Batch;
  std::size_t Done = 0;
  std::unique_lock Lock(FMutex);
  while (!FStop) {
    if (Done == Batch.size()) {
      Batch.clear();
      Done = 0;
      FBusy = false;
      if (FQueue.empty()) {
        FChanged.notify_all();  // all written
        FWaiting = TWait::ForText;
        Lock.unlock();
        PollFor(false, -1);
        Lock.lock();
        FWaiting = TWait::None;
        continue;
      }
      if (!FImmediate && !FHurry && FQueue.size() < BatchSize) {
        const auto Due = FQueuedSince + BatchDelay;
        const auto Now = TClock::now();
        if (Now < Due) {
          FWaiting = TWait::ForBatch;
          // The wait is rounded up so the poll does not end just short of Due and loop again
          // without sending anything. Text queued 20 ms ago waits 30 ms more.
          const auto Wait = std::chrono::ceil<std::chrono::milliseconds>(Due - Now);
          Lock.unlock();
          PollFor(false, static_cast<int>(Wait.count()));
          Lock.lock();
          FWaiting = TWait::None;
          continue;
        }
      }
      // The swap hands the whole queue over without copying and leaves FQueue empty for Write.
      Batch.swap(FQueue);
      FBusy = true;
      FChanged.notify_all();  // room for Write
    }
    Lock.unlock();
    const bool Writable = PollFor(true, -1);
    ssize_t Written = 0;
    int Error = 0;
    if (Writable) {
      Written = ::write(FFd, Batch.data() + Done, std::min(Batch.size() - Done, FChunkLimit));
      Error = Written < 0 ? errno : 0;
    }
    Lock.lock();
    // A short write only advances Done; the rest of the batch goes out in later rounds.
    if (Written > 0) {
      Done += static_cast<std::size_t>(Written);
    } else if (Writable && Error != EINTR && Error != EAGAIN) {
      // The reader went away, the disk is full: nothing more can be written.
      FFailed = true;
      FQueue.clear();
      Batch.clear();
      Done = 0;
      FChanged.notify_all();
    }
  }
}

}  // namespace zelk::cli
