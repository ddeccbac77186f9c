#pragma once
// Fixtures for the find-file tests: a temporary folder tree, and a recorder
// that turns the component's events into a list of lines.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileAttributes.h"
#include "search/ZelkFindFile.h"

namespace zelk::test {

// A fresh folder under Base (the system's temporary folder unless given),
// removed at the end.
class TTempTree {
public:
  explicit TTempTree(const std::filesystem::path& Base = std::filesystem::temp_directory_path()) {
    std::string Template = (Base / "zelk-findfile-XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FRoot = Template;
  }
  ~TTempTree() {
    std::error_code Ignored;
    std::filesystem::remove_all(FRoot, Ignored);
  }
  TTempTree(const TTempTree&) = delete;
  TTempTree& operator=(const TTempTree&) = delete;

  // The root, ending in "/".
  std::string Root() const { return FRoot.string() + "/"; }
  std::string Path(const std::string& Relative) const { return Root() + Relative; }

  void Dir(const std::string& Relative) const { std::filesystem::create_directories(FRoot / Relative); }
  void File(const std::string& Relative, const std::string& Content = "x") const {
    const auto Full = FRoot / Relative;
    std::filesystem::create_directories(Full.parent_path());
    std::ofstream(Full, std::ios::binary) << Content;
  }

private:
  std::filesystem::path FRoot;
};

// Whether the calling thread holds Lock: another thread cannot take it, and
// the calling thread can take it again.
inline bool HeldByCallingThread(std::recursive_timed_mutex& Lock) {
  bool OthersShutOut = true;
  std::thread([&] {
    if (Lock.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(50))) {
      Lock.unlock();
      OthersShutOut = false;
    }
  }).join();
  if (!OthersShutOut || !Lock.try_lock()) return false;
  Lock.unlock();
  return true;
}

// Records events as lines ("begin", "folder <path> <level>", "match <path>",
// "unreadable <path>", "cannot read <path>: <why>", "progress <total> <done>",
// "abort", "finish"),
// thread-safely.
class TEventLog {
public:
  void Add(std::string Line) {
    std::lock_guard Guard(FMutex);
    FLines.push_back(std::move(Line));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard Guard(FMutex);
    return FLines;
  }
  // Lines that begin with Prefix, with the prefix removed.
  std::vector<std::string> Only(const std::string& Prefix) const {
    std::vector<std::string> Result;
    for (const auto& Line : Lines())
      if (Line.rfind(Prefix, 0) == 0) Result.push_back(Line.substr(Prefix.size()));
    return Result;
  }
  void Clear() {
    std::lock_guard Guard(FMutex);
    FLines.clear();
  }

  // Hooks every event of FindFile to this log; paths are shown relative to Root.
  void Attach(TZelkFindFile& FindFile, const std::string& Root) {
    const auto Rel = [Root](const std::string& Path) {
      return Path.rfind(Root, 0) == 0 ? Path.substr(Root.size()) : Path;
    };
    FindFile.OnSearchBegin = [this](TZelkFindFile*) { Add("begin"); };
    FindFile.OnSearchFinish = [this](TZelkFindFile*) { Add("finish"); };
    FindFile.OnSearchAbort = [this](TZelkFindFile*) { Add("abort"); };
    FindFile.OnFolderChange = [this, Rel](TZelkFindFile*, const std::string& Folder, int32_t Level, TFolderIgnore&) {
      Add("folder " + Rel(Folder) + " " + std::to_string(Level));
    };
    FindFile.OnFileMatch = [this, Rel](TZelkFindFile*, const TFileDetails& Info) {
      Add("match " + Rel(Info.Location + Info.Name));
    };
    FindFile.OnFolderError = [this, Rel](TZelkFindFile*, const std::string& Folder, int) {
      Add("unreadable " + Rel(Folder));
    };
    FindFile.OnFileError = [this, Rel](TZelkFindFile*, const std::string& Folder, const std::string& Name,
                                       const std::string& Why) {
      Add("cannot read " + Rel(Folder + Name) + ": " + Why);
    };
    FindFile.OnSearchProgress = [this](TZelkFindFile*, int32_t Total, int32_t Done) {
      Add("progress " + std::to_string(Total) + " " + std::to_string(Done));
    };
  }

private:
  mutable std::mutex FMutex;
  std::vector<std::string> FLines;
};

}  // namespace zelk::test
