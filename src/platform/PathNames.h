#pragma once
// Folder paths as the platform writes them. Paths are narrow strings: the
// locale's bytes on POSIX, UTF-8 on Windows.

#include <string>
#include <string_view>

namespace zelk {

// The character between the parts of a path; every folder path ends in one.
#if defined(_WIN32)
inline constexpr char PathDelimiter = '\\';
#else
inline constexpr char PathDelimiter = '/';
#endif

// The user's home folder, for a leading "~": $HOME, else the password entry
// (POSIX); %USERPROFILE%, else the profile folder of the user (Windows).
std::string HomeFolder();

// Path made absolute against the current folder and lexically normalised
// ("." and ".." parts resolved, doubled delimiters dropped; on Windows "/"
// becomes "\"), ending in exactly one PathDelimiter.
std::string AbsoluteFolderPath(std::string_view Path);

// Whether Path names an existing folder (a symbolic link to one counts).
bool IsExistingFolder(const std::string& Path);
// Whether anything (a folder, a file, a link) is at Path; a final delimiter
// is ignored, so that "file.txt/" names the file.
bool PathExists(const std::string& Path);

// Whether this process may create files in the folder Path, as the system
// answers it (access(2) with W_OK | X_OK), not guessed from permission bits.
// POSIX only for now: the Windows side is still to come.
bool IsWritableFolder(const std::string& Path);

}  // namespace zelk
