#pragma once
// How a file without a byte-order mark is read: in ONE encoding, chosen from
// its whole content, so that a match is never reported from a reading the
// file contradicts.
//
//   1. valid UTF-8 (no overlong form, surrogate or value beyond U+10FFFF, no
//      sequence cut at the end) is UTF-8 text, and read only so;
//   2. else text in the legacy code page (GB18030 or the code pages it
//      extends) is read only so: every byte above 0x7F belongs to a valid
//      two- or four-byte character, no NUL byte appears, there is a
//      character of the common two-byte set (both bytes A1-FE) or a
//      four-byte one, and the common ones are at least as many as the
//      two-byte characters whose second byte is ASCII (40-7E) — a high byte
//      before ASCII letters is far likelier the single-byte text of a
//      European language (caf\xE9cole);
//   3. else the bytes are matched as they are: the phrase as typed, byte by
//      byte (an ASCII phrase is found wherever grep -F finds it).
// A file is binary (MatchingLines.h) when it holds a NUL byte and no mark.
//
// TTextCheck follows one file's bytes in order, in pieces of any size (a
// character may straddle two pieces), and tells which readings the bytes seen
// so far still allow; Finish ends the text. Cost: a pass of SIMD over ASCII
// and a table-free loop over the rest, no allocation. Not thread-safe (one
// per file).

#include <cstddef>
#include <cstdint>

namespace zelk {

enum class TTextReading { Utf8, Legacy, Bytes };

// How UTF-8 is checked: in blocks with the processor's vector instructions
// where it has them (Fastest), or a character at a time (Scalar, what a
// processor without them runs; tests compare the two).
enum class TUtf8Check { Fastest, Scalar };

class TTextCheck {
public:
  // Which readings to follow (a reading not followed answers false); NUL
  // bytes are looked for when Nul is set or the legacy reading is followed.
  TTextCheck(bool Utf8, bool Legacy, bool Nul = false, TUtf8Check How = TUtf8Check::Fastest);

  void Feed(const uint8_t* Bytes, size_t Count);
  // The end of the text: a character still open makes its reading invalid.
  void Finish();

  // Still possible after the bytes fed (after Finish: the answer).
  bool Utf8() const { return FUtf8; }
  bool Legacy() const { return FLegacy && (!FFinished || (FCommon + FFourByte > 0 && FCommon >= FAsciiTrail)); }
  bool HasNul() const { return FNul; }
  // After Finish: the reading the rules above choose among those followed.
  TTextReading Chosen() const {
    return Utf8() ? TTextReading::Utf8 : Legacy() ? TTextReading::Legacy : TTextReading::Bytes;
  }

private:
  struct TCarry {
    uint8_t Bytes[4];
    size_t Length = 0;
  };
  void FeedUtf8(const uint8_t* P, size_t N);
  void FeedLegacy(const uint8_t* P, size_t N);
  // Scans whole characters from P and answers how many bytes they take; stops
  // before a character cut by the end of P; clears the reading on an error.
  size_t ScanUtf8(const uint8_t* P, size_t N);
  size_t ScanLegacy(const uint8_t* P, size_t N);
  // Feeds one reading through Scan: first completes the character Carry
  // holds from the last piece, then keeps in it the bytes of a character the
  // piece cuts; stops as soon as Valid (the reading's flag) goes false.
  using TScanner = size_t (TTextCheck::*)(const uint8_t*, size_t);
  void FeedCarried(TCarry& Carry, const bool& Valid, const uint8_t* P, size_t N, TScanner Scan);

  // UTF-8 in whole blocks of 32 bytes with AVX2 where the processor has it:
  // the last block, its incomplete tail, and the bytes of a block not yet whole.
  struct TUtf8Blocks {
    uint8_t Prev[32] = {};
    uint8_t Incomplete[32] = {};
    uint8_t Staged[32] = {};
    size_t StagedLength = 0;
  };
  void FeedUtf8Blocks(const uint8_t* P, size_t N);
  void FinishUtf8Blocks();

  bool FUtf8;
  bool FLegacy;
  bool FFindNul;
  bool FUtf8Blocks;  // the vector check
  TUtf8Blocks FBlocks;
  bool FNul = false;
  bool FFinished = false;
  uint64_t FCommon = 0;      // legacy two-byte characters with both bytes A1-FE
  uint64_t FAsciiTrail = 0;  // legacy two-byte characters with a second byte 40-7E
  uint64_t FFourByte = 0;    // legacy four-byte characters
  TCarry FUtf8Carry, FLegacyCarry;
};

}  // namespace zelk
