#pragma once
// Reading the details of one entry for the results list (size, times,
// attribute bits). Blocking file-system call: run it off the UI thread except
// for a handful of entries.

#include <QByteArray>
#include <cstdint>

// Attribute bits, the same values the search engine reports.
enum TZelkFileAttribute : uint32_t {
    faReadonly = 0x1,
    faHidden = 0x2,
    faDirectory = 0x10,
    faArchive = 0x20,
    faDevice = 0x40,
    faNormal = 0x80,
    faReparsePoint = 0x400,
    faCompressed = 0x800,
    faEncrypted = 0x4000,
};

struct TZelkFileDetails {
    bool Exists = false;
    uint32_t Attributes = 0;
    int64_t Size = 0;
    // Seconds since 1970-01-01 UTC. Created is the birth time where the file
    // system keeps one, else the last write time.
    int64_t Modified = 0;
    int64_t Created = 0;
    int64_t Accessed = 0;
};

// Details of the entry at the given path (in the file system's encoding, as
// QFile::encodeName gives it). A symbolic link is described itself, not its
// target. Exists is false when the entry is gone or cannot be reached.
TZelkFileDetails ReadZelkFileDetails(const QByteArray& nativePath);
