// podium-content-server: the content server for the demo and the integration tests.
//
//   podium-content-server --folder DIR [--generate] [--port N] [--host ADDR] [--master-key-file PATH]
//                         [--call-phone TEXT] [--confirm-after SECONDS] [--call-timeout SECONDS]
//                         [--extra-playlists N] [--file-rate BYTES_PER_SECOND] [--generate-only] [--quiet]
//
// --generate writes the sample catalogue into DIR first (enciphered with the master key from
// --master-key-file; a new key is made in DIR/master.key when that file does not exist). Port 0 (the
// default) takes any free port. --extra-playlists adds N small playlists to the generated catalogue (a
// list long enough to scroll); --file-rate paces file downloads. The first line printed is
// "listening: <base URL>".

#include "CatalogueServer.h"
#include "ContentCipher.h"
#include "SampleCatalogue.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace podium::contentserver;
namespace fs = std::filesystem;

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int)
{
    stopRequested = 1;
}

int Usage(const std::string& problem)
{
    std::cerr << "podium-content-server: " << problem << "\n"
              << "usage: podium-content-server --folder DIR [--generate | --generate-only] [--port N] "
                 "[--host ADDR]\n"
                 "       [--master-key-file PATH] [--call-phone TEXT] [--confirm-after SECONDS] "
                 "[--call-timeout SECONDS]\n"
                 "       [--extra-playlists N] [--file-rate BYTES_PER_SECOND] [--quiet]\n";
    return 2;
}

MasterKey LoadOrMakeKey(const fs::path& path)
{
    if (fs::exists(path)) {
        std::ifstream file(path);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto key = ParseHexKey(text);
        if (!key)
            throw std::runtime_error("the master key file " + path.string() + " does not hold 64 hex digits");
        return *key;
    }
    const auto bytes = RandomBytes(32);
    fs::create_directories(path.parent_path());
    {
        // The key file is readable by its owner only.
        const mode_t previous = ::umask(077);
        std::ofstream file(path);
        file << Hex(bytes) << "\n";
        ::umask(previous);
    }
    MasterKey key {};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

} // namespace

int main(int argc, char** argv)
{
    ServerOptions options;
    bool generate = false;
    bool generateOnly = false;
    bool quiet = false;
    int extraPlaylists = 0;
    std::optional<fs::path> keyFile;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        auto value = [&]() -> std::string {
            if (index + 1 >= argc)
                throw std::invalid_argument(argument + " needs a value");
            return argv[++index];
        };
        try {
            if (argument == "--folder")
                options.folder = value();
            else if (argument == "--port")
                options.port = static_cast<uint16_t>(std::stoi(value()));
            else if (argument == "--host")
                options.host = value();
            else if (argument == "--master-key-file")
                keyFile = value();
            else if (argument == "--call-phone")
                options.callPhone = value();
            else if (argument == "--confirm-after")
                options.confirmAfter
                    = std::chrono::milliseconds(static_cast<int64_t>(std::stod(value()) * 1000));
            else if (argument == "--call-timeout")
                options.callTimeout
                    = std::chrono::milliseconds(static_cast<int64_t>(std::stod(value()) * 1000));
            else if (argument == "--extra-playlists")
                extraPlaylists = std::stoi(value());
            else if (argument == "--file-rate")
                options.fileBytesPerSecond = std::stoll(value());
            else if (argument == "--generate")
                generate = true;
            else if (argument == "--generate-only")
                generate = generateOnly = true;
            else if (argument == "--quiet")
                quiet = true;
            else
                return Usage("unknown argument " + argument);
        } catch (const std::exception& error) {
            return Usage(error.what());
        }
    }
    if (options.folder.empty())
        return Usage("--folder is required");

    try {
        if (generate) {
            const fs::path keyPath = keyFile.value_or(options.folder / "master.key");
            GenerateSampleCatalogue(options.folder, LoadOrMakeKey(keyPath), extraPlaylists);
            std::cout << "generated: sample catalogue in " << options.folder.string() << ", master key file "
                      << fs::absolute(keyPath).string() << std::endl;
            if (generateOnly)
                return 0;
        }
        if (!quiet)
            options.onRequestLine = [](const std::string& line) { std::cout << line << std::endl; };
        CatalogueServer server(options);
        server.Start();
        std::cout << "listening: " << server.BaseUrl() << std::endl;
        std::cout << "serving: " << fs::absolute(options.folder).string() << ": " << server.Describe()
                  << std::endl;
        std::cout << "commands: " << server.BaseUrl() << "/v1/<command>.php; files: " << server.BaseUrl()
                  << "/content/<uri> (byte ranges)" << std::endl;
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        while (!stopRequested)
            ::pause();
        server.Stop();
    } catch (const std::exception& error) {
        std::cerr << "podium-content-server: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
