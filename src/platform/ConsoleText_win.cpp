#include "ConsoleText.h"

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include "WinText.h"

namespace zelk {
namespace {

// The console behind Out, or nothing when Out is redirected.
HANDLE ConsoleOf(std::FILE* Out)
{
  const HANDLE Handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(Out)));
  DWORD Mode = 0;
  return Handle != INVALID_HANDLE_VALUE && GetConsoleMode(Handle, &Mode) ? Handle : nullptr;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int /*argc*/, char** /*argv*/)
{
  // The narrow argv is in the ANSI code page, which cannot hold every name.
  int Count = 0;
  wchar_t** Wide = CommandLineToArgvW(GetCommandLineW(), &Count);
  std::vector<std::string> Args;
  for (int I = 1; Wide != nullptr && I < Count; ++I) Args.push_back(FromWinWide(Wide[I]));
  LocalFree(Wide);
  return Args;
}

bool WriteText(std::FILE* Out, std::string_view Text)
{
  if (const HANDLE Console = ConsoleOf(Out)) {
    if (std::fflush(Out) != 0) return false;
    const std::wstring Wide = ToWinWide(Text);
    size_t Done = 0;
    while (Done < Wide.size()) {
      DWORD Written = 0;
      const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Wide.size() - Done, 16384));
      if (!WriteConsoleW(Console, Wide.data() + Done, Chunk, &Written, nullptr) || Written == 0) return false;
      Done += Written;
    }
    return true;
  }
  // Byte for byte: the C runtime's text mode would turn "\n" into "\r\n".
  static const bool Binary = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
  }();
  (void)Binary;
  return std::fwrite(Text.data(), 1, Text.size(), Out) == Text.size();
}

}  // namespace zelk
