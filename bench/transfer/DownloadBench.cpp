// Downloads one URL through ContentServer::DownloadFile into a fresh cache, as the app's playlist download
// does, and prints the time, the throughput and the process's peak resident memory on one line:
//
//     transfer_download_bench <base URL> <uri> <size> <data dir> [--cut-at BYTES]
//
// With --cut-at the first attempt is aborted once that many bytes are in, and a second, resumable attempt
// finishes the file; the line then also gives the bytes present before the second attempt.

#include "content/cache/Cache.h"
#include "content/model/ContentFile.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/transfer/HttpRequestThreads.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <thread>

using namespace podium;

namespace {

bool Download(const ContentFile& file, int64_t cutAt)
{
    std::promise<bool> done;
    auto future = done.get_future();
    std::atomic<bool> settled { false };
    std::atomic<bool> cut { false };
    auto request = ContentServer::DownloadFile(file, /*sequential=*/true, /*canResume=*/true);
    ContentServerRequestExt::OnComplete(
        request, [&](bool success, const std::string& status, const std::string& data) {
            if (!success)
                std::cerr << "download failed: " << status << " " << data << "\n";
            if (!settled.exchange(true))
                done.set_value(success);
        });
    ContentServerRequestExt::OnAbort(request, [&] {
        if (!settled.exchange(true))
            done.set_value(false);
    });
    if (cutAt > 0) {
        // A download may abort itself from its own progress handler: it does not wait for its own thread.
        ContentServerRequestExt::OnProgress(request, [&, cutAt](int64_t, int64_t cur, float) {
            if (cur >= cutAt && !cut.exchange(true))
                ContentServer::AbortAll();
        });
    }
    return future.get();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::cerr << "usage: transfer_download_bench <base URL> <uri> <size> <data dir> [--cut-at BYTES]\n";
        return 2;
    }
    const std::string baseUrl = argv[1];
    const std::string uri = argv[2];
    const int64_t size = std::stoll(argv[3]);
    const std::filesystem::path dataDir = argv[4];
    const int64_t cutAt = argc > 6 && std::string(argv[5]) == "--cut-at" ? std::stoll(argv[6]) : 0;

    // The cache's directories stay from run to run, as on a device; the file and what an earlier run left
    // of it go, so every run downloads it whole.
    for (const char* suffix : { "", ".tmp", ".tmp.validator" })
        std::filesystem::remove(dataDir / "data" / Cache::CONTENT_DIR / (uri + suffix));
    Log::setLevel(Log::Level::Warning); // the per-file lines would only blur the timing output
    // The server's address lives in memory only: a download reads no stored preference, and a store on
    // disk would add a synced save of its own to the whole process's time that curl does not make.
    engine::Prefs::SetString(Settings::ServerUrlKey, baseUrl);
    Cache::SetDataPath(dataDir / "data");
    Cache::Init();
    const ContentFile file { uri, size };

    int64_t presentBefore = 0;
    if (cutAt > 0) {
        Download(file, cutAt);
        // The aborted transfer's thread may still be closing the partial file.
        while (HttpRequestThreads::RunningCount() > 0)
            std::this_thread::yield();
        std::error_code error;
        presentBefore
            = static_cast<int64_t>(std::filesystem::file_size(Cache::ContentFilePath(uri) + ".tmp", error));
    }
    const auto start = std::chrono::steady_clock::now();
    const bool success = Download(file, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::error_code error;
    const auto onDisk = std::filesystem::file_size(Cache::ContentFilePath(uri), error);
    std::printf("ok=%d seconds=%.3f mib_per_s=%.1f peak_rss_kib=%ld size=%lld present_before=%lld\n",
        success && static_cast<int64_t>(onDisk) == size, seconds,
        static_cast<double>(size - presentBefore) / 1048576.0 / seconds, usage.ru_maxrss,
        static_cast<long long>(onDisk), static_cast<long long>(presentBefore));
    return success ? 0 : 1;
}
