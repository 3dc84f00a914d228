#pragma once

#include "engine/core/Ref.h"
#include "foundation/SmartBehaviour.h"
#include "link/Fwd.h"
#include "link/IoThreadPool.h"
#include "link/LinkEnd.h"
#include "link/LinkPorts.h"
#include "link/MessageClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace podium {

// The scene component of the viewer's end of the link: it listens for presenter announcements, opens
// a MessageClient to each presenter it hears (at most MaxCandidates at a time), keeps the one presenter
// that accepts it and closes the others, carries the viewer's outgoing messages to that presenter and
// hands arriving messages to their Process on the main thread.
//
// Main thread: announcements, channels and Process. The clients' callbacks run on the component's own
// link threads; the map of clients and the accepted client are guarded by one lock, and no callback
// runs under it. Destruction closes every client and joins those threads.
class ContentViewerClient : public LinkEnd<ContentViewerClient> {
public:
    static constexpr std::size_t MaxCandidates = 16;

    // Scene setting, read when the component is created: listen for announcements; a viewer told its
    // presenter directly (HearAnnouncement) may switch it off.
    bool listenForAnnouncements { true };

    int32_t connectionsCount() const;
    // A snapshot of the presenters' clients, so the viewer's own code can send its id to each.
    std::vector<std::shared_ptr<MessageClient>> connections() const;
    // The accepted presenter's client, or none.
    std::shared_ptr<MessageClient> acceptedConnection() const;

    void RestartServerIpReceiver();
    void DisconnectAll();
    void DisconnectAllExcept(const std::shared_ptr<MessageClient>& client);

    // An announcement's text, heard on the main thread: a dotted IPv4 address to connect to.
    void HearAnnouncement(const std::string& text);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;

private:
    void OnConnected(const std::shared_ptr<MessageClient>& client);
    void OnConnectFailed(const std::shared_ptr<MessageClient>& client, const std::string& error);
    void OnDisconnected(const std::shared_ptr<MessageClient>& client);
    void OnMessage(const std::shared_ptr<MessageClient>& client, const std::string& text);
    void ProcessArrived(const std::shared_ptr<MessageClient>& client, const std::string& text);
    void OnAccepted(const std::string& address);
    void Route(const std::shared_ptr<NetMessageSystem::INetMessage>& message,
        const std::shared_ptr<LinkPeer>& connection);
    // Removes the entry only while it still belongs to this client.
    void Forget(const std::shared_ptr<MessageClient>& client);

    // --- Main thread only.
    std::unique_ptr<IoThreadPool> _pool;
    // --- Guarded by _lock.
    mutable std::mutex _lock;
    std::map<std::string, std::shared_ptr<MessageClient>> _connections;
    std::shared_ptr<MessageClient> _acceptedConnection;
};

} // namespace podium
