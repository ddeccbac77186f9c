#pragma once
// The conversation between the search and the extractor program zelkextract,
// over the program's standard input and output.
//
//   search  -> program  a hello (protocol version, the limits), then one
//                       request (a path) per document;
//   program -> search   a ready (protocol version, and why it refuses to
//                       serve, e.g. a sandbox that could not be set up), then
//                       one response (a TExtractResult) per request, in order.
//
// The program ends when its input ends. Integers are little-endian and of
// fixed width; a text or a byte string is its length, then its bytes. Every
// reader checks each length against its caps (TProtocolCaps and the limits'
// MaxText) before it allocates, so a broken or hostile stream ends in an error,
// never in a huge allocation or a crash.
//
// Cost: one pass over the bytes; a response's part bytes are read straight
// into the result. Threads: plain functions; one source or sink per thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ExtractTypes.h"

namespace zelk {

inline constexpr uint32_t ExtractProtocolVersion = 1;

// Exit codes of the extractor program beyond 0 (its input ended).
inline constexpr int ExtractExitBadStream = 65;    // the search's stream broke the protocol
inline constexpr int ExtractExitRefused = 71;      // the ready named why it cannot serve
inline constexpr int ExtractExitOutOfMemory = 72;  // a document exhausted its address space

// What a reader accepts, besides the part bytes of a response (at most the
// limits' MaxText together).
struct TProtocolCaps {
  uint32_t MaxPath = 64 << 10;                 // bytes of a request's path
  uint32_t MaxWhy = 4 << 10;                   // bytes of a response's reason
  uint32_t MaxMembersPerPart = 32;             // archive levels of one part
  uint32_t MaxMemberName = 64 << 10;           // bytes of one member name
  uint32_t MaxParts = 1 << 18;                 // parts of one response
  uint64_t MaxNameBytes = uint64_t{16} << 20;  // member names of one response together
};

// Where a reader's bytes come from (a pipe, a string).
class TByteSource {
public:
  virtual ~TByteSource() = default;
  // Reads up to Size bytes into Data, waiting for them; answers how many were
  // read: fewer only at the end of the stream or on a failure.
  virtual size_t Read(char* Data, size_t Size) = 0;
};

// Where a writer's bytes go.
class TByteSink {
public:
  virtual ~TByteSink() = default;
  // Writes all Size bytes; false on a failure.
  virtual bool Write(const char* Data, size_t Size) = 0;
};

// A source over bytes in memory (not owned).
class TMemorySource final : public TByteSource {
public:
  explicit TMemorySource(std::string_view Bytes) : FBytes(Bytes) {}
  size_t Read(char* Data, size_t Size) override;

private:
  std::string_view FBytes;
};

// A sink that appends to a string.
class TStringSink final : public TByteSink {
public:
  bool Write(const char* Data, size_t Size) override {
    FBytes.append(Data, Size);
    return true;
  }
  const std::string& Bytes() const { return FBytes; }

private:
  std::string FBytes;
};

// Writers: false when the sink failed.
bool WriteHello(TByteSink& Sink, const TExtractLimits& Limits);
bool WriteReady(TByteSink& Sink, std::string_view Refusal);  // empty: ready to serve
bool WriteRequest(TByteSink& Sink, std::string_view Path);
bool WriteResponse(TByteSink& Sink, const TExtractResult& Result);

// Readers: false with the reason in Error when the stream ends early, breaks
// a cap or is malformed. ReadRequest answers false with an empty Error when
// the stream ends cleanly before a request.
bool ReadHello(TByteSource& Source, TExtractLimits& Limits, std::string& Error);
bool ReadReady(TByteSource& Source, std::string& Refusal, std::string& Error);
bool ReadRequest(TByteSource& Source, std::string& Path, std::string& Error, const TProtocolCaps& Caps = {});
bool ReadResponse(TByteSource& Source, const TExtractLimits& Limits, TExtractResult& Result, std::string& Error,
                  const TProtocolCaps& Caps = {});

// Fits Result into what ReadResponse accepts: the parts' bytes cut to
// Limits.MaxText together, parts beyond the caps dropped (both make the status
// TooLarge, with a reason unless one was given), over-long names and reason
// shortened.
void ClampToLimits(TExtractResult& Result, const TExtractLimits& Limits, const TProtocolCaps& Caps = {});

}  // namespace zelk
