#pragma once
// The extractor program's side of ExtractProtocol.h: it enters the sandbox,
// answers the search's hello, then reads one request at a time from its
// standard input and writes the handler's answer to its standard output,
// until the input ends. Shared by zelkextract and the test double of it, so
// that both run under the same sandbox and framing.
//
// A handler's answer is fitted to the limits and caps before it is written
// (ClampToLimits). A handler that runs out of memory (std::bad_alloc, as the
// address-space limit makes it) ends the program with ExtractExitOutOfMemory;
// any other exception is answered as Unreadable. A stream that breaks the
// protocol ends it with ExtractExitBadStream; a sandbox that could not be set
// up is named in the ready, and the program ends with ExtractExitRefused.
//
// Threads: runs on the calling thread; call from main before any other thread.

#include <functional>
#include <string>

#include "ExtractProtocol.h"
#include "ExtractTypes.h"
#include "Sandbox.h"

namespace zelk {

using TExtractHandler = std::function<TExtractResult(const std::string& Path, const TExtractLimits& Limits)>;

// Answers the program's exit code.
int RunExtractorProgram(const TExtractHandler& Handler, const TSandboxOptions& Sandbox = {});

// The loop alone over two open descriptors, after the sandbox: Refusal, when
// not empty, is sent in the ready instead of serving.
int ServeExtractRequests(int In, int Out, const std::string& Refusal, const TExtractHandler& Handler);

}  // namespace zelk
