// The framing between the search and the extractor: every message read back
// as written, and broken or hostile streams refused with a reason, within the
// caps, never with a huge allocation or a crash.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "extract/ExtractProtocol.h"

namespace zelk {
namespace {

// Puts the awkward cases into one answer: a non-ASCII reason, a text opening with the UTF-8 byte
// order mark and holding a NUL (the explicit length 9 keeps it), a three-level member path, and an
// empty text.
TExtractResult SampleResult() {
  return {TExtractStatus::TooLarge,
          "文本超过上限",
          {{{}, std::string("\xEF\xBB\xBF第一段\n") + std::string("with\0NUL\n", 9)},
           {{"outer.zip", "inner.tar.gz", "报告.docx"}, "member text"},
           {{"empty.txt"}, ""}}};
}

// Uses EXPECT_TRUE because gtest's ASSERT macros work only in functions returning void.
std::string EncodedResponse(const TExtractResult& Result) {
  TStringSink Sink;
  EXPECT_TRUE(WriteResponse(Sink, Result));
  return Sink.Bytes();
}

// Little-endian bytes of a field, to build hostile streams by hand.
template <typename T>
std::string Le(T Value) {
  std::string Bytes;
  // Emits one byte per step, lowest first: Le<uint32_t>(0x01020304) gives 04 03 02 01. Widening to
  // uint64_t first keeps every shift, at most 56 bits, defined for any field size.
  for (size_t I = 0; I < sizeof(T); ++I) Bytes += static_cast<char>(static_cast<uint64_t>(Value) >> (8 * I));
  return Bytes;
}

TEST(ExtractProtocol, EveryMessageReadsBackAsWritten) {
  // The three limits are distinct numbers, so a field read into the wrong slot would show.
  TExtractLimits Limits;
  Limits.MaxText = 12345;
  Limits.MaxMemberSize = 678;
  Limits.MaxDepth = 2;
  TStringSink Sink;
  ASSERT_TRUE(WriteHello(Sink, Limits));
  ASSERT_TRUE(WriteReady(Sink, ""));
  ASSERT_TRUE(WriteReady(Sink, "sandbox: no seccomp"));
  // A UTF-8 name next to a lone 0xFF byte reads back unchanged, so paths travel as raw bytes, not
  // as checked text.
  ASSERT_TRUE(WriteRequest(Sink, "/data/报告 \xFF.pdf"));
  ASSERT_TRUE(WriteResponse(Sink, SampleResult()));
  for (const auto Status : {TExtractStatus::Ok, TExtractStatus::NotADocument, TExtractStatus::Unreadable})
    ASSERT_TRUE(WriteResponse(Sink, {Status, Status == TExtractStatus::Ok ? "" : "why", {}}));

  // All messages come back from one stream in the order written, so each reader must consume
  // exactly its own bytes and no more.
  TMemorySource Source(Sink.Bytes());
  std::string Error, Text;
  TExtractLimits GotLimits;
  ASSERT_TRUE(ReadHello(Source, GotLimits, Error)) << Error;
  EXPECT_EQ(GotLimits.MaxText, 12345u);
  EXPECT_EQ(GotLimits.MaxMemberSize, 678u);
  EXPECT_EQ(GotLimits.MaxDepth, 2u);
  ASSERT_TRUE(ReadReady(Source, Text, Error)) << Error;
  EXPECT_EQ(Text, "");
  ASSERT_TRUE(ReadReady(Source, Text, Error)) << Error;
  EXPECT_EQ(Text, "sandbox: no seccomp");
  ASSERT_TRUE(ReadRequest(Source, Text, Error)) << Error;
  EXPECT_EQ(Text, "/data/报告 \xFF.pdf");
  TExtractResult Result;
  ASSERT_TRUE(ReadResponse(Source, TExtractLimits{}, Result, Error)) << Error;
  EXPECT_EQ(Result, SampleResult());
  for (const auto Status : {TExtractStatus::Ok, TExtractStatus::NotADocument, TExtractStatus::Unreadable}) {
    ASSERT_TRUE(ReadResponse(Source, TExtractLimits{}, Result, Error)) << Error;
    EXPECT_EQ(Result.Status, Status);
  }
  // The end of the stream before a request is the clean end.
  EXPECT_FALSE(ReadRequest(Source, Text, Error));
  // An empty Error tells this clean end apart from a refused stream, whose Error names the reason.
  EXPECT_EQ(Error, "");
}

// Reason need only appear somewhere inside the error, so the wording around it may change.
struct THostileStream {
  const char* Name;
  std::string Bytes;
  const char* Reason;  // a part of the error
};

TEST(ExtractProtocol, HostileResponsesAreRefusedWithAReason) {
  const std::string Head = std::string("A") + Le<uint8_t>(0) + Le<uint32_t>(0);  // tag, Ok, empty reason
  // A head with a part count of one; each case appends the fields of that single part.
  const std::string OnePart = Head + Le<uint32_t>(1);
  TExtractLimits Limits;
  // With MaxText 1000, the first 600-byte text leaves 400 for the texts after it, which is why the
  // second 600-byte text fails "over the cap of 400".
  Limits.MaxText = 1000;
  // Each length or count field claims far more than follows or than the caps allow; the reader has
  // to refuse on the number alone.
  const std::vector<THostileStream> Cases = {
      {"empty", "", "ended inside response"},
      {"wrong tag", std::string("Q") + Le<uint8_t>(0), "not a response"},
      {"unknown status", std::string("A") + Le<uint8_t>(9), "unknown status 9"},
      {"reason of 4 GiB", std::string("A") + Le<uint8_t>(2) + Le<uint32_t>(0xFFFFFFFF), "reason of 4294967295"},
      {"reason cut short", std::string("A") + Le<uint8_t>(2) + Le<uint32_t>(10) + "abc", "ended inside reason"},
      {"4 billion parts", Head + Le<uint32_t>(0xFFFFFFFF), "over the cap"},
      {"1000 levels", OnePart + Le<uint32_t>(1000), "nested 1000 levels"},
      {"member name of 4 GiB", OnePart + Le<uint32_t>(1) + Le<uint32_t>(0xFFFFFFFF), "member name of"},
      {"text of 2^63 bytes", OnePart + Le<uint32_t>(0) + Le<uint64_t>(uint64_t{1} << 63), "part text of"},
      {"texts over the limit together",
       Head + Le<uint32_t>(2) + Le<uint32_t>(0) + Le<uint64_t>(600) + std::string(600, 'x') + Le<uint32_t>(0) +
           Le<uint64_t>(600) + std::string(600, 'y'),
       "over the cap of 400"},
      {"text cut short", OnePart + Le<uint32_t>(0) + Le<uint64_t>(100) + "only this", "ended inside part text"},
      {"parts missing", Head + Le<uint32_t>(3) + Le<uint32_t>(0) + Le<uint64_t>(0), "ended inside part"},
  };
  for (const THostileStream& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMemorySource Source(Case.Bytes);
    TExtractResult Result;
    std::string Error;
    EXPECT_FALSE(ReadResponse(Source, Limits, Result, Error));
    EXPECT_NE(Error.find(Case.Reason), std::string::npos) << Error;
  }
}

TEST(ExtractProtocol, MemberNamesTogetherAreCapped) {
  TExtractResult Many;
  // Ten parts, each named by one 100-byte member: 1000 name bytes in all.
  for (int I = 0; I < 10; ++I) Many.Parts.push_back({{std::string(100, 'n')}, "t"});
  TProtocolCaps Caps;
  // Nine names use 900 of the 950 and leave 50, so the tenth name of 100 bytes is refused against
  // the 50 that remain.
  Caps.MaxNameBytes = 950;
  const std::string Bytes = EncodedResponse(Many);
  TMemorySource Source(Bytes);
  TExtractResult Result;
  std::string Error;
  // The caps are a separate argument to ReadResponse, apart from the TExtractLimits carried in the
  // hello.
  EXPECT_FALSE(ReadResponse(Source, TExtractLimits{}, Result, Error, Caps));
  EXPECT_NE(Error.find("member name of 100 bytes is over the cap of 50"), std::string::npos) << Error;
}

TEST(ExtractProtocol, HostileRequestsHellosAndReadiesAreRefused) {
  // A request is the tag Q, a 32-bit length and the path bytes; a NUL inside the path is refused
  // as well.
  const std::vector<THostileStream> Requests = {
      {"not a request", "A", "not a request"},
      {"path of 4 GiB", std::string("Q") + Le<uint32_t>(0xFFFFFFFF), "path of 4294967295 bytes"},
      {"path with NUL", std::string("Q") + Le<uint32_t>(3) + std::string("a\0b", 3), "NUL"},
      {"path cut short", std::string("Q") + Le<uint32_t>(5) + "ab", "ended inside path"},
  };
  for (const THostileStream& Case : Requests) {
    SCOPED_TRACE(Case.Name);
    TMemorySource Source(Case.Bytes);
    std::string Path, Error;
    EXPECT_FALSE(ReadRequest(Source, Path, Error));
    EXPECT_NE(Error.find(Case.Reason), std::string::npos) << Error;
  }
  // A hello is ZXHI, the version, two 64-bit limits and a 32-bit depth; a ready is ZXOK, the
  // version and a 32-bit length of refusal text.
  const std::string Version = Le<uint32_t>(ExtractProtocolVersion);
  const std::vector<THostileStream> Hellos = {
      {"wrong magic", "ZXOK" + Version, "not a hello"},
      {"other version", "ZXHI" + Le<uint32_t>(ExtractProtocolVersion + 1), "protocol version 2, expected 1"},
      {"text limit of 2^40", "ZXHI" + Version + Le<uint64_t>(uint64_t{1} << 40) + Le<uint64_t>(1) + Le<uint32_t>(3),
       "out of range"},
      {"depth 1000", "ZXHI" + Version + Le<uint64_t>(1) + Le<uint64_t>(1) + Le<uint32_t>(1000), "out of range"},
      {"cut short", "ZXHI" + Version + Le<uint64_t>(1), "ended inside hello"},
  };
  for (const THostileStream& Case : Hellos) {
    SCOPED_TRACE(Case.Name);
    TMemorySource Source(Case.Bytes);
    TExtractLimits Limits;
    std::string Error;
    EXPECT_FALSE(ReadHello(Source, Limits, Error));
    EXPECT_NE(Error.find(Case.Reason), std::string::npos) << Error;
  }
  const std::vector<THostileStream> Readies = {
      {"wrong magic", "ZXHI" + Version + Le<uint32_t>(0), "not a ready"},
      {"other version", "ZXOK" + Le<uint32_t>(7) + Le<uint32_t>(0), "protocol version 7"},
      {"refusal of 4 GiB", "ZXOK" + Version + Le<uint32_t>(0xFFFFFFFF), "over the cap"},
  };
  for (const THostileStream& Case : Readies) {
    SCOPED_TRACE(Case.Name);
    TMemorySource Source(Case.Bytes);
    std::string Refusal, Error;
    EXPECT_FALSE(ReadReady(Source, Refusal, Error));
    EXPECT_NE(Error.find(Case.Reason), std::string::npos) << Error;
  }
}

// Every prefix of a valid answer, and the answer with any one byte changed,
// is either read or refused: no crash, no allocation beyond the caps (the
// sanitizer builds run this too).
TEST(ExtractProtocol, CutAndCorruptedAnswersNeverCrash) {
  const std::string Bytes = EncodedResponse(SampleResult());
  TExtractLimits Limits;
  Limits.MaxText = 4096;
  // Every strict prefix, from zero bytes to one short of the whole, is incomplete, so each must be
  // refused with a reason.
  for (size_t Length = 0; Length < Bytes.size(); ++Length) {
    TMemorySource Source(std::string_view(Bytes).substr(0, Length));
    TExtractResult Result;
    std::string Error;
    EXPECT_FALSE(ReadResponse(Source, Limits, Result, Error)) << Length;
    EXPECT_NE(Error, "");
  }
  for (size_t At = 0; At < Bytes.size(); ++At) {
    // These three values can turn a byte of a length field into zero, a middle value or the
    // largest, depending on where At falls.
    for (const char Replacement : {'\x00', '\x7f', '\xff'}) {
      std::string Corrupt = Bytes;
      Corrupt[At] = Replacement;
      TMemorySource Source(Corrupt);
      TExtractResult Result;
      std::string Error;
      // A changed byte may still give a valid answer, for instance inside a text, so only a
      // refusal is checked, and it must carry a reason.
      if (!ReadResponse(Source, Limits, Result, Error)) {
        EXPECT_NE(Error, "") << At;
      }
    }
  }
}

TEST(ExtractProtocol, ClampFitsAnyResultIntoWhatTheReaderAccepts) {
  TExtractLimits Limits;
  Limits.MaxText = 10;
  // Texts of 6, 6 and 1 bytes against MaxText 10: the first keeps all 6, the second keeps its
  // first 4, and the third has nothing left and is dropped, leaving two parts and TooLarge.
  TExtractResult Result{TExtractStatus::Ok, {}, {{{}, "123456"}, {{"a"}, "7890AB"}, {{"b"}, "C"}}};
  ClampToLimits(Result, Limits);
  EXPECT_EQ(Result.Status, TExtractStatus::TooLarge);
  EXPECT_NE(Result.Why, "");
  ASSERT_EQ(Result.Parts.size(), 2u);
  EXPECT_EQ(Result.Parts[1].Bytes, "7890");

  TProtocolCaps Caps;
  // Three parts and five reason bytes allowed: five parts shrink to three, the reason is cut to "a
  // lon", and even Unreadable becomes TooLarge.
  Caps.MaxParts = 3;
  Caps.MaxWhy = 5;
  TExtractResult Many{TExtractStatus::Unreadable, "a long reason", std::vector<TExtractedPart>(5)};
  ClampToLimits(Many, TExtractLimits{}, Caps);
  EXPECT_EQ(Many.Parts.size(), 3u);
  EXPECT_EQ(Many.Status, TExtractStatus::TooLarge);
  EXPECT_EQ(Many.Why, "a lon");
  const std::string Bytes = EncodedResponse(Many);
  TMemorySource Source(Bytes);
  TExtractResult Read;
  std::string Error;
  // Reading the clamped answer back under the same caps has to succeed.
  EXPECT_TRUE(ReadResponse(Source, TExtractLimits{}, Read, Error, Caps)) << Error;

  // A text of exactly 10 bytes is at the limit, not over it: nothing is cut and the status stays
  // Ok.
  TExtractResult Fits{TExtractStatus::Ok, {}, {{{}, "0123456789"}}};
  ClampToLimits(Fits, Limits);
  EXPECT_EQ(Fits.Status, TExtractStatus::Ok);
  EXPECT_EQ(Fits.Parts[0].Bytes, "0123456789");
}

}  // namespace
}  // namespace zelk
