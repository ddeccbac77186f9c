/*
 * POSIX console text: the arguments and the output pass through as raw bytes.
 */
#include "ConsoleText.h"

#include <unistd.h>

#include "WriteAll_posix.h"

namespace zelk {

std::vector<std::string> CommandLineArguments(int Argc, char** Argv) {
  // Skips argv[0] when it is present; an Argc of 0 makes begin equal end, so the list is empty.
  return std::vector<std::string>(Argv + (Argc > 0 ? 1 : 0), Argv + Argc);
}

bool WriteText(std::FILE* Out, std::string_view Text) {
  return std::fwrite(Text.data(), 1, Text.size(), Out) == Text.size();
}

bool WriteTextToFd(int Fd, std::string_view Text) { return WriteAll(Fd, Text); }

bool IsInteractiveFd(int Fd) { return ::isatty(Fd) != 0; }

}  // namespace zelk
