// Writes or removes the Explorer verbs, for the test that reads them back with
// the system's own "reg query":
//   shell_verbs_tool add <program path>   the folder and the locate verb
//   shell_verbs_tool remove               both verbs
// Exit code 0 when every step succeeded.
#include <cstring>
#include <string>

#include "settings/ZelkWinShellVerbs_win.h"
#include "platform/CodePage.h"

int wmain(int argc, wchar_t** argv) {
  const auto Arg = [&](int I) {
    return zelk::WideToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(argv[I])));
  };
  TZelkWinShellVerbs Verbs;
  if (argc == 3 && Arg(1) == "add") return Verbs.AddFolderVerb(Arg(2)) && Verbs.AddLocateVerb() ? 0 : 1;
  if (argc == 2 && Arg(1) == "remove") return Verbs.RemoveFolderVerb() && Verbs.RemoveLocateVerb() ? 0 : 1;
  return 2;
}
