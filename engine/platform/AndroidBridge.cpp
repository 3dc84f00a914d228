/*
 * Stands in for the Android calls with plain in-process data, so nothing here reaches the
 * platform. Configure and the install and set methods fill one shared state, the query methods
 * read it, and started intents and window changes are recorded there for later inspection.
 * FailCalls arms an error for a kind of call; the calls that honour it check before they touch the
 * state, so a failing one changes nothing. ResetForTesting drops all of it.
 */
#include "engine/platform/AndroidBridge.h"

#include "engine/core/LogSink.h"
#include "engine/platform/App.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

struct InstalledPackage {
    PackageInfo info;
    std::optional<Intent> launchIntent;
};

struct BridgeState {
    bool filled { false };
    std::map<std::string, InstalledPackage, std::less<>> packages;
    std::optional<Intent> currentIntent;
    std::vector<Intent> started;
    int32_t windowFlags { 0 };
    int32_t cutoutMode { AndroidBridge::CutoutModeDefault };
    std::map<std::string, int32_t, std::less<>> settings;
    std::map<AndroidBridge::Call, std::string> failures;
};

BridgeState& State()
{
    static BridgeState state;
    // The own package is added lazily so that App's identifier is read when first needed.
    if (!state.filled) {
        state.filled = true;
        const auto own = App::identifier();
        // The own package has no launch intent, so GetLaunchIntent finds none for it until
        // InstallPackage replaces the entry.
        state.packages.insert_or_assign(
            own, InstalledPackage { { own, { AndroidBridge::OwnSignature } }, {} });
    }
    return state;
}

// Throws the message armed for this kind of call and otherwise does nothing. Call::Window covers
// the three flag changes and setCutoutMode, but the getters windowFlags and cutoutMode do not
// check it.
void ThrowIfFailing(AndroidBridge::Call call)
{
    const auto& failures = State().failures;
    if (const auto found = failures.find(call); found != failures.end())
        throw AndroidError(found->second);
}

} // namespace

Intent& Intent::PutExtra(std::string name, std::string value)
{
    _extras.insert_or_assign(std::move(name), std::move(value));
    return *this;
}

// Nullopt means the extra is absent; an extra holding an empty string still comes back as a value.
std::optional<std::string> Intent::GetStringExtra(std::string_view name) const
{
    const auto found = _extras.find(name);
    if (found == _extras.end())
        return std::nullopt;
    return found->second;
}

std::optional<PackageInfo> AndroidBridge::GetPackageInfo(std::string_view name, int32_t flags)
{
    ThrowIfFailing(Call::GetPackageInfo);
    const auto& packages = State().packages;
    const auto found = packages.find(name);
    if (found == packages.end())
        return std::nullopt;
    // Work on a copy, so that clearing the signatures for a caller who did not ask for them leaves
    // the stored package whole.
    auto info = found->second.info;
    if ((flags & GetSignatures) == 0)
        info.signatures.clear();
    return info;
}

// Nullopt has two meanings here: the package is not installed, or it is installed without a launch
// intent.
std::optional<Intent> AndroidBridge::GetLaunchIntent(std::string_view name)
{
    ThrowIfFailing(Call::GetLaunchIntent);
    const auto& packages = State().packages;
    const auto found = packages.find(name);
    if (found == packages.end())
        return std::nullopt;
    return found->second.launchIntent;
}

void AndroidBridge::StartActivity(const Intent& intent)
{
    ThrowIfFailing(Call::StartActivity);
    State().started.push_back(intent);
}

std::optional<Intent> AndroidBridge::currentIntent()
{
    ThrowIfFailing(Call::CurrentIntent);
    return State().currentIntent;
}

void AndroidBridge::AddWindowFlags(int32_t flags)
{
    ThrowIfFailing(Call::Window);
    State().windowFlags |= flags;
}

void AndroidBridge::ClearWindowFlags(int32_t flags)
{
    ThrowIfFailing(Call::Window);
    State().windowFlags &= ~flags;
}

void AndroidBridge::SetWindowFlags(int32_t flags, int32_t mask)
{
    ThrowIfFailing(Call::Window);
    auto& state = State();
    // Only bits in mask change, and flags outside it are ignored. With 9 stored, flags 6 and mask
    // 3, the kept part is 8 and the new part is 2, giving 10.
    state.windowFlags = (state.windowFlags & ~mask) | (flags & mask);
}

int32_t AndroidBridge::windowFlags()
{
    return State().windowFlags;
}

void AndroidBridge::setCutoutMode(int32_t mode)
{
    ThrowIfFailing(Call::Window);
    State().cutoutMode = mode;
}

int32_t AndroidBridge::cutoutMode()
{
    return State().cutoutMode;
}

std::optional<int32_t> AndroidBridge::GetInt(std::string_view name)
{
    ThrowIfFailing(Call::Settings);
    const auto& settings = State().settings;
    const auto found = settings.find(name);
    if (found == settings.end())
        return std::nullopt;
    return found->second;
}

void AndroidBridge::InstallPackage(PackageInfo info, std::optional<Intent> launchIntent)
{
    // Copied before info is moved from: the order in which the arguments below are evaluated is
    // not fixed, so info.name could already be empty when used as the key.
    auto name = info.name;
    State().packages.insert_or_assign(
        std::move(name), InstalledPackage { std::move(info), std::move(launchIntent) });
}

void AndroidBridge::SetCurrentIntent(std::optional<Intent> intent)
{
    State().currentIntent = std::move(intent);
}

void AndroidBridge::SetSetting(std::string name, int32_t value)
{
    State().settings.insert_or_assign(std::move(name), value);
}

// Refers to the live list, in start order with repeats kept, so later StartActivity calls show up
// in it.
const std::vector<Intent>& AndroidBridge::startedActivities()
{
    return State().started;
}

// The failure stays armed for each later call of this kind until an empty message removes it.
void AndroidBridge::FailCalls(Call call, std::string message)
{
    auto& failures = State().failures;
    if (message.empty())
        failures.erase(call);
    else
        failures.insert_or_assign(call, std::move(message));
}

bool AndroidBridge::Configure(std::string_view json)
{
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the check below.
    const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) {
        LogSink::Error("[AndroidBridge] The configuration is not a JSON object");
        return false;
    }
    // A missing package name or a member of the wrong type throws a json exception, which ends as
    // a logged error and false.
    try {
        // Read everything first, so a bad member leaves the stand-in as it was.
        std::vector<InstalledPackage> packages;
        for (const auto& entry : document.value("packages", nlohmann::json::array())) {
            InstalledPackage package;
            package.info.name = entry.at("name").get<std::string>();
            package.info.signatures = entry.value("signatures", std::vector<std::string> {});
            if (entry.value("launchable", false)) {
                Intent launch;
                // A launchable package gets an intent that carries just its own name.
                launch.package = package.info.name;
                package.launchIntent = launch;
            }
            packages.push_back(std::move(package));
        }
        const auto settings = document.value("settings", std::map<std::string, int32_t> {});
        std::optional<Intent> intent;
        if (const auto found = document.find("intent"); found != document.end()) {
            intent.emplace();
            intent->flags = found->value("flags", 0);
            for (const auto& [name, value] : found->value("extras", std::map<std::string, std::string> {}))
                intent->PutExtra(name, value);
        }
        // These add to the existing state instead of replacing it: packages and settings not
        // mentioned stay, and without an "intent" member the current intent does too. If a package
        // name appears twice, the later entry wins.
        for (auto& package : packages)
            InstallPackage(std::move(package.info), std::move(package.launchIntent));
        for (const auto& [name, value] : settings)
            SetSetting(name, value);
        if (intent)
            SetCurrentIntent(std::move(intent));
    } catch (const nlohmann::json::exception& error) {
        LogSink::Error(std::string("[AndroidBridge] Bad configuration [") + error.what() + "]");
        return false;
    }
    return true;
}

void AndroidBridge::ResetForTesting()
{
    // This also clears filled, so the next access reads App's identifier again and puts the own
    // package back.
    State() = BridgeState {};
}

} // namespace engine
