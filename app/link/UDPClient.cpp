/*
 * Opens one IPv4 socket per target at construction and sends each payload to that fixed endpoint.
 * Both send forms end in the same call, and a send error is logged, not thrown.
 */
#include "link/UDPClient.h"

#include "engine/core/LogSink.h"

namespace podium {

UDPClient::UDPClient(const std::string& serverIp, int32_t serverPort)
    : _serverIp(serverIp)
    , _serverPort(serverPort)
    , _socket(_context)
    , _endPoint(asio::ip::make_address_v4(serverIp), static_cast<asio::ip::port_type>(serverPort))
{
    _socket.open(asio::ip::udp::v4());
    // Without this option the system refuses to send to a broadcast address.
    _socket.set_option(asio::socket_base::broadcast(true));
    _socket.non_blocking(true);
}

UDPClient::~UDPClient()
{
    std::error_code ignored;
    _socket.close(ignored);
}

void UDPClient::Send(std::string_view text)
{
    Send(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void UDPClient::Send(std::span<const uint8_t> bytes)
{
    std::error_code error;
    _socket.send_to(asio::buffer(bytes.data(), bytes.size()), _endPoint, 0, error);
    if (error)
        engine::LogSink::Error(error.message());
}

} // namespace podium
