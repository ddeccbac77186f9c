#pragma once
// The text of documents from the extractor program zelkextract, run as a
// child process that serves one document after another over two pipes
// (extract/ExtractProtocol.h).
//
// The child is started at the first document and kept for the next ones. Per
// document it gets CpuLimit of processor time (its CPU clock, checked while
// waiting for the answer) and WallLimit of real time; a child that exceeds
// either, crashes, runs out of memory or garbles its answer is killed and
// reaped, the document is Unreadable with the reason in Why ("timed out after
// 5 s of CPU time", "memory limit exceeded", "crashed (Segmentation fault)",
// "garbled answer from the extractor: ..."), and the next document starts a
// new child. Abort kills it the same way, with an empty Why. A path the
// protocol cannot carry (a NUL byte, over 64 KiB) is Unreadable at once. A
// program that is missing or refuses to serve (its sandbox failed) makes
// every document Unreadable with that reason. Waiting is poll with timeouts
// of at most PollInterval, never a busy loop; Abort is asked after each.
//
// The child gets only its two pipes and /dev/null as standard error (every
// other descriptor is closed), its own process group (a Ctrl+C at the
// terminal reaches the search, which then stops it, not the child) and the
// default signal dispositions. No zombie is left: every child is reaped, at
// the latest by the destructor, which closes the child's input and kills it.
// The child also dies with the thread that started it (and so with the
// process, however that ends); a client called on another thread than the
// one that started its child first replaces the child.
//
// Recycling: a child is replaced (killed, reaped, and a new one started at
// the next document) after DocumentsPerChild documents, or after a document
// that leaves it with more than MaxChildMemory resident, so that a format
// whose reader leaks cannot grow one child without bound. The answers are
// the same whichever child gives them.
//
// Windows: not built (there is no extractor there; zelkfind.exe --documents
// says so).
//
// Threads: one object per thread (a TDocumentSource); the factory may be
// called from any thread. Writing to a child that died raises no SIGPIPE in
// the process (the signal is blocked on the calling thread for the write).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documents/DocumentSource.h"
#include "extract/ExtractTypes.h"

namespace zelk {

struct TExtractorOptions {
  std::string Program;                 // empty: ExtractorProgramPath()
  std::vector<std::string> Arguments;  // given to the program after its name
  std::chrono::milliseconds CpuLimit{5000};
  std::chrono::milliseconds WallLimit{0};  // 0: three times CpuLimit, at least 10 s
  std::chrono::milliseconds PollInterval{50};
  TExtractLimits Limits;
  bool ShowExtractorErrors = false;               // the child's standard error is the caller's instead of /dev/null
  unsigned DocumentsPerChild = 1000;              // 0: no limit
  uint64_t MaxChildMemory = uint64_t{128} << 20;  // resident bytes after a document; 0: no limit
};

class TExtractorClient final : public TDocumentSource {
public:
  explicit TExtractorClient(TExtractorOptions Options);
  ~TExtractorClient() override;
  TExtractorClient(const TExtractorClient&) = delete;
  TExtractorClient& operator=(const TExtractorClient&) = delete;

  TExtractResult Extract(const std::string& Path, const TAbortTest& Abort) override;

  class TImpl;

private:
  std::unique_ptr<TImpl> FImpl;
};

// A factory of TExtractorClient, one per searching thread.
TDocumentSourceFactory ExtractorSourceFactory(TExtractorOptions Options);

// Where the extractor program is looked for: zelkextract beside the running
// program (installed), else in the build tree's extract folder beside the
// running program's folder (src/cli/../extract); the first of them that
// exists, or the first when neither does. Empty where the running program's
// path is unknown.
std::string ExtractorProgramPath();

}  // namespace zelk
