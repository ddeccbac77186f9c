/*
 * Encodes and decodes the messages exchanged with the extractor program: hello, ready, request and
 * response. Writers emit fixed-width little-endian integers and length-prefixed strings. Readers
 * go through TFieldReader, which remembers the first failure and turns later field reads into
 * no-ops, so a message can be read field by field and checked once. Each length is checked against
 * its cap before anything is allocated. ClampToLimits trims a result on the sending side, with the
 * same checks in the same order as ReadResponse, so that a result over the caps arrives cut down
 * rather than refused.
 */
#include "ExtractProtocol.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zelk {
namespace {

constexpr std::string_view HelloMagic = "ZXHI";
constexpr std::string_view ReadyMagic = "ZXOK";
constexpr char RequestTag = 'Q';
constexpr char ResponseTag = 'A';

// Sane bounds of the limits a hello may carry.
constexpr uint64_t MaxTextBound = uint64_t{1} << 30;
// ReadHello refuses any hello whose limits exceed these bounds.
constexpr uint64_t MaxMemberSizeBound = uint64_t{4} << 30;
constexpr uint32_t MaxDepthBound = 16;

template <typename T>
bool PutInt(TByteSink& Sink, T Value) {
  std::array<char, sizeof(T)> Bytes;
  for (size_t I = 0; I < sizeof(T); ++I) Bytes[I] = static_cast<char>(static_cast<uint64_t>(Value) >> (8 * I));
  return Sink.Write(Bytes.data(), Bytes.size());
}

bool PutText(TByteSink& Sink, std::string_view Text) {
  // The length is written as 32 bits, which matches the uint32_t that TFieldReader::Text reads.
  return PutInt<uint32_t>(Sink, static_cast<uint32_t>(Text.size())) && Sink.Write(Text.data(), Text.size());
}

// Reads fields in order, remembering the first failure.
class TFieldReader {
public:
  TFieldReader(TByteSource& Source, std::string& Error) : FSource(Source), FError(Error) {}

  bool Failed() const { return FFailed; }
  // Only the first reason reaches Error, and the answer is always false, so callers can write
  // "return Reader.Fail(...)".
  bool Fail(std::string Why) {
    if (!FFailed) FError = std::move(Why);
    FFailed = true;
    return false;
  }

  // A short read counts as the stream ending inside the named field, whether it came from the end
  // of the stream or from a failure.
  bool Bytes(char* Data, size_t Size, const char* What) {
    if (FFailed) return false;
    if (FSource.Read(Data, Size) != Size) return Fail(std::string("the stream ended inside ") + What);
    return true;
  }

  template <typename T>
  bool Int(T& Value, const char* What) {
    std::array<unsigned char, sizeof(T)> Raw{};
    if (!Bytes(reinterpret_cast<char*>(Raw.data()), Raw.size(), What)) return false;
    uint64_t Wide = 0;
    // This undoes PutInt: Raw[0] is the least significant byte.
    for (size_t I = 0; I < sizeof(T); ++I) Wide |= uint64_t{Raw[I]} << (8 * I);
    Value = static_cast<T>(Wide);
    return true;
  }

  // A length-prefixed string of at most Cap bytes.
  bool Text(std::string& Out, uint64_t Cap, const char* What) {
    uint32_t Size = 0;
    if (!Int(Size, What)) return false;
    return Payload(Out, Size, Cap, What);
  }

  // Size bytes into Out, after checking Size against Cap.
  bool Payload(std::string& Out, uint64_t Size, uint64_t Cap, const char* What) {
    // Size is checked before the resize, so a huge length claimed by a broken stream fails here
    // instead of allocating.
    if (FFailed) return false;
    if (Size > Cap)
      return Fail(std::string(What) + " of " + std::to_string(Size) + " bytes is over the cap of " +
                  std::to_string(Cap));
    Out.resize(static_cast<size_t>(Size));
    return Bytes(Out.data(), Out.size(), What);
  }

  // Every magic is exactly 4 bytes.
  bool Magic(std::string_view Expected, const char* What) {
    std::array<char, 4> Got{};
    if (!Bytes(Got.data(), Got.size(), What)) return false;
    if (std::string_view(Got.data(), Got.size()) != Expected) return Fail(std::string("not a ") + What);
    return true;
  }

  // Only the exact version is accepted; any other value, higher or lower, fails.
  bool Version(const char* What) {
    uint32_t Got = 0;
    if (!Int(Got, What)) return false;
    if (Got != ExtractProtocolVersion)
      return Fail(std::string(What) + " of protocol version " + std::to_string(Got) + ", expected " +
                  std::to_string(ExtractProtocolVersion));
    return true;
  }

private:
  TByteSource& FSource;
  std::string& FError;
  bool FFailed = false;
};

}  // namespace

size_t TMemorySource::Read(char* Data, size_t Size) {
  const size_t Count = std::min(Size, FBytes.size());
  if (Count > 0) std::memcpy(Data, FBytes.data(), Count);
  FBytes.remove_prefix(Count);
  return Count;
}

bool WriteHello(TByteSink& Sink, const TExtractLimits& Limits) {
  // Layout: "ZXHI", u32 version, u64 MaxText, u64 MaxMemberSize, u32 MaxDepth, 28 bytes in all.
  return Sink.Write(HelloMagic.data(), HelloMagic.size()) && PutInt<uint32_t>(Sink, ExtractProtocolVersion) &&
         PutInt<uint64_t>(Sink, Limits.MaxText) && PutInt<uint64_t>(Sink, Limits.MaxMemberSize) &&
         PutInt<uint32_t>(Sink, Limits.MaxDepth);
}

bool WriteReady(TByteSink& Sink, std::string_view Refusal) {
  return Sink.Write(ReadyMagic.data(), ReadyMagic.size()) && PutInt<uint32_t>(Sink, ExtractProtocolVersion) &&
         PutText(Sink, Refusal);
}

// Layout: the byte 'Q', then the path as a u32 length and its bytes.
bool WriteRequest(TByteSink& Sink, std::string_view Path) { return Sink.Write(&RequestTag, 1) && PutText(Sink, Path); }

bool WriteResponse(TByteSink& Sink, const TExtractResult& Result) {
  // Layout: 'A', u8 status, reason text, u32 part count. Each part then holds a u32 member count,
  // that many texts, and a u64 byte count followed by the bytes.
  if (!Sink.Write(&ResponseTag, 1) || !PutInt<uint8_t>(Sink, static_cast<uint8_t>(Result.Status)) ||
      !PutText(Sink, Result.Why) || !PutInt<uint32_t>(Sink, static_cast<uint32_t>(Result.Parts.size())))
    return false;
  for (const TExtractedPart& Part : Result.Parts) {
    if (!PutInt<uint32_t>(Sink, static_cast<uint32_t>(Part.Members.size()))) return false;
    for (const std::string& Member : Part.Members)
      if (!PutText(Sink, Member)) return false;
    if (!PutInt<uint64_t>(Sink, Part.Bytes.size()) || !Sink.Write(Part.Bytes.data(), Part.Bytes.size())) return false;
  }
  return true;
}

bool ReadHello(TByteSource& Source, TExtractLimits& Limits, std::string& Error) {
  TFieldReader Reader(Source, Error);
  TExtractLimits Got;
  Reader.Magic(HelloMagic, "hello");
  Reader.Version("hello");
  Reader.Int(Got.MaxText, "hello");
  Reader.Int(Got.MaxMemberSize, "hello");
  Reader.Int(Got.MaxDepth, "hello");
  // Limits is assigned only after every field has been read and checked, so on failure the
  // caller's limits stay unchanged.
  if (Reader.Failed()) return false;
  if (Got.MaxText > MaxTextBound || Got.MaxMemberSize > MaxMemberSizeBound || Got.MaxDepth > MaxDepthBound)
    return Reader.Fail("hello with limits out of range");
  Limits = Got;
  return true;
}

bool ReadReady(TByteSource& Source, std::string& Refusal, std::string& Error) {
  TFieldReader Reader(Source, Error);
  Reader.Magic(ReadyMagic, "ready");
  Reader.Version("ready");
  return Reader.Text(Refusal, TProtocolCaps{}.MaxWhy, "ready's refusal");
}

bool ReadRequest(TByteSource& Source, std::string& Path, std::string& Error, const TProtocolCaps& Caps) {
  // Error is cleared first, so an empty Error after false means the stream ended cleanly. The
  // first byte is read outside TFieldReader for the same reason.
  Error.clear();
  char Tag = 0;
  if (Source.Read(&Tag, 1) != 1) return false;  // a clean end
  TFieldReader Reader(Source, Error);
  if (Tag != RequestTag) return Reader.Fail("not a request");
  if (!Reader.Text(Path, Caps.MaxPath, "path")) return false;
  // A NUL byte would cut the path short when it is passed on as a C string.
  if (Path.find('\0') != std::string::npos) return Reader.Fail("path with a NUL byte");
  return true;
}

bool ReadResponse(TByteSource& Source, const TExtractLimits& Limits, TExtractResult& Result, std::string& Error,
                  const TProtocolCaps& Caps) {
  TFieldReader Reader(Source, Error);
  TExtractResult Got;
  char Tag = 0;
  uint8_t Status = 0;
  uint32_t PartCount = 0;
  Reader.Bytes(&Tag, 1, "response");
  if (!Reader.Failed() && Tag != ResponseTag) return Reader.Fail("not a response");
  Reader.Int(Status, "response");
  // The range is checked before the cast, so no value outside the enumeration reaches Got.Status.
  if (!Reader.Failed() && Status > static_cast<uint8_t>(TExtractStatus::TooLarge))
    return Reader.Fail("unknown status " + std::to_string(Status));
  Got.Status = static_cast<TExtractStatus>(Status);
  Reader.Text(Got.Why, Caps.MaxWhy, "reason");
  Reader.Int(PartCount, "response");
  if (Reader.Failed()) return false;
  if (PartCount > Caps.MaxParts)
    return Reader.Fail(std::to_string(PartCount) + " parts, over the cap of " + std::to_string(Caps.MaxParts));
  Got.Parts.reserve(PartCount);
  // Both budgets span the whole response. With the default caps, a first name of 10 bytes leaves
  // 16 MiB minus 10 for all later names, and each name is capped at the smaller of that and
  // MaxMemberName.
  uint64_t NameBytesLeft = Caps.MaxNameBytes;
  uint64_t TextBytesLeft = Limits.MaxText;
  for (uint32_t P = 0; P < PartCount; ++P) {
    TExtractedPart& Part = Got.Parts.emplace_back();
    uint32_t MemberCount = 0;
    if (!Reader.Int(MemberCount, "part")) return false;
    if (MemberCount > Caps.MaxMembersPerPart)
      return Reader.Fail("part nested " + std::to_string(MemberCount) + " levels, over the cap of " +
                         std::to_string(Caps.MaxMembersPerPart));
    Part.Members.resize(MemberCount);
    for (std::string& Member : Part.Members) {
      if (!Reader.Text(Member, std::min<uint64_t>(Caps.MaxMemberName, NameBytesLeft), "member name")) return false;
      NameBytesLeft -= Member.size();
    }
    uint64_t Size = 0;
    if (!Reader.Int(Size, "part") || !Reader.Payload(Part.Bytes, Size, TextBytesLeft, "part text")) return false;
    TextBytesLeft -= Size;
  }
  // Result changes only when the whole response has been read. On any failure Got is dropped and
  // the caller's Result stays as it was.
  Result = std::move(Got);
  return true;
}

void ClampToLimits(TExtractResult& Result, const TExtractLimits& Limits, const TProtocolCaps& Caps) {
  if (Result.Why.size() > Caps.MaxWhy) Result.Why.resize(Caps.MaxWhy);
  uint64_t TextLeft = Limits.MaxText;
  uint64_t NamesLeft = Caps.MaxNameBytes;
  // Keeps the first Keep parts and marks the result TooLarge. A reason the result already has wins
  // over the clamp's own.
  const auto Cut = [&](size_t Keep, const std::string& Why) {
    Result.Parts.resize(Keep);
    Result.Status = TExtractStatus::TooLarge;
    if (Result.Why.empty()) Result.Why = Why;
  };
  for (size_t P = 0; P < Result.Parts.size(); ++P) {
    TExtractedPart& Part = Result.Parts[P];
    uint64_t NameBytes = 0;
    for (std::string& Member : Part.Members) {
      // Names are shortened before they are counted, so the names budget sees the same sizes
      // ReadResponse will read.
      if (Member.size() > Caps.MaxMemberName) Member.resize(Caps.MaxMemberName);
      NameBytes += Member.size();
    }
    // Reaching index MaxParts means there are more parts than ReadResponse accepts, so exactly
    // MaxParts parts stay.
    if (P == Caps.MaxParts) return Cut(P, "more than " + std::to_string(P) + " parts");
    if (Part.Members.size() > Caps.MaxMembersPerPart) return Cut(P, "members nested too deep");
    if (NameBytes > NamesLeft) return Cut(P, "member names over " + std::to_string(Caps.MaxNameBytes >> 20) + " MiB");
    NamesLeft -= NameBytes;
    if (Part.Bytes.size() > TextLeft) {
      Part.Bytes.resize(static_cast<size_t>(TextLeft));
      // Example: with MaxText 10 and parts of 6 and 8 bytes, the second is cut to 4 and both stay.
      // With parts of 10 and 8, the second is cut to nothing and is dropped.
      return Cut(Part.Bytes.empty() ? P : P + 1, "text over " + std::to_string(Limits.MaxText >> 20) + " MiB");
    }
    TextLeft -= Part.Bytes.size();
  }
}

}  // namespace zelk
