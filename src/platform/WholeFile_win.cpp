/*
 * Writes a file on Windows by creating a uniquely named temporary file with CREATE_NEW, writing
 * and flushing it, then moving it over the target with MoveFileExW. Reads a file by appending 64
 * KiB reads until one returns nothing. Every path goes through ToWinPath, so long absolute paths
 * get the "\\?\" prefix. Failure reports the step and the numeric system error code, not its text.
 */
#include "WholeFile.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>

#include "PathNames.h"
#include "WinText.h"

namespace zelk {
namespace {

TWholeFileStatus Failure(const char* Step, DWORD Error) {
  return {TWholeFileError::Failed, std::string(Step) + ": system error " + std::to_string(Error)};
}

void MakeFolders(const std::string& Folder) {
  // Both slash kinds split the path. A prefix ending in ":", such as "C:", names a drive and is
  // skipped. CreateDirectoryW failures, such as a folder that already exists, are ignored.
  for (size_t At = Folder.find_first_of("\\/", 1);; At = Folder.find_first_of("\\/", At + 1)) {
    const std::string Part = Folder.substr(0, At);
    if (!Part.empty() && Part.back() != ':') CreateDirectoryW(ToWinPath(Part).c_str(), nullptr);
    if (At == std::string::npos) break;
  }
}

}  // namespace

std::string UserCacheFolder() {
  if (const wchar_t* Local = _wgetenv(L"LOCALAPPDATA"); Local != nullptr && *Local != L'\0') {
    std::string Folder = FromWinWide(Local);
    while (Folder.size() > 3 && (Folder.back() == '\\' || Folder.back() == '/')) Folder.pop_back();
    return Folder;
  }
  std::string Home = HomeFolder();
  while (!Home.empty() && (Home.back() == '\\' || Home.back() == '/')) Home.pop_back();
  return Home + "\\AppData\\Local";
}

TWholeFileStatus WriteWholeFileReplacing(const std::string& Path, std::string_view Bytes) {
  const size_t Slash = Path.find_last_of("\\/");
  if (Slash != std::string::npos) MakeFolders(Path.substr(0, Slash));
  static std::atomic<unsigned> Serial{0};
  // The process id, a serial shared by the process's threads, and the tick count together keep two
  // concurrent writers from picking one name.
  const std::string Temporary = Path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(Serial.fetch_add(1)) + "-" + std::to_string(GetTickCount64());
  const std::wstring WideTemporary = ToWinPath(Temporary);
  HANDLE File =
      CreateFileW(WideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return Failure("create", GetLastError());
  const auto Fail = [&](const char* Step) {
    const DWORD Error = GetLastError();
    CloseHandle(File);
    DeleteFileW(WideTemporary.c_str());
    return Failure(Step, Error);
  };
  while (!Bytes.empty()) {
    // WriteFile takes a DWORD count, so data is written in chunks of at most 1 GiB: 3 GiB takes
    // three writes. A write of zero bytes counts as failure so the loop cannot spin.
    const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Bytes.size(), 1u << 30));
    DWORD Written = 0;
    if (!WriteFile(File, Bytes.data(), Chunk, &Written, nullptr) || Written == 0) return Fail("write");
    Bytes.remove_prefix(Written);
  }
  if (!FlushFileBuffers(File)) return Fail("flush");
  // The handle is closed before the move, because the open handle, shared with no one, would block
  // it.
  CloseHandle(File);
  if (!MoveFileExW(WideTemporary.c_str(), ToWinPath(Path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD Error = GetLastError();
    DeleteFileW(WideTemporary.c_str());
    return Failure("rename", Error);
  }
  return {};
}

TWholeFileStatus ReadWholeFile(const std::string& Path, std::string& Bytes) {
  Bytes.clear();
  // FILE_SHARE_DELETE lets a writer rename a new file over this one while it is being read.
  HANDLE File = CreateFileW(ToWinPath(Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) {
    const DWORD Error = GetLastError();
    if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND)
      return {TWholeFileError::NotFound, "no such file"};
    return Failure("open", Error);
  }
  // The stack buffer holds one read of up to 64 KiB, and a read of 0 bytes marks the end.
  char Buffer[1 << 16];
  for (;;) {
    DWORD Got = 0;
    if (!ReadFile(File, Buffer, sizeof Buffer, &Got, nullptr)) {
      const DWORD Error = GetLastError();
      CloseHandle(File);
      Bytes.clear();
      return Failure("read", Error);
    }
    if (Got == 0) break;
    Bytes.append(Buffer, Got);
  }
  CloseHandle(File);
  return {};
}

}  // namespace zelk
