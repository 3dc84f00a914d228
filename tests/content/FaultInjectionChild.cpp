// The child process of the fault-injection tests, which kill it with SIGKILL at a random moment. A fresh
// process (started with exec, not only forked from the test) so that it may start threads of its own
// under every sanitizer.
//
//   content_fault_child download <url> <save path>
//       downloads with resume; writes one byte to fd 3 once the first bytes are in; exits 0 on success
//   content_fault_child records <prefs dir> <secret> <tag>
//       queues usage events and saves the account in a loop, writing each finished round's number to fd 3

#include "content/accounts/SystemEventDB.h"
#include "content/model/User.h"
#include "content/transfer/FileDownloader.h"
#include "content/transfer/HttpRequest.h"
#include "content/transfer/HttpRequestThreads.h"
#include "engine/core/LogSink.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SecurePrefs.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

using namespace podium;

namespace {

constexpr int ReportDescriptor = 3;

int Download(const std::string& url, const std::string& savePath)
{
    auto downloader = std::make_shared<FileDownloader>();
    std::promise<bool> done;
    std::atomic<bool> told { false };
    downloader->onProgress = [&](int64_t, int64_t) {
        if (!told.exchange(true))
            (void)!::write(ReportDescriptor, "p", 1);
    };
    downloader->onComplete = [&](HttpRequestCompleteStatus status, const std::string&) {
        done.set_value(status == HttpRequestCompleteStatus::Success);
    };
    auto future = done.get_future();
    downloader->Download(url, savePath, /*canResume=*/true);
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        return 3;
    const int code = future.get() ? 0 : 1;
    // The download's thread is still finishing after its completion handler: let it end first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (HttpRequestThreads::RunningCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return code;
}

int Records(const std::string& prefsDir, const std::string& secret, const std::string& tag)
{
    if (!engine::Prefs::Open(prefsDir))
        return 2;
    engine::SecurePrefs::SetSecret(secret);
    SystemEventDB::Read();
    for (int32_t round = 0;; ++round) {
        auto event = std::make_shared<SystemEvent>(SystemEventType::ContentPlay, nullptr);
        event->uid = tag + "-" + std::to_string(round);
        SystemEventDB::Add(event);
        User account;
        account.id = round;
        account.token = std::string(static_cast<size_t>(1000 + round), 't');
        const int32_t line = account.StorageSave() ? round : -1;
        if (::write(ReportDescriptor, &line, sizeof(line)) != static_cast<ssize_t>(sizeof(line)))
            return 2;
    }
}

} // namespace

int main(int argc, char** argv)
{
    engine::LogSink::SetStderrEnabled(false);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "download" && argc == 4)
        return Download(argv[2], argv[3]);
    if (mode == "records" && argc == 5)
        return Records(argv[2], argv[3], argv[4]);
    return 64;
}
