// zelkextract: the document extractor the search starts, one per searching
// thread. It confines itself (Sandbox.h), then answers requests for the text
// of documents on its standard input and output (ExtractProtocol.h) until its
// input ends. Not meant to be run by hand.

#include <cstdio>
#include <cstring>

#include "Extract.h"
#include "ExtractServer.h"

int main(int Argc, char** Argv) {
  if (Argc > 1) {
    if (std::strcmp(Argv[1], "--version") == 0) {
      std::printf("zelkextract %s (protocol %u)\n", ZELK_VERSION, zelk::ExtractProtocolVersion);
      return 0;
    }
    std::fprintf(stderr, "zelkextract: takes no arguments; the search starts it and talks to it over pipes\n");
    return 2;
  }
  return zelk::RunExtractorProgram(
      [](const std::string& Path, const zelk::TExtractLimits& Limits) { return zelk::ExtractFile(Path, Limits); });
}
