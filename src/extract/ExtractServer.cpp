/*
 * Runs the extractor side of the protocol over two file descriptors. TFdSource and TFdSink give
 * the protocol buffered blocking reads and writes. ServeExtractRequests reads the hello, answers
 * with a ready, then handles one request at a time. Handle turns each request into a result that
 * fits ReadResponse's default caps. RunExtractorProgram enters the sandbox first and passes any
 * failure on as the ready's refusal.
 */
#include "ExtractServer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "SanitizerBuild.h"

#if ZELK_ADDRESS_SANITIZER
// The leak checker's tracer is a process the sandbox does not let start.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }  // NOLINT
#endif

namespace zelk {
namespace {

// Blocking reads from a descriptor, through a buffer.
class TFdSource final : public TByteSource {
public:
  explicit TFdSource(int Fd) : FFd(Fd), FBuffer(64 << 10) {}

  size_t Read(char* Data, size_t Size) override {
    size_t Done = 0;
    while (Done < Size) {
      // Read returns fewer than Size bytes only when Fill fails, that is, at the end of the input
      // or on a read error.
      if (FBegin == FEnd && !Fill()) break;
      const size_t Count = std::min(Size - Done, FEnd - FBegin);
      std::memcpy(Data + Done, FBuffer.data() + FBegin, Count);
      FBegin += Count;
      Done += Count;
    }
    return Done;
  }

private:
  bool Fill() {
    for (;;) {
      const ssize_t Got = ::read(FFd, FBuffer.data(), FBuffer.size());
      // A read interrupted by a signal is retried. End of file (0) and other errors both end the
      // stream.
      if (Got < 0 && errno == EINTR) continue;
      if (Got <= 0) return false;
      FBegin = 0;
      FEnd = static_cast<size_t>(Got);
      return true;
    }
  }

  int FFd;
  std::vector<char> FBuffer;
  size_t FBegin = 0;
  size_t FEnd = 0;
};

// Blocking writes to a descriptor: small pieces gathered, large ones written
// straight from the caller's memory.
class TFdSink final : public TByteSink {
public:
  explicit TFdSink(int Fd) : FFd(Fd) { FBuffer.reserve(Capacity); }

  bool Write(const char* Data, size_t Size) override {
    if (FBuffer.size() + Size <= Capacity) {
      FBuffer.insert(FBuffer.end(), Data, Data + Size);
      return true;
    }
    // Data that does not fit is written after the buffered bytes, so the order is kept, and it is
    // written straight from the caller's memory.
    return Flush() && WriteAll(Data, Size);
  }

  bool Flush() {
    const bool Written = WriteAll(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
    return Written;
  }

private:
  static constexpr size_t Capacity = 64 << 10;

  bool WriteAll(const char* Data, size_t Size) {
    // write may take only part of the data, so the loop carries on from where it stopped.
    while (Size > 0) {
      const ssize_t Put = ::write(FFd, Data, Size);
      if (Put < 0 && errno == EINTR) continue;
      if (Put <= 0) return false;
      Data += Put;
      Size -= static_cast<size_t>(Put);
    }
    return true;
  }

  int FFd;
  std::vector<char> FBuffer;
};

TExtractResult Handle(const TExtractHandler& Handler, const std::string& Path, const TExtractLimits& Limits) {
  try {
    TExtractResult Result = Handler(Path, Limits);
    // This uses the default caps, the same ones ReadResponse uses when called with its defaults.
    ClampToLimits(Result, Limits);
    return Result;
  } catch (const std::bad_alloc&) {
    // The heap may be left half-updated by whatever ran out: end at once.
    std::_Exit(ExtractExitOutOfMemory);
  } catch (const std::exception& Error) {
    return {TExtractStatus::Unreadable, std::string("extractor error: ") + Error.what(), {}};
  } catch (...) {
    return {TExtractStatus::Unreadable, "extractor error", {}};
  }
}

}  // namespace

int ServeExtractRequests(int In, int Out, const std::string& Refusal, const TExtractHandler& Handler) {
  TFdSource Source(In);
  TFdSink Sink(Out);
  TExtractLimits Limits;
  std::string Error;
  // The hello must come first: a broken or out-of-range hello ends the program before any ready is
  // sent.
  if (!ReadHello(Source, Limits, Error)) return ExtractExitBadStream;
  if (!WriteReady(Sink, Refusal) || !Sink.Flush()) return ExtractExitBadStream;
  // The refusal is still written, and flushed, before the exit, so the other side learns why the
  // program will not serve.
  if (!Refusal.empty()) return ExtractExitRefused;
  std::string Path;
  while (ReadRequest(Source, Path, Error)) {
    const TExtractResult Result = Handle(Handler, Path, Limits);
    // Each response is flushed before the next request is read.
    if (!WriteResponse(Sink, Result) || !Sink.Flush()) return ExtractExitBadStream;
  }
  // ReadRequest leaves Error empty only on a clean end of input.
  return Error.empty() ? 0 : ExtractExitBadStream;
}

int RunExtractorProgram(const TExtractHandler& Handler, const TSandboxOptions& Sandbox) {
  const TSandboxResult Entered = EnterSandbox(Sandbox);
  const std::string Refusal = Entered.Failure.empty() ? std::string() : "sandbox: " + Entered.Failure;
  return ServeExtractRequests(STDIN_FILENO, STDOUT_FILENO, Refusal, Handler);
}

}  // namespace zelk
