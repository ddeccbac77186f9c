#include "ConsoleText.h"

namespace zelk {

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool WriteText(std::FILE* Out, std::string_view Text)
{
  return std::fwrite(Text.data(), 1, Text.size(), Out) == Text.size();
}

}  // namespace zelk
