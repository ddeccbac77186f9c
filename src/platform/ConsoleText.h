#pragma once
// The command line and the text output of a console program.
//
// POSIX: arguments and output are the bytes as they come (the locale's).
// Windows: the arguments are taken from the wide command line and given in
// UTF-8, the program's narrow text; output that goes to a console is written
// through the console's wide-character interface, so every name shows
// whatever the console's code page; output that is redirected (a file, a
// pipe) is UTF-8, written byte for byte (no "\r" added).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// The C runtime's descriptor of the standard output (1 on POSIX and Windows).
inline constexpr int StandardOutputFd = 1;

// The arguments after the program's name.
std::vector<std::string> CommandLineArguments(int Argc, char** Argv);

// Writes Text (UTF-8 on Windows) to Out, stdout or stderr; false when the
// write failed (the reader went away, the disk is full).
bool WriteText(std::FILE* Out, std::string_view Text);
// The same on the C runtime's descriptor Fd, unbuffered (Windows).
bool WriteTextToFd(int Fd, std::string_view Text);
// Whether Fd is a console (Windows) or a terminal: output that a person reads
// as it comes.
bool IsInteractiveFd(int Fd);

}  // namespace zelk
