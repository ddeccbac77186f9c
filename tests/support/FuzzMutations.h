#pragma once
// Deterministic mutations of valid samples for the generated-input tests of
// the parsers of outside input (the ad document, the ini file, the saved
// search, the command line).
//
// TMutator draws from a seeded std::mt19937 and uses only its raw output (no
// std:: distributions, whose results differ between standard libraries), so a
// seed gives the same inputs on every platform and every run; a failure names
// the seed and the input number, which is all it takes to replay it.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::fuzz {

class TMutator {
public:
  // Tokens are pieces of the format (delimiters, keywords, escapes) that the
  // mutations insert or splice in, so that inputs reach past the first check.
  TMutator(std::uint32_t Seed, std::vector<std::string> Tokens) : FEngine(Seed), FTokens(std::move(Tokens)) {}

  // A number in 0..Bound-1 (0 when Bound is 0).
  std::size_t Below(std::size_t Bound) { return Bound == 0 ? 0 : static_cast<std::size_t>(FEngine() % Bound); }
  bool OneIn(std::size_t N) { return Below(N) == 0; }

  // Sample changed by one to four mutations: bytes flipped, set to a boundary
  // value, inserted, deleted, a stretch repeated or moved, a token inserted
  // or put in place of a stretch, the text cut short.
  std::string Mutate(std::string_view Sample) {
    std::string Text(Sample);
    const std::size_t Count = 1 + Below(4);
    for (std::size_t I = 0; I < Count; ++I) MutateOnce(Text);
    return Text;
  }

  const std::string& AnyToken() { return FTokens[Below(FTokens.size())]; }

private:
  void MutateOnce(std::string& Text) {
    static constexpr unsigned char Boundaries[] = {0x00, 0x01, 0x0A, 0x0D, 0x20, 0x7F, 0x80, 0xBF, 0xC0, 0xFE, 0xFF};
    const std::size_t Pos = Below(Text.size() + 1);
    switch (Below(9)) {
      case 0:
        if (Pos < Text.size()) Text[Pos] = static_cast<char>(Text[Pos] ^ (1u << Below(8)));
        break;
      case 1:
        if (Pos < Text.size()) Text[Pos] = static_cast<char>(Boundaries[Below(sizeof Boundaries)]);
        break;
      case 2: Text.insert(Pos, 1, static_cast<char>(FEngine() & 0xFF)); break;
      case 3: Text.erase(Pos, 1 + Below(16)); break;
      case 4: {  // a stretch repeated, sometimes many times
        const std::string Piece = Text.substr(Pos, 1 + Below(32));
        const std::size_t Times = OneIn(8) ? 1 + Below(200) : 1;
        for (std::size_t T = 0; T < Times; ++T) Text.insert(Pos, Piece);
        break;
      }
      case 5: {  // a stretch moved elsewhere
        const std::string Piece = Text.substr(Pos, 1 + Below(32));
        Text.erase(Pos, Piece.size());
        Text.insert(Below(Text.size() + 1), Piece);
        break;
      }
      case 6:
        if (!FTokens.empty()) Text.insert(Pos, AnyToken());
        break;
      case 7:
        if (!FTokens.empty()) Text.replace(Pos, Below(8), AnyToken());
        break;
      case 8: Text.resize(Pos); break;
    }
  }

  std::mt19937 FEngine;
  std::vector<std::string> FTokens;
};

}  // namespace zelk::fuzz
