#pragma once
// A stand-in for the extractor in tests: it reads a "document" that spells
// out what extracting it gives, so a test writes its documents as plain files.
//
//   FAIL <why>          Unreadable, Why <why>
//   NOTDOC              NotADocument
//   TOOLARGE <why>      TooLarge, Why <why>; the parts follow as below
//   anything else       the parts: the lines before the first "@@ " line are
//                       the document's own text; "@@ a.zip|b.docx" begins the
//                       part of member b.docx inside a.zip. A part's bytes are
//                       its lines, each with its line feed, as they are.
//
// Calls counts every Extract of all the sources sharing it.

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "documents/DocumentSource.h"

namespace zelk::test {

inline TExtractResult ParseDoubleDocument(const std::string& Text) {
  TExtractResult Result;
  std::string_view Rest = Text;
  const auto TakeLine = [&Rest] {
    const size_t End = Rest.find('\n');
    std::string_view Line = Rest.substr(0, End);
    Rest.remove_prefix(End == std::string_view::npos ? Rest.size() : End + 1);
    return Line;
  };
  if (Text.starts_with("FAIL ")) {
    Result.Status = TExtractStatus::Unreadable;
    Result.Why = std::string(TakeLine().substr(5));
    return Result;
  }
  if (Text.starts_with("NOTDOC")) {
    Result.Status = TExtractStatus::NotADocument;
    return Result;
  }
  if (Text.starts_with("TOOLARGE ")) {
    Result.Status = TExtractStatus::TooLarge;
    Result.Why = std::string(TakeLine().substr(9));
  }
  Result.Parts.emplace_back();
  while (!Rest.empty()) {
    const std::string_view Line = TakeLine();
    if (Line.starts_with("@@ ")) {
      TExtractedPart& Part = Result.Parts.emplace_back();
      std::string_view Members = Line.substr(3);
      for (size_t Bar; (Bar = Members.find('|')) != std::string_view::npos; Members.remove_prefix(Bar + 1))
        Part.Members.emplace_back(Members.substr(0, Bar));
      Part.Members.emplace_back(Members);
      continue;
    }
    Result.Parts.back().Bytes.append(Line).push_back('\n');
  }
  if (Result.Parts.front().Bytes.empty()) Result.Parts.erase(Result.Parts.begin());
  return Result;
}

class TDoubleDocumentSource final : public TDocumentSource {
public:
  explicit TDoubleDocumentSource(std::shared_ptr<std::atomic<int>> Calls = nullptr) : FCalls(std::move(Calls)) {}

  TExtractResult Extract(const std::string& Path, const TAbortTest& Abort) override {
    if (FCalls) FCalls->fetch_add(1);
    if (Abort()) return {TExtractStatus::Unreadable, "", {}};
    std::ifstream In(Path, std::ios::binary);
    if (!In) return {TExtractStatus::Unreadable, "cannot open", {}};
    return ParseDoubleDocument(std::string(std::istreambuf_iterator<char>(In), {}));
  }

private:
  std::shared_ptr<std::atomic<int>> FCalls;
};

inline TDocumentSourceFactory DoubleDocumentSources(std::shared_ptr<std::atomic<int>> Calls = nullptr) {
  return [Calls] { return std::make_unique<TDoubleDocumentSource>(Calls); };
}

}  // namespace zelk::test
