/*
 * Replaces files so that readers see either the old content or the new, and checks whether paths
 * stay below a root. A write goes to a uniquely named, locked temporary beside the target, which
 * Commit renames over it; WriteAtomically wraps Open, Write and Commit and retries when the
 * temporary vanished. The lock is the agreement between writers and SweepStaleTemporaries, which
 * deletes leftovers that nobody holds. The name constants are shared by the code that creates
 * temporaries and the code that recognises them, so they must change together.
 */
#include "engine/core/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

// For the target "save.json" a temporary is named like "save.json.~0123456789abcdef.tmp", a tail
// of 2 + 16 + 4 = 22 characters.
constexpr std::string_view TemporaryMarker = ".~";
constexpr std::string_view TemporarySuffix = ".tmp";
// A 64-bit value at four bits per digit; the format in RandomHex pads to the same width.
constexpr size_t TemporaryHexDigits = 16;
constexpr int CreateAttempts = 8;
constexpr int WriteAttempts = 3;

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

std::string RandomHex()
{
    uint64_t value = 0;
    if (::getrandom(&value, sizeof(value), 0) != static_cast<ssize_t>(sizeof(value))) {
        // The kernel's pool is always there on Linux; this only guards a sandbox without the call.
        value = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull
            ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&value));
    }
    char text[TemporaryHexDigits + 1];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Persists the directory entry, which syncing the file alone does not promise. An empty path
// stands for the working directory, because the parent of a bare file name is empty.
bool SyncDirectory(const fs::path& directory)
{
    const int handle
        = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
}

// The named components of a path: the root, then every non-empty element.
std::vector<fs::path> Components(const fs::path& path)
{
    std::vector<fs::path> parts;
    for (const auto& part : path) {
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

// Compares whole components rather than characters, so "/data/app2" is not below "/data/app". The
// root itself does not count as below, and a remaining "." or ".." is refused.
bool LiesStrictlyBelow(const fs::path& candidate, const fs::path& root)
{
    const auto candidateParts = Components(candidate);
    const auto rootParts = Components(root);
    if (candidateParts.size() <= rootParts.size())
        return false;
    if (!std::equal(rootParts.begin(), rootParts.end(), candidateParts.begin()))
        return false;
    return std::none_of(candidateParts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()),
        candidateParts.end(), [](const fs::path& part) { return part == "." || part == ".."; });
}

// Works on the text of the path and resolves no links: "/data/a/../b" becomes "/data/b" whether or
// not "a" exists.
fs::path Normalised(const fs::path& path)
{
    std::error_code error;
    auto absolute = fs::absolute(path, error);
    if (error)
        absolute = path;
    auto normal = absolute.lexically_normal();
    // "a/" normalises with an empty last element; the path it names is "a".
    if (!normal.empty() && normal.filename().empty() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

} // namespace

AtomicFile::AtomicFile(fs::path target, mode_t mode)
    : _target(std::move(target))
    , _mode(mode)
{
}

AtomicFile::~AtomicFile()
{
    if (!_committed)
        Discard();
}

// Can be called repeatedly: descriptor and name are reset once released, so a second call finds
// nothing to do.
void AtomicFile::Discard()
{
    if (_descriptor >= 0) {
        ::close(_descriptor);
        _descriptor = -1;
    }
    if (!_temporary.empty()) {
        ::unlink(_temporary.c_str());
        _temporary.clear();
    }
}

bool AtomicFile::Open(std::string& error)
{
    Discard();
    _committed = false;
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        fs::path candidate = _target;
        // Appending to the target's own path keeps the temporary in the same directory, because
        // rename cannot move a file across file systems.
        candidate += std::string(TemporaryMarker) + RandomHex() + std::string(TemporarySuffix);
        // O_EXCL refuses a name that already exists, so another writer's temporary is not opened;
        // the loop then draws a new name.
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, _mode);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            error = ErrnoText(errno);
            return false;
        }
        // The lock tells a sweeping process that this writer is alive. A sweep may take the file between
        // its creation and the lock: then its link is gone and a new name is tried.
        struct stat status { };
        // Without LOCK_NB this waits while a sweep holds the lock. If that sweep unlinked the
        // file, the link count reads 0 afterwards.
        if (::flock(descriptor, LOCK_EX) != 0 || ::fstat(descriptor, &status) != 0 || status.st_nlink == 0) {
            ::close(descriptor);
            continue;
        }
        // A umask may have narrowed the mode; a wider one than asked is never left.
        if (::fchmod(descriptor, _mode) != 0) {
            error = ErrnoText(errno);
            ::close(descriptor);
            ::unlink(candidate.c_str());
            return false;
        }
        // The members are set only once every step has succeeded, so Discard has nothing to undo
        // for a failed candidate.
        _descriptor = descriptor;
        _temporary = std::move(candidate);
        return true;
    }
    error = "no temporary file could be created beside " + _target.filename().string();
    return false;
}

// Repeated calls append. On failure the partial temporary stays until Commit, Discard or the
// destructor deals with it, and the target is untouched.
bool AtomicFile::Write(std::string_view data, std::string& error)
{
    if (_descriptor < 0) {
        error = "the temporary file is not open";
        return false;
    }
    while (!data.empty()) {
        const ssize_t written = ::write(_descriptor, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = ErrnoText(errno);
            return false;
        }
        // A write may accept fewer bytes than offered: if 4 of 10 are taken, the next pass offers
        // the other 6.
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool AtomicFile::Commit(std::string& error, const std::function<void()>& beforeRename, Durability durability)
{
    if (_descriptor < 0) {
        error = "the temporary file is not open";
        return false;
    }
    // The content must reach the disk before the rename; otherwise a power loss could leave the
    // final name pointing at incomplete data.
    if (durability == Durability::Synced && ::fsync(_descriptor) != 0) {
        error = ErrnoText(errno);
        Discard();
        return false;
    }
    if (beforeRename)
        beforeRename();
    if (::rename(_temporary.c_str(), _target.c_str()) != 0) {
        // Discard closes and unlinks, which may overwrite errno, and WriteAtomically reads errno
        // after a failed Commit to decide on a retry.
        const int renameError = errno;
        error = ErrnoText(renameError);
        Discard();
        errno = renameError;
        return false;
    }
    _committed = true;
    // The lock goes with the descriptor, after the rename: the file has its final name by then.
    ::close(_descriptor);
    _descriptor = -1;
    _temporary.clear();
    // A failure here comes after the rename: the target already holds the new content and nothing
    // is rolled back, so false does not mean that the old file survived.
    if (durability == Durability::Synced && !SyncDirectory(_target.parent_path())) {
        error = "directory sync failed: " + ErrnoText(errno);
        return false;
    }
    return true;
}

namespace Files {

// Each attempt uses a fresh AtomicFile, whose destructor removes an uncommitted temporary. Because
// a retry repeats the whole sequence, beforeRename can run up to three times and must tolerate
// that. The reported error is that of the last attempt.
bool WriteAtomically(const fs::path& target, std::string_view content, std::string* error, mode_t mode,
    const std::function<void()>& beforeRename, AtomicFile::Durability durability)
{
    std::string reason;
    for (int attempt = 0; attempt < WriteAttempts; ++attempt) {
        AtomicFile file(target, mode);
        if (!file.Open(reason) || !file.Write(content, reason))
            break;
        if (file.Commit(reason, beforeRename, durability))
            return true;
        // ENOENT: another process swept the temporary file while this one wrote it; write it again.
        if (errno != ENOENT)
            break;
    }
    if (error)
        *error = reason;
    return false;
}

bool IsAtomicTemporary(std::string_view fileName)
{
    constexpr size_t tailSize = TemporaryMarker.size() + TemporaryHexDigits + TemporarySuffix.size();
    // The size must exceed the tail, so at least one character of target name is required; this
    // also keeps the subtraction below from wrapping.
    if (fileName.size() <= tailSize || !fileName.ends_with(TemporarySuffix))
        return false;
    const auto tail = fileName.substr(fileName.size() - tailSize);
    if (!tail.starts_with(TemporaryMarker))
        return false;
    const auto digits = tail.substr(TemporaryMarker.size(), TemporaryHexDigits);
    return std::all_of(digits.begin(), digits.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Looks at the direct entries of the directory, not at subdirectories, and returns the number
// deleted. A directory that cannot be opened yields 0.
int SweepStaleTemporaries(const fs::path& directory)
{
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator item(directory, error), end; !error && item != end; item.increment(error)) {
        const auto name = item->path().filename().string();
        if (!IsAtomicTemporary(name))
            continue;
        std::error_code statError;
        // symlink_status examines the entry itself, so a link with a matching name is skipped
        // rather than followed.
        if (!fs::is_regular_file(fs::symlink_status(item->path(), statError)))
            continue;
        // The entry may change after the check above: O_NOFOLLOW refuses a link put in its place,
        // and O_NONBLOCK keeps a FIFO from stalling the open.
        const int descriptor = ::open(item->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // A live writer holds the lock until its rename; only a file nobody holds is stale.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::unlink(item->path().c_str()) == 0)
            ++removed;
        ::close(descriptor);
    }
    return removed;
}

// Tests the text first, then the links on disk. Suppose "/data/a" links to "/data/c": for
// "/data/a/b" under "/data", FollowLinks::Yes accepts because the resolved path is still below the
// root, while the other mode refuses any link below the root. If "a" led to "/etc", both would
// refuse.
bool IsBelowRoot(const fs::path& root, const fs::path& path, FollowLinks follow)
{
    const fs::path normalRoot = Normalised(root);
    const fs::path normalPath = Normalised(path);
    if (!LiesStrictlyBelow(normalPath, normalRoot))
        return false;
    std::error_code error;
    if (follow == FollowLinks::Yes) {
        // A link whose target does not exist would be created through, wherever it points: refused.
        fs::path walked = normalRoot;
        const auto parts = Components(normalPath);
        // Starts at the first component below the root: "/data" counts as two, "/" and "data", so
        // index 2 comes first. Links within the root's own path are not judged here.
        for (size_t index = Components(normalRoot).size(); index < parts.size(); ++index) {
            walked /= parts[index];
            const auto status = fs::symlink_status(walked, error);
            // A missing component ends the walk without refusal, so a file that is yet to be
            // created can pass.
            if (error || !fs::exists(status))
                break;
            if (!fs::is_symlink(status))
                continue;
            const auto target = fs::canonical(walked, error);
            if (error || target.empty())
                return false;
        }
        // The root is resolved as well, since it may itself be reached through a link; comparing a
        // resolved path with an unresolved root would reject valid files.
        const fs::path realRoot = fs::weakly_canonical(normalRoot, error);
        if (error)
            return false;
        const fs::path realPath = fs::weakly_canonical(normalPath, error);
        if (error)
            return false;
        return LiesStrictlyBelow(Normalised(realPath), Normalised(realRoot));
    }
    fs::path walked = normalRoot;
    const auto rootParts = Components(normalRoot).size();
    const auto parts = Components(normalPath);
    for (size_t index = rootParts; index < parts.size(); ++index) {
        walked /= parts[index];
        const auto status = fs::symlink_status(walked, error);
        if (error || !fs::exists(status))
            return true; // nothing below a missing component can be a link
        if (fs::is_symlink(status))
            return false;
    }
    return true;
}

} // namespace Files

} // namespace engine
