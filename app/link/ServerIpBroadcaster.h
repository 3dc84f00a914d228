#pragma once

#include "link/UDPClient.h"
#include "link/UDPServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace podium {

// The presenter's announcement on the local network and the viewer's ear for it. Once a second the
// presenter sends, for each IPv4 address of the device, one datagram holding that address as ASCII
// to the address's x.y.z.255; a viewer hears it and connects to that address. The addresses are the
// app's setting Settings::linkAddresses() when it is present (127.0.0.1 announces to 127.0.0.255,
// which only this machine hears), otherwise those of every network interface that is up.
//
// Static; main thread only, except OnRecvIp, which runs on the receiver's thread and moves the
// datagram to the main thread.
class ServerIpBroadcaster {
public:
    struct Broadcaster {
        std::string ip;
        std::string mask;
        std::unique_ptr<UDPClient> udpClient;
    };
    // Lists the device's IPv4 addresses in order, as dotted text.
    using AddressProvider = std::function<std::vector<std::string>()>;

    // Receiver side: called on the main thread with each datagram's text, unaltered.
    static inline std::function<void(const std::string& text)> onIpReceived;

    static void Send(int32_t port);
    static void CreateBroadcasters(int32_t port);
    static std::string GetMask(const std::string& ip);

    static void StartReceiver(int32_t port);
    static void StopReceiver();
    static void OnRecvIp(std::vector<uint8_t> bytes);

    static const std::vector<Broadcaster>& broadcasters() { return _broadcasters; }
    static UDPServer* receiver() { return _receiver.get(); }

    // The addresses of the device's network interfaces that are up, loopback left out.
    static std::vector<std::string> InterfaceAddresses();
    // Tests give their own list (loopback only) so that nothing is sent on a real network.
    static void SetAddressProviderForTesting(AddressProvider provider);
    // Tests bind the receiver to loopback.
    static void SetReceiverBindAddressForTesting(std::string address);
    static void ResetForTesting();

private:
    static inline std::unique_ptr<UDPServer> _receiver;
    static inline std::vector<Broadcaster> _broadcasters;
    static inline AddressProvider _addressProvider;
    static inline std::string _receiverBindAddress { "0.0.0.0" };
};

} // namespace podium
