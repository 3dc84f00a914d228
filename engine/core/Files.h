#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace engine {

// A file replaced in one step. The new content goes to a temporary file of its own beside the target
// ("<name>.~<16 hex digits>.tmp", created exclusively and locked while it is written), is synced, renamed
// over the target, and the directory is synced, so a reader or a crash sees the old file or the new one
// and never a part of either. Two writers of one target never share a temporary file; the last rename
// wins. A temporary file that was not committed is removed when the object goes.
//
// Used from any thread; one object belongs to one thread.
class AtomicFile {
public:
    // Synced: the content is on disk before the rename and the rename before Commit returns, so it
    // survives a power loss. Unsynced: still whole or absent after a crash of the process, for hints whose
    // loss costs nothing but time.
    enum class Durability { Synced, Unsynced };

    explicit AtomicFile(std::filesystem::path target, mode_t mode = 0644);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file. False with the reason on failure.
    bool Open(std::string& error);
    // Where writers that open files by name (an archive library) put the content.
    const std::filesystem::path& temporaryPath() const { return _temporary; }
    int descriptor() const { return _descriptor; }
    bool Write(std::string_view data, std::string& error);
    // Syncs the temporary file, calls beforeRename (a test may end the process there), renames it over
    // the target and syncs the directory. After a failure the temporary file is gone.
    bool Commit(std::string& error, const std::function<void()>& beforeRename = {},
        Durability durability = Durability::Synced);

private:
    void Discard();

    std::filesystem::path _target;
    std::filesystem::path _temporary;
    mode_t _mode;
    int _descriptor { -1 };
    bool _committed { false };
};

namespace Files {

// Replaces `target` with `content` through an AtomicFile. A temporary file that another process swept
// before the rename is written again, a few times at most.
bool WriteAtomically(const std::filesystem::path& target, std::string_view content,
    std::string* error = nullptr, mode_t mode = 0644, const std::function<void()>& beforeRename = {},
    AtomicFile::Durability durability = AtomicFile::Durability::Synced);

// True for the name of an AtomicFile's temporary file.
bool IsAtomicTemporary(std::string_view fileName);

// Removes, directly in `directory`, the temporary files of AtomicFiles whose writer is gone (the lock
// of a live writer is held; a process that died released it). Returns how many went.
int SweepStaleTemporaries(const std::filesystem::path& directory);

// Whether a path may be followed through symbolic links when it is checked.
enum class FollowLinks { No, Yes };

// True when `path` lies strictly below `root` (never the root itself). Both are made absolute and
// normalised first. With FollowLinks::Yes, the existing part of each is resolved through its links, so
// a link inside the root that leads outside it is refused while one that stays inside is accepted. With
// FollowLinks::No, any symbolic link on the way from the root to the path (the path itself included)
// refuses it.
bool IsBelowRoot(const std::filesystem::path& root, const std::filesystem::path& path, FollowLinks follow);

} // namespace Files

} // namespace engine
