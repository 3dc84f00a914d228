#pragma once

// The demo and test content server: the app's commands as multipart POSTs to "/v1/<command>.php" with
// {"status","data"} replies and real token checks, and the file store "/content/<uri>" with byte ranges,
// all from one folder written by GenerateSampleCatalogue.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace podium::contentserver {

struct ServerOptions {
    std::filesystem::path folder;
    std::string host = "127.0.0.1";
    uint16_t port = 0; // 0: any free port
    // The number the app asks the user to call to confirm a login.
    std::string callPhone = "+7 800 000-00-00";
    // How long after "login-call-add" the simulated call counts as made; negative: never.
    std::chrono::milliseconds confirmAfter { 0 };
    // How long a call confirmation stays open before it times out.
    std::chrono::milliseconds callTimeout { std::chrono::minutes(5) };
    // The pace of file downloads in bytes per second, so a client's progress can be watched; 0: as fast
    // as the connection goes.
    int64_t fileBytesPerSecond { 0 };
    // Receives one line per request (never a token, code or login data).
    std::function<void(const std::string&)> onRequestLine;
};

class CatalogueServer {
public:
    explicit CatalogueServer(ServerOptions options);
    ~CatalogueServer();
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    // Binds and serves on a thread of its own; returns the bound port. Throws when it cannot bind or the
    // folder holds no catalogue.
    uint16_t Start();
    void Stop();
    std::string BaseUrl() const;

    // A one-line account of what is served, for the console.
    std::string Describe() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace podium::contentserver
