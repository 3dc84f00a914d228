#pragma once

#include "engine/core/Ref.h"
#include "foundation/SmartBehaviour.h"
#include "link/Fwd.h"
#include "link/LinkEnd.h"
#include "link/LinkPorts.h"
#include "link/MessageServer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace podium {

// The scene component that makes this device the presenter of the link: it runs the TCP message
// server, announces the device on the local network every second, lets the operator accept one
// connected viewer by the id the viewer shows, carries outgoing link messages to that viewer (or to a
// named peer) and hands arriving messages to their Process.
//
// Main thread: its state, its channels and every Process. The server's callbacks arrive on link
// threads and only log and hand their work to the main thread; a peer that is not the accepted viewer
// is heard there for its viewer id only (the last one it announced), and everything else it sends is
// refused on the link thread. The app's setting Settings::linkAddresses(), when present, decides the
// addresses listened on over serverOptions. Reached through Instance.
class ContentViewerServer : public LinkEnd<ContentViewerServer> {
public:
    // --- Scene settings beside the ports, read when the component is created.
    // The message server's bind address, heartbeat timings and threads (tests use loopback and short times).
    MessageServer::Options serverOptions {};
    // Announce on the local network; tests that need no announcement switch it off.
    bool announce { true };

    // Every connected peer, accepted or not.
    int32_t clientCount() const;
    bool isClientAccepted() const { return static_cast<bool>(_acceptedClient); }
    // The port being listened on (the chosen one when port is 0); 0 when not listening.
    int32_t listeningPort() const;

    // Accepts the first connected peer (in accept order) that announced this viewer id.
    bool ConnectViewer(int32_t viewerId);
    void DisconnectViewer();
    void BroadcastLocalIp();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnPeerConnected(const std::shared_ptr<ClientHandler>& peer);
    void OnPeerDisconnected(const std::shared_ptr<ClientHandler>& peer);
    void OnPeerMessage(const std::shared_ptr<ClientHandler>& peer, const std::string& text);
    // A frame from a peer that is not the accepted viewer, on the link's thread.
    void TakeFromStranger(const std::shared_ptr<ClientHandler>& peer, const std::string& text);
    void ProcessArrived(const std::shared_ptr<ClientHandler>& peer, const std::string& text);
    void Route(const std::shared_ptr<NetMessageSystem::INetMessage>& message,
        const std::shared_ptr<LinkPeer>& connection);

    // --- Main thread only.
    std::unique_ptr<MessageServer> _messageServer;
    std::shared_ptr<ClientHandler> _acceptedClient;

    // --- Guarded by _strangersLock: what peers that are not accepted sent, by peer id.
    std::mutex _strangersLock;
    // The last viewer id announced and not yet handed to the main thread.
    std::unordered_map<int32_t, int32_t> _pendingRequests;
    // Peers one refusal was logged for.
    std::unordered_set<int32_t> _refusedPeers;
};

} // namespace podium
