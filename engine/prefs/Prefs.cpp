#include "engine/prefs/Prefs.h"

#include "engine/core/LogSink.h"
#include "engine/core/Thread.h"
#include "engine/prefs/Digest.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr std::string_view TempSuffix = ".tmp";
constexpr mode_t EntryMode = 0600;

struct PrefsState {
    std::optional<std::filesystem::path> directory;
    std::map<std::string, std::string, std::less<>> values;
    // Keys whose file differs from memory: set or deleted since the last save.
    std::set<std::string, std::less<>> pending;
    Prefs::SaveHook saveHook;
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

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Replaces `target` with `content`: a temporary file beside it, synced, then renamed over it and the
// directory synced, so readers see the old file or the new one and never a part of either.
bool WriteEntryAtomically(const std::filesystem::path& target, std::string_view content, std::string& error)
{
    auto& state = State();
    const std::filesystem::path temp = target.string() + std::string(TempSuffix);
    FileHandle handle(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, EntryMode));
    if (handle.get() < 0) {
        error = ErrnoText(errno);
        return false;
    }
    // An older temporary file may carry a looser mode than the one open() would create.
    if (::fchmod(handle.get(), EntryMode) != 0 || !WriteAll(handle.get(), content)
        || ::fsync(handle.get()) != 0) {
        error = ErrnoText(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::close(handle.Release()) != 0) {
        error = ErrnoText(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (state.saveHook)
        state.saveHook(Prefs::SaveStage::TempWritten, target);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = ErrnoText(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (!SyncDirectory(target.parent_path())) {
        error = "directory sync failed: " + ErrnoText(errno);
        return false;
    }
    if (state.saveHook)
        state.saveHook(Prefs::SaveStage::Renamed, target);
    return true;
}

std::optional<std::pair<std::string, std::string>> ReadEntry(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    const auto document = nlohmann::json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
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
    const auto target = *state.directory / Digest::Sha256Hex(key);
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
    for (std::filesystem::directory_iterator item(directory, error), end; !error && item != end;
         item.increment(error)) {
        const auto name = item->path().filename().string();
        if (name.ends_with(TempSuffix)) {
            // Left by a save that never reached its rename: the entry's own file is still whole.
            std::error_code removeError;
            std::filesystem::remove(item->path(), removeError);
            continue;
        }
        if (!IsEntryName(name))
            continue;
        auto entry = ReadEntry(item->path());
        if (!entry) {
            LogSink::Warning("[Prefs] Skipped unreadable entry " + name);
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
