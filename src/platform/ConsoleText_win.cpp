/*
 * Windows console text: the arguments come from the wide command line, converted to UTF-8, and
 * each write first asks whether its descriptor is a console. A console gets the text converted to
 * wide characters and written with WriteConsoleW. Any other target gets the bytes unchanged, after
 * the first such write has switched stdout and stderr to binary mode.
 */
#include "ConsoleText.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include <fcntl.h>
#include <io.h>

#include "WinText.h"

namespace zelk {
namespace {

// The console behind Fd, or nothing when Fd is redirected.
HANDLE ConsoleOfFd(int Fd) {
  const HANDLE Handle = reinterpret_cast<HANDLE>(_get_osfhandle(Fd));
  DWORD Mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a file or a pipe gives nullptr.
  return Handle != INVALID_HANDLE_VALUE && GetConsoleMode(Handle, &Mode) ? Handle : nullptr;
}

HANDLE ConsoleOf(std::FILE* Out) { return ConsoleOfFd(_fileno(Out)); }

bool WriteToConsole(HANDLE Console, std::string_view Text) {
  const std::wstring Wide = ToWinWide(Text);
  size_t Done = 0;
  while (Done < Wide.size()) {
    DWORD Written = 0;
    // Each call writes at most 16384 wide characters, and the loop goes on from what WriteConsoleW
    // reports; zero written counts as a failure, so the loop cannot spin.
    const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Wide.size() - Done, 16384));
    if (!WriteConsoleW(Console, Wide.data() + Done, Chunk, &Written, nullptr) || Written == 0) return false;
    Done += Written;
  }
  return true;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int /*argc*/, char** /*argv*/) {
  // The narrow argv is in the ANSI code page, which cannot hold every name.
  int Count = 0;
  wchar_t** Wide = CommandLineToArgvW(GetCommandLineW(), &Count);
  std::vector<std::string> Args;
  // Index 0 is the program's name; if CommandLineToArgvW fails, Args stays empty.
  for (int I = 1; Wide != nullptr && I < Count; ++I) Args.push_back(FromWinWide(Wide[I]));
  LocalFree(Wide);
  return Args;
}

bool WriteText(std::FILE* Out, std::string_view Text) {
  // Flushing first keeps text buffered by earlier fwrite calls ahead of the direct console write.
  if (const HANDLE Console = ConsoleOf(Out)) return std::fflush(Out) == 0 && WriteToConsole(Console, Text);
  // Byte for byte: the C runtime's text mode would turn "\n" into "\r\n".
  static const bool Binary = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
  }();
  (void)Binary;
  return std::fwrite(Text.data(), 1, Text.size(), Out) == Text.size();
}

bool WriteTextToFd(int Fd, std::string_view Text) {
  if (const HANDLE Console = ConsoleOfFd(Fd)) return WriteToConsole(Console, Text);
  const HANDLE Handle = reinterpret_cast<HANDLE>(_get_osfhandle(Fd));
  if (Handle == INVALID_HANDLE_VALUE) return false;
  size_t Done = 0;
  while (Done < Text.size()) {
    DWORD Written = 0;
    const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Text.size() - Done, 1 << 20));
    if (!WriteFile(Handle, Text.data() + Done, Chunk, &Written, nullptr) || Written == 0) return false;
    Done += Written;
  }
  return true;
}

bool IsInteractiveFd(int Fd) {
  const HANDLE Handle = reinterpret_cast<HANDLE>(_get_osfhandle(Fd));
  return Handle != INVALID_HANDLE_VALUE && GetFileType(Handle) == FILE_TYPE_CHAR;
}

}  // namespace zelk
