#pragma once
// What the extractor's tests share: the stand-in program's options, and
// checks for children and descriptors left behind.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "documents/ExtractorClient.h"
#include "extract/SanitizerBuild.h"

namespace zelk::test {

using namespace std::chrono_literals;

inline TExtractorOptions FakeOptions() {
  TExtractorOptions Options;
  Options.Program = ZELK_FAKE_EXTRACTOR;
  Options.CpuLimit = 5000ms;
  Options.WallLimit = 60000ms;
  Options.PollInterval = 20ms;
  return Options;
}

inline int OpenDescriptorCount() {
  int Count = 0;
  // The directory iterator holds a descriptor of its own while counting, so only the difference
  // between two counts means anything.
  for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)Entry;
    ++Count;
  }
  return Count;
}

// True when this process has no child, running or a zombie.
inline bool NoChildLeft() {
  int Status = 0;
  // With WNOHANG on any child, waitpid fails with ECHILD only when there is none; a running child
  // gives 0, and a zombie is reaped by this very call.
  return ::waitpid(-1, &Status, WNOHANG) < 0 && errno == ECHILD;
}

inline void ExpectEcho(TDocumentSource& Client, const std::string& Text) {
  const TExtractResult Result = Client.Extract("echo:" + Text, {});
  ASSERT_EQ(Result.Status, TExtractStatus::Ok) << Result.Why;
  ASSERT_EQ(Result.Parts.size(), 2u);
  EXPECT_EQ(Result.Parts[0].Bytes, Text);
  EXPECT_EQ(Result.Parts[1].Members, (std::vector<std::string>{"inner.zip", "文档.txt"}));
  EXPECT_EQ(Result.Parts[1].Bytes, "member of " + Text);
}

inline std::map<std::string, std::string> ParseProbe(const std::string& Report) {
  std::map<std::string, std::string> Values;
  std::istringstream Lines(Report);
  std::string Line;
  while (std::getline(Lines, Line)) {
    const size_t Equals = Line.find('=');
    // Lines without '=' are skipped; the first '=' splits key from value, and a repeated key keeps
    // its last value.
    if (Equals != std::string::npos) Values[Line.substr(0, Equals)] = Line.substr(Equals + 1);
  }
  return Values;
}

class TExtractorFolder {
public:
  TExtractorFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "zelk-extractor-XXXXXX").string();
    FPath = ::mkdtemp(Template.data());
  }
  ~TExtractorFolder() { std::filesystem::remove_all(FPath); }
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

}  // namespace zelk::test
