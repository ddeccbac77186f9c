#pragma once
// The captions of the two file-manager verbs and the Windows shell verb keys
// that carry them under HKEY_CLASSES_ROOT, each key holding only its default
// string value. Shared by every backend (no Qt).
//
//   Directory\shell\ZelkSearch            "Zarvo文件搜索(&T)"
//   Directory\shell\ZelkSearch\command    "<program>" "%1"
//   Drive\shell\ZelkSearch                "Zarvo文件搜索(&T)"
//   Drive\shell\ZelkSearch\command        "<program>" "%1"
//   *\shell\OpenFilePath                  "打开所在文件夹(&O)"
//   *\shell\OpenFilePath\Command          explorer.exe /e, /select, "%1"

inline constexpr char16_t kFolderVerbCaption[] = u"Zarvo文件搜索(&T)";
inline constexpr char16_t kLocateVerbCaption[] = u"打开所在文件夹(&O)";

inline constexpr char kDirectoryVerbKey[] = "Directory\\shell\\ZelkSearch";
inline constexpr char kDriveVerbKey[] = "Drive\\shell\\ZelkSearch";
inline constexpr char kFolderVerbCommandSubkey[] = "\\command";
inline constexpr char kLocateVerbKey[] = "*\\shell\\OpenFilePath";
inline constexpr char kLocateVerbCommandSubkey[] = "\\Command";  // capital C, as the verb was always written
inline constexpr char kLocateVerbCommand[] = "explorer.exe /e, /select, \"%1\"";
// The folder verb's command line is the program's path in double quotes, a
// blank, then this.
inline constexpr char kFolderVerbArgument[] = " \"%1\"";
