#include "ExtractorClient.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "ExtractorProcess_posix.h"
#include "GuardedPipe_posix.h"
#include "extract/ExtractProtocol.h"

namespace zelk {

using namespace extractor;
using std::chrono::milliseconds;

namespace {

std::string ErrnoText(int Error) { return std::strerror(Error); }

std::string Seconds(milliseconds Time) {
  const auto Count = Time.count();
  if (Count % 1000 == 0) return std::to_string(Count / 1000) + " s";
  return std::to_string(Count / 1000) + "." + std::to_string(Count % 1000 / 100) + " s";
}

TExtractResult Unreadable(std::string Why) { return {TExtractStatus::Unreadable, std::move(Why), {}}; }

}  // namespace

class TExtractorClient::TImpl {
public:
  explicit TImpl(TExtractorOptions Options) : FOptions(std::move(Options)) {
    if (FOptions.Program.empty()) FOptions.Program = ExtractorProgramPath();
    if (FOptions.WallLimit.count() <= 0) FOptions.WallLimit = std::max(milliseconds(10000), 3 * FOptions.CpuLimit);
    if (FOptions.PollInterval.count() <= 0) FOptions.PollInterval = milliseconds(50);
  }

  TExtractResult Extract(const std::string& Path, const TAbortTest& Abort) {
    if (!FBroken.empty()) return Unreadable(FBroken);
    if (Abort()) return Unreadable({});
    if (Path.size() > TProtocolCaps{}.MaxPath || Path.find('\0') != std::string::npos)
      return Unreadable("a path the document extractor does not take");
    const TSigpipeBlock NoSigpipe;
    // The child dies with the thread that started it: another thread starts its own.
    if (FChild && FChildThread != ::gettid()) FChild.reset();
    if (!FChild && !Start(Abort)) return Unreadable(FBroken);
    if (!FChild) return Unreadable(FLastStop);

    TGuard Guard(*FChild, GuardLimits(), Abort);
    TGuardedSink Sink(FChild->Input(), Guard);
    TGuardedSource Source(FChild->Output(), Guard);
    TExtractResult Result;
    std::string Error;
    // The request in one write: one wake-up of the child, not one per field.
    TStringSink Request;
    WriteRequest(Request, Path);
    const bool Answered = Sink.Write(Request.Bytes().data(), Request.Bytes().size()) &&
                          ReadResponse(Source, FOptions.Limits, Result, Error);
    if (Answered && !Source.HasLeftover()) {
      RetireWhenWorn();
      return Result;
    }
    if (Answered) Error = "more than one answer";
    return Unreadable(EndChild(Guard, Error));
  }

private:
  // Replaces the child (at the next document) once it has served its number
  // of documents or holds more memory than it may keep.
  void RetireWhenWorn() {
    ++FServed;
    const bool Tired = FOptions.DocumentsPerChild != 0 && FServed >= FOptions.DocumentsPerChild;
    const auto Grown = [this] {
      const std::optional<uint64_t> Resident = FChild->ResidentBytes();
      return Resident && *Resident > FOptions.MaxChildMemory;
    };
    if (Tired || (FOptions.MaxChildMemory != 0 && Grown())) FChild.reset();
  }

  TGuardLimits GuardLimits() const { return {FOptions.CpuLimit, FOptions.WallLimit, FOptions.PollInterval}; }

  // Starts the child and greets it. False when the program cannot serve at
  // all (FBroken says why); true with no child when the greeting failed for
  // this document only (FLastStop says why).
  bool Start(const TAbortTest& Abort) {
    if (FOptions.Program.empty()) {
      FBroken = "the document extractor zelkextract was not found (the program's folder is unknown)";
      return false;
    }
    if (::access(FOptions.Program.c_str(), X_OK) != 0) {
      FBroken = "the document extractor was not found: " + FOptions.Program;
      return false;
    }
    TUniqueFd ChildInput, Input, Output, ChildOutput;
    if (!MakePipe(ChildInput, Input) || !MakePipe(Output, ChildOutput)) {
      FLastStop = "cannot start the document extractor: " + ErrnoText(errno);
      return true;
    }
    const int SpawnError = SpawnProcess(FOptions.Program, FOptions.Arguments, ChildInput.Get(), ChildOutput.Get(),
                                        FOptions.ShowExtractorErrors, FSpawned);
    if (SpawnError != 0) {
      const std::string Why = "cannot start the document extractor " + FOptions.Program + ": " + ErrnoText(SpawnError);
      // A program that cannot be run stays so; a lack of processes or memory may pass.
      const bool Lasting = SpawnError == ENOENT || SpawnError == EACCES || SpawnError == ENOEXEC ||
                           SpawnError == ENOTDIR || SpawnError == ELOOP;
      (Lasting ? FBroken : FLastStop) = Why;
      return !Lasting;
    }
    ChildInput.Reset();
    ChildOutput.Reset();
    if (!SetNonBlocking(Input.Get()) || !SetNonBlocking(Output.Get())) {
      FLastStop = "cannot start the document extractor: " + ErrnoText(errno);
      const TChild Doomed(FSpawned, std::move(Input), std::move(Output));  // killed and reaped at once
      return true;
    }
    FChild.emplace(FSpawned, std::move(Input), std::move(Output));
    FChildThread = ::gettid();
    FServed = 0;

    TGuard Guard(*FChild, GuardLimits(), Abort);
    TGuardedSink Sink(FChild->Input(), Guard);
    TGuardedSource Source(FChild->Output(), Guard);
    std::string Refusal, Error;
    const bool Greeted = WriteHello(Sink, FOptions.Limits) && ReadReady(Source, Refusal, Error);
    if (!Greeted || Source.HasLeftover()) {
      if (Greeted) Error = "more than one answer";
      FLastStop = EndChild(Guard, Error);
      if (!FLastStop.empty()) FLastStop = "the document extractor did not start: " + FLastStop;
      return true;
    }
    if (!Refusal.empty()) {
      FBroken = "the document extractor cannot run: " + Refusal;
      FChild.reset();
      return false;
    }
    return true;
  }

  // Ends the child after a failed exchange and answers why it failed.
  std::string EndChild(const TGuard& Guard, const std::string& ProtocolError) {
    std::string Why;
    switch (Guard.Stop()) {
      case TStop::Aborted: break;  // not reported
      case TStop::CpuTime: Why = "timed out after " + Seconds(FOptions.CpuLimit) + " of CPU time"; break;
      case TStop::WallTime: Why = "timed out: no answer in " + Seconds(FOptions.WallLimit); break;
      case TStop::Closed: Why = DescribeEnd(FChild->Finish(milliseconds(1000))); break;
      case TStop::Failed: Why = "lost the document extractor: " + ErrnoText(Guard.Error()); break;
      case TStop::None: Why = "garbled answer from the extractor: " + ProtocolError; break;
    }
    FChild.reset();
    return Why;
  }

  TExtractorOptions FOptions;
  std::optional<TChild> FChild;
  pid_t FSpawned = -1;
  pid_t FChildThread = -1;  // the thread that started the child
  unsigned FServed = 0;     // documents the child has answered
  std::string FBroken;      // why no document can be read
  std::string FLastStop;    // why the last start failed
};

TExtractorClient::TExtractorClient(TExtractorOptions Options) : FImpl(std::make_unique<TImpl>(std::move(Options))) {}
TExtractorClient::~TExtractorClient() = default;

TExtractResult TExtractorClient::Extract(const std::string& Path, const TAbortTest& Abort) {
  return FImpl->Extract(Path, Abort);
}

TDocumentSourceFactory ExtractorSourceFactory(TExtractorOptions Options) {
  return [Options = std::move(Options)]() -> std::unique_ptr<TDocumentSource> {
    return std::make_unique<TExtractorClient>(Options);
  };
}

std::string ExtractorProgramPath() {
  std::string Self(4096, '\0');
  const ssize_t Length = ::readlink("/proc/self/exe", Self.data(), Self.size());
  if (Length <= 0 || static_cast<size_t>(Length) >= Self.size()) return {};
  Self.resize(static_cast<size_t>(Length));
  const std::string Folder = Self.substr(0, Self.rfind('/') + 1);
  const std::string Beside = Folder + "zelkextract";
  const std::string InBuildTree = Folder + "../extract/zelkextract";
  if (::access(Beside.c_str(), X_OK) != 0 && ::access(InBuildTree.c_str(), X_OK) == 0) return InBuildTree;
  return Beside;
}

}  // namespace zelk
