#include "ConsoleText.h"

#include <unistd.h>

#include <cerrno>

namespace zelk {

std::vector<std::string> CommandLineArguments(int Argc, char** Argv) {
  return std::vector<std::string>(Argv + (Argc > 0 ? 1 : 0), Argv + Argc);
}

bool WriteText(std::FILE* Out, std::string_view Text) {
  return std::fwrite(Text.data(), 1, Text.size(), Out) == Text.size();
}

bool WriteTextToFd(int Fd, std::string_view Text) {
  size_t Done = 0;
  while (Done < Text.size()) {
    const ssize_t Written = ::write(Fd, Text.data() + Done, Text.size() - Done);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return false;
    Done += static_cast<size_t>(Written);
  }
  return true;
}

bool IsInteractiveFd(int Fd) { return ::isatty(Fd) != 0; }

}  // namespace zelk
