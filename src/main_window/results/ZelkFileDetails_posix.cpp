#include "ZelkFileDetails.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/FileAttributes_posix.h"

namespace {

// The folder that holds path and the entry's own name: "/a/b" is "/a" and
// "b", "/b" is "/" and "b", a bare "b" lies in ".".
void SplitPath(const char* path, std::string& folder, std::string_view& name)
{
    const std::string_view whole(path);
    const size_t slash = whole.rfind('/');
    if (slash == std::string_view::npos) {
        folder = ".";
        name = whole;
        return;
    }
    folder.assign(whole.substr(0, slash == 0 ? 1 : slash));
    name = whole.substr(slash + 1);
}

// Follows a link to what it points to; the size is the target's.
void DescribeLinkTarget(const char* path, TZelkFileDetails& details)
{
    struct stat target {};
    if (stat(path, &target) != 0) {
        details.Link = lkMissing;
        details.Size = 0;
    } else if (S_ISDIR(target.st_mode)) {
        details.Link = lkFolder;
        details.Size = 0;
    } else {
        details.Link = lkFile;
        details.Size = target.st_size;
    }
}

} // namespace

TZelkFileDetails ReadZelkFileDetails(const QByteArray& nativePath)
{
    TZelkFileDetails details;
    const char* path = nativePath.constData();
    struct statx sx {};
    if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return details;
    details.Exists = true;
    // The bits the search gives the same entry: its name, its statx and the
    // file system of the folder that holds it.
    std::string folder;
    std::string_view name;
    SplitPath(path, folder, name);
    details.Attributes = zelk::AttributesOfStatx(name, sx, zelk::FolderAttributesOfPath(folder));
    details.Size = static_cast<int64_t>(sx.stx_size);
    details.Modified = sx.stx_mtime.tv_sec;
    details.Accessed = sx.stx_atime.tv_sec;
    details.Created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    if (S_ISLNK(sx.stx_mode))
        DescribeLinkTarget(path, details);
    return details;
}

bool ZelkPathReachable(const QByteArray& nativePath)
{
    struct stat st {};
    return stat(nativePath.constData(), &st) == 0;
}

QByteArray ReadZelkLinkTarget(const QByteArray& nativePath)
{
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = readlink(nativePath.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return {};
        if (length < target.size()) {
            target.truncate(length);
            return target;
        }
        if (target.size() >= 65536)
            return {};
        target.resize(target.size() * 4);
    }
}
