#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace podium {

// Sends datagrams to one address and port, broadcast allowed. Sending never blocks: a datagram that
// cannot leave at once is dropped and the failure logged. Owned by its ServerIpBroadcaster entry; one
// thread at a time (the main thread in the app).
class UDPClient {
public:
    // Throws asio::system_error when the address is not a dotted IPv4 address or no socket can be made.
    UDPClient(const std::string& serverIp, int32_t serverPort);
    ~UDPClient();

    UDPClient(const UDPClient&) = delete;
    UDPClient& operator=(const UDPClient&) = delete;

    const std::string& serverIp() const { return _serverIp; }
    int32_t serverPort() const { return _serverPort; }

    // The text's bytes as one datagram (the announcement is plain ASCII).
    void Send(std::string_view text);
    void Send(std::span<const uint8_t> bytes);

private:
    std::string _serverIp;
    int32_t _serverPort;
    // No thread runs this context: the socket is only used for immediate, non-blocking sends.
    asio::io_context _context;
    asio::ip::udp::socket _socket;
    asio::ip::udp::endpoint _endPoint;
};

} // namespace podium
