#include "engine/prefs/Prefs.h"

#include "engine/core/Files.h"
#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/prefs/Digest.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr std::string_view TempSuffix = ".tmp";
constexpr const char* CorruptSuffix = ".corrupt";
constexpr mode_t EntryMode = 0600;

struct PrefsState {
    std::optional<std::filesystem::path> directory;
    std::map<std::string, std::string, std::less<>> values;
    // Keys whose file differs from memory: set or deleted since the last save.
    std::set<std::string, std::less<>> pending;
    Prefs::SaveHook saveHook;
    // Entry files found unreadable that could not be moved aside: no save may replace them.
    std::set<std::string, std::less<>> unreadable;
};

PrefsState& State()
{
    static PrefsState state;
    return state;
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

bool IsEntryName(const std::string& name)
{
    if (name.size() != 64)
        return false;
    for (char c : name) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A file descriptor that closes itself.
class FileHandle {
public:
    explicit FileHandle(int fd)
        : _fd(fd)
    {
    }
    ~FileHandle()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return _fd; }
    int Release() { return std::exchange(_fd, -1); }

private:
    int _fd;
};

bool SyncDirectory(const std::filesystem::path& directory)
{
    FileHandle handle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() < 0)
        return false;
    return ::fsync(handle.get()) == 0;
}

// Replaces `target` with `content` through a temporary file of this save's own, so that two processes
// saving the same entry each rename a whole value and never write into one shared file.
bool WriteEntryAtomically(const std::filesystem::path& target, std::string_view content, std::string& error)
{
    auto& state = State();
    const auto beforeRename = [&state, &target] {
        if (state.saveHook)
            state.saveHook(Prefs::SaveStage::TempWritten, target);
    };
    if (!Files::WriteAtomically(target, content, &error, EntryMode, beforeRename))
        return false;
    if (state.saveHook)
        state.saveHook(Prefs::SaveStage::Renamed, target);
    return true;
}

// A temporary file of an older save that named it "<entry>.tmp". Those saves took no lock, so one is
// stale unless another process holds it this instant.
bool IsLegacyTemporary(const std::string& name)
{
    return name.size() == 64 + TempSuffix.size() && name.ends_with(TempSuffix)
        && IsEntryName(name.substr(0, 64));
}

void SweepLegacyTemporary(const std::filesystem::path& file)
{
    FileHandle handle(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (handle.get() >= 0 && ::flock(handle.get(), LOCK_EX | LOCK_NB) == 0)
        ::unlink(file.c_str());
}

// Moves an entry file that cannot be read out of the store's way, to "<name>.corrupt" (or
// "<name>.<n>.corrupt" when that is taken), so that no later save of its key replaces it.
std::optional<std::string> MoveAside(const std::filesystem::path& file)
{
    const auto directory = file.parent_path();
    const auto name = file.filename().string();
    for (int copy = 1; copy < 1000; ++copy) {
        const std::string aside
            = copy == 1 ? name + CorruptSuffix : name + "." + std::to_string(copy) + CorruptSuffix;
        const auto target = directory / aside;
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            SyncDirectory(directory);
            return aside;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file)
{
    // Non-blocking and without following links: a FIFO or a device under an entry's name must not stall
    // the store, and it is checked to be a plain file before a byte is read.
    FileHandle handle(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status { };
    if (handle.get() < 0 || ::fstat(handle.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(handle.get(), buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return content;
        content.append(buffer, static_cast<size_t>(count));
    }
}

std::optional<std::pair<std::string, std::string>> ReadEntry(const std::filesystem::path& file)
{
    const auto text = ReadRegularFile(file);
    if (!text)
        return std::nullopt;
    const auto document = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object())
        return std::nullopt;
    const auto key = document.find("key");
    const auto value = document.find("value");
    if (key == document.end() || value == document.end() || !key->is_string() || !value->is_string())
        return std::nullopt;
    auto entry = std::make_pair(key->get<std::string>(), value->get<std::string>());
    // A file under another key's name was copied or renamed by hand; trusting it would let one key
    // shadow another.
    if (Digest::Sha256Hex(entry.first) != file.filename().string())
        return std::nullopt;
    return entry;
}

// Writes or removes the file of one pending key. False with an Error on failure.
bool SaveEntry(const std::string& key)
{
    auto& state = State();
    const auto fileName = Digest::Sha256Hex(key);
    const auto target = *state.directory / fileName;
    if (state.unreadable.contains(fileName)) {
        if (!MoveAside(target) && errno != ENOENT) {
            LogSink::Error("[Prefs] " + fileName
                + " holds an unreadable entry that could not be moved aside; "
                + "it is kept and not replaced");
            return false;
        }
        state.unreadable.erase(fileName);
    }
    const auto value = state.values.find(key);
    if (value == state.values.end()) {
        if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
            LogSink::Error(
                "[Prefs] Could not delete " + target.filename().string() + " [" + ErrnoText(errno) + "]");
            return false;
        }
        SyncDirectory(target.parent_path());
        return true;
    }
    nlohmann::ordered_json document;
    document["key"] = key;
    document["value"] = value->second;
    std::string content;
    try {
        content = document.dump();
    } catch (const nlohmann::json::type_error&) {
        // JSON holds only UTF-8: the bad bytes are stored as U+FFFD rather than losing the entry.
        LogSink::Warning(
            "[Prefs] " + target.filename().string() + " holds invalid UTF-8; stored with replacements");
        content = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::string error;
    if (!WriteEntryAtomically(target, content, error)) {
        LogSink::Error("[Prefs] Could not save " + target.filename().string() + " [" + error + "]");
        return false;
    }
    return true;
}

void ForgetStore()
{
    auto& state = State();
    state.directory.reset();
    state.values.clear();
    state.pending.clear();
    state.unreadable.clear();
}

} // namespace

bool Prefs::Open(const std::filesystem::path& directory)
{
    if (!CheckMainThread("Prefs::Open"))
        return false;
    auto& state = State();
    ForgetStore();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory)) {
        LogSink::Error("[Prefs] Cannot use " + directory.string() + " [" + error.message() + "]");
        return false;
    }
    ::chmod(directory.c_str(), 0700);
    // Advanced with an error code: a read failure part way through must be reported, not thrown.
    // Only temporary files nobody writes any more go: another instance on this directory may be saving.
    Files::SweepStaleTemporaries(directory);
    for (std::filesystem::directory_iterator item(directory, error), end; !error && item != end;
         item.increment(error)) {
        const auto name = item->path().filename().string();
        if (IsLegacyTemporary(name)) {
            SweepLegacyTemporary(item->path());
            continue;
        }
        if (!IsEntryName(name))
            continue;
        std::error_code statError;
        if (!std::filesystem::is_regular_file(item->symlink_status(statError))) {
            LogSink::Warning("[Prefs] Skipped " + name + ": not a regular file");
            continue;
        }
        auto entry = ReadEntry(item->path());
        if (!entry) {
            // Kept, not skipped: a later save of the same key would otherwise replace the only copy.
            const auto aside = MoveAside(item->path());
            if (!aside)
                state.unreadable.insert(name);
            LogSink::Warning("[Prefs] Unreadable entry " + name
                + (aside ? " moved aside to " + *aside : " skipped; it could not be moved aside"));
            continue;
        }
        state.values.insert_or_assign(std::move(entry->first), std::move(entry->second));
    }
    if (error) {
        LogSink::Error("[Prefs] Cannot read " + directory.string() + " [" + error.message() + "]");
        state.values.clear();
        return false;
    }
    state.directory = directory;
    return true;
}

bool Prefs::isOpen()
{
    return State().directory.has_value();
}

std::filesystem::path Prefs::directory()
{
    return State().directory.value_or(std::filesystem::path());
}

bool Prefs::HasKey(std::string_view key)
{
    if (!CheckMainThread("Prefs::HasKey"))
        return false;
    return State().values.contains(key);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue)
{
    if (!CheckMainThread("Prefs::GetString"))
        return std::string(defaultValue);
    const auto& values = State().values;
    const auto found = values.find(key);
    return found == values.end() ? std::string(defaultValue) : found->second;
}

std::optional<std::string> Prefs::TryGetString(std::string_view key)
{
    if (!CheckMainThread("Prefs::TryGetString"))
        return std::nullopt;
    const auto& values = State().values;
    const auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

void Prefs::SetString(std::string_view key, std::string_view value)
{
    if (!CheckMainThread("Prefs::SetString"))
        return;
    auto& state = State();
    const auto found = state.values.find(key);
    if (found != state.values.end() && found->second == value)
        return;
    state.values.insert_or_assign(std::string(key), std::string(value));
    state.pending.emplace(key);
}

void Prefs::DeleteKey(std::string_view key)
{
    if (!CheckMainThread("Prefs::DeleteKey"))
        return;
    auto& state = State();
    const auto found = state.values.find(key);
    if (found == state.values.end())
        return;
    state.values.erase(found);
    state.pending.emplace(key);
}

bool Prefs::Save()
{
    if (!CheckMainThread("Prefs::Save"))
        return false;
    auto& state = State();
    if (state.pending.empty())
        return true;
    if (!state.directory) {
        LogSink::Error("[Prefs] Save failed: the store has no directory");
        return false;
    }
    bool allSaved = true;
    for (auto key = state.pending.begin(); key != state.pending.end();) {
        if (SaveEntry(*key)) {
            key = state.pending.erase(key);
            continue;
        }
        allSaved = false;
        ++key;
    }
    return allSaved;
}

bool Prefs::SaveKey(std::string_view key)
{
    if (!CheckMainThread("Prefs::SaveKey"))
        return false;
    auto& state = State();
    const auto found = state.pending.find(key);
    if (found == state.pending.end())
        return true;
    if (!state.directory) {
        LogSink::Error("[Prefs] Save failed: the store has no directory");
        return false;
    }
    if (!SaveEntry(*found))
        return false;
    state.pending.erase(found);
    return true;
}

void Prefs::Close()
{
    Save();
    ForgetStore();
}

void Prefs::ResetForTesting()
{
    ForgetStore();
    State().saveHook = nullptr;
}

std::filesystem::path Prefs::PathOf(std::string_view key)
{
    return directory() / Digest::Sha256Hex(key);
}

void Prefs::SetSaveHookForTesting(SaveHook hook)
{
    State().saveHook = std::move(hook);
}

} // namespace engine
