#include "foundation/AndroidAppLauncher.h"

#include "engine/core/LogSink.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/App.h"

#include <exception>

namespace podium {

using engine::AndroidBridge;
using engine::LogSink;

bool AndroidAppLauncher::Launch(const std::string& bundleId)
{
    if (engine::App::isEditor())
        return false;
    try {
        if (AndroidBridge::GetPackageInfo(bundleId, 0))
            LogSink::Info("Package found: " + bundleId);
        else
            LogSink::Error("Package NOT found: " + bundleId);
        auto intent = AndroidBridge::GetLaunchIntent(bundleId);
        if (!intent)
            return false;
        intent->AddFlags(AndroidBridge::FlagActivityNewTask);
        intent->AddFlags(AndroidBridge::FlagActivityResetTaskIfNeeded);
        intent->PutExtra(CallerPackageExtra, engine::App::identifier());
        AndroidBridge::StartActivity(*intent);
        return true;
    } catch (const std::exception& error) {
        LogSink::Error(std::string("[AndroidAppLauncher] Launch error [") + error.what() + "]");
        return false;
    }
}

std::optional<std::string> AndroidAppLauncher::GetCallerPackage()
{
    if (engine::App::isEditor())
        return std::nullopt;
    try {
        const auto intent = AndroidBridge::currentIntent();
        if (!intent)
            return std::nullopt;
        return intent->GetStringExtra(CallerPackageExtra);
    } catch (const std::exception& error) {
        LogSink::Error(std::string("[AndroidAppLauncher] GetCallerPackage error [") + error.what() + "]");
        return std::nullopt;
    }
}

bool AndroidAppLauncher::VerifyCallerIsTrusted(const std::optional<std::string>& callerPackage)
{
    if (!callerPackage || callerPackage->empty())
        return false;
    // The name comes from the caller's own intent extra, which any app can fill with any name, so
    // comparing that package's certificate with ours proves nothing about who actually called. Trust
    // needs the platform's own record of the calling package, and the bridge offers none here.
    // FIXME: once the bridge reports the verified calling package, accept it when it equals
    // callerPackage and its first signing certificate equals this app's first one.
    LogSink::Warning("[AndroidAppLauncher] VerifyCallerIsTrusted refused [" + *callerPackage
        + "]: the platform does not confirm which package called");
    return false;
}

} // namespace podium
