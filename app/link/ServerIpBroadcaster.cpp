/*
 * Turns each local IPv4 address into a UDP sender aimed at the matching x.y.z.255, and passes
 * datagrams heard on the receiving side to one callback. The sender list is built on the first
 * send and reused until it is reset or rebuilt. Received bytes arrive on the receiver's thread and
 * are moved into a main-thread task, where the callback is looked up and run. Both directions work
 * on static state, so a process has one sender list and one receiver.
 */
#include "link/ServerIpBroadcaster.h"

#include "engine/core/LogSink.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/ThreadDispatcher.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace podium {

// The list is kept between calls, so the port counts only while it is empty; if no sender could be
// made, the next call tries again.
void ServerIpBroadcaster::Send(int32_t port)
{
    if (_broadcasters.empty())
        CreateBroadcasters(port);
    for (const auto& broadcaster : _broadcasters)
        broadcaster.udpClient->Send(broadcaster.ip);
}

void ServerIpBroadcaster::CreateBroadcasters(int32_t port)
{
    std::vector<std::string> addresses;
    // The first source that applies wins, without merging: the provider, then the setting, then
    // the interfaces. A setting that is present but empty therefore announces nothing.
    if (_addressProvider)
        addresses = _addressProvider();
    else if (auto configured = Settings::linkAddresses())
        addresses = std::move(*configured);
    else
        addresses = InterfaceAddresses();
    _broadcasters.clear();
    for (const auto& ip : addresses) {
        std::error_code error;
        asio::ip::make_address_v4(ip, error);
        if (error)
            continue; // Only IPv4 addresses are announced.
        const auto mask = GetMask(ip);
        if (mask.empty())
            continue;
        // The UDPClient constructor throws when it cannot open its socket; catching here keeps the
        // other addresses in use.
        try {
            _broadcasters.push_back({ ip, mask, std::make_unique<UDPClient>(mask, port) });
        } catch (const std::exception& failure) {
            engine::LogSink::Error(std::string("[ServerIpBroadcaster] Cannot announce on [") + mask + "] ["
                + failure.what() + "]");
            continue;
        }
        if (Log::canInfo)
            Log::Info("[ServerIpBroadcaster] Add broadcaster network mask [" + mask + "]");
    }
}

std::string ServerIpBroadcaster::GetMask(const std::string& ip)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto dot = ip.find('.', start);
        parts.push_back(ip.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (ip.empty() || parts.size() <= 3)
        return "";
    return parts[0] + "." + parts[1] + "." + parts[2] + ".255";
}

void ServerIpBroadcaster::StartReceiver(int32_t port)
{
    if (Log::canInfo)
        Log::Info("[ServerIpBroadcaster] Starting receiver");
    // The assignment destroys a previous receiver, whose destructor stops it and joins its thread,
    // before the new one binds the port.
    _receiver = std::make_unique<UDPServer>();
    _receiver->setOnRecv(&ServerIpBroadcaster::OnRecvIp);
    _receiver->Start(port, _receiverBindAddress);
}

void ServerIpBroadcaster::StopReceiver()
{
    if (!_receiver || !_receiver->started())
        return;
    if (Log::canInfo)
        Log::Info("[ServerIpBroadcaster] Stopping receiver");
    _receiver->setOnRecv(nullptr);
    _receiver->Stop();
}

void ServerIpBroadcaster::OnRecvIp(std::vector<uint8_t> bytes)
{
    // Announcements that arrive while the app is paused are dropped: the next one comes a second later.
    ThreadDispatcher::RunOnMainThread(
        [bytes = std::move(bytes)] {
            if (onIpReceived)
                onIpReceived(std::string(bytes.begin(), bytes.end()));
        },
        /*addIfAppPaused=*/false);
}

std::vector<std::string> ServerIpBroadcaster::InterfaceAddresses()
{
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // ifa_addr may be null, so it is tested before the family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            addresses.emplace_back(text);
    }
    // Frees the whole list at once; the addresses were already copied into strings.
    freeifaddrs(list);
    return addresses;
}

void ServerIpBroadcaster::SetAddressProviderForTesting(AddressProvider provider)
{
    _addressProvider = std::move(provider);
}

void ServerIpBroadcaster::SetReceiverBindAddressForTesting(std::string address)
{
    _receiverBindAddress = std::move(address);
}

void ServerIpBroadcaster::ResetForTesting()
{
    if (_receiver)
        _receiver->Stop();
    _receiver.reset();
    _broadcasters.clear();
    _addressProvider = nullptr;
    _receiverBindAddress = "0.0.0.0";
    onIpReceived = nullptr;
}

} // namespace podium
