/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp, and hands out its
 * path ending in "/". Write puts files into it, and the destructor removes it with everything
 * inside. Copying is disabled, so only one object ever removes it.
 */
#pragma once
// A temporary folder for one test, removed with everything in it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TTempFolder {
public:
  TTempFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "zelk-core-XXXXXX").string();
    if (mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = Template + "/";
  }
  ~TTempFolder() {
    std::error_code Ec;
    std::filesystem::remove_all(FPath, Ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // Ends in "/".
  const std::string& Path() const { return FPath; }
  // Returns the full path of the file it wrote, overwriting any file of that name.
  std::string Write(const std::string& Name, const std::string& Bytes) const {
    const std::string Full = FPath + Name;
    std::ofstream(Full, std::ios::binary) << Bytes;
    return Full;
  }

private:
  std::string FPath;
};
