/*
 * Finds a presenter and keeps the viewer's connection to it. Each announced address becomes a
 * candidate client in _connections; messages from candidates are ignored until one brings an
 * acceptance, after which that client is stored in _acceptedConnection and the rest are
 * disconnected. Incoming texts are filtered in OnMessage, then decoded and processed in
 * ProcessArrived, while outgoing messages arrive as events and leave through Route. _lock guards
 * the map and the accepted client, and is released before clients are connected or disconnected
 * and before events are sent. Losing the accepted client opens the search again.
 */
#include "link/ContentViewerClient.h"

#include "foundation/Events.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/ThreadDispatcher.h"
#include "link/LinkLog.h"
#include "link/LinkSend.h"
#include "link/NetMessageSystem.h"
#include "link/ServerIpBroadcaster.h"

#include <vector>

namespace podium {

using namespace NetMessageSystem;

namespace {

// One thread for every presenter connection: the viewer talks to one presenter once accepted.
constexpr int32_t LinkThreads = 1;

} // namespace

void ContentViewerClient::OnCreate()
{
    BecomeInstance();
    // The pool comes before the receiver starts, because the first announcement already needs its
    // context to create a client.
    _pool = std::make_unique<IoThreadPool>(LinkThreads, "ContentViewerClient");
    Events::NetMessages::Message().Listen(*this,
        [this](const NetMessagePtr& message, const LinkPeerPtr& connection) { Route(message, connection); });
    Events::NetMessages::AcceptConnection().Listen(
        *this, [this](const std::string& address) { OnAccepted(address); });
    // The callback is static and can outlive this component, so it carries a liveness token and
    // checks it before touching this.
    ServerIpBroadcaster::onIpReceived = [alive = Liveness(), this](const std::string& text) {
        if (!alive.expired())
            HearAnnouncement(text);
    };
    if (listenForAnnouncements)
        RestartServerIpReceiver();
}

void ContentViewerClient::OnDestroy()
{
    SmartBehaviour::OnDestroy();
    // Order matters: the receiver and its callback go first so no new candidate turns up after
    // DisconnectAll. The pool is stopped while this object still exists, because the clients'
    // callbacks hold a plain pointer to it.
    ServerIpBroadcaster::StopReceiver();
    ServerIpBroadcaster::onIpReceived = nullptr;
    DisconnectAll();
    {
        const std::lock_guard guard(_lock);
        _acceptedConnection.reset();
    }
    if (_pool)
        _pool->Stop();
    StopBeingInstance();
}

void ContentViewerClient::OnAppPause(bool paused)
{
    // Announcements heard while paused were dropped; a fresh receiver starts listening again.
    if (!paused && listenForAnnouncements)
        RestartServerIpReceiver();
}

int32_t ContentViewerClient::connectionsCount() const
{
    const std::lock_guard guard(_lock);
    return static_cast<int32_t>(_connections.size());
}

// Returns a snapshot, so callers can use the clients without holding _lock; a client in it may
// disconnect or leave the map meanwhile.
std::vector<std::shared_ptr<MessageClient>> ContentViewerClient::connections() const
{
    const std::lock_guard guard(_lock);
    std::vector<std::shared_ptr<MessageClient>> clients;
    for (const auto& [address, client] : _connections)
        clients.push_back(client);
    return clients;
}

std::shared_ptr<MessageClient> ContentViewerClient::acceptedConnection() const
{
    const std::lock_guard guard(_lock);
    return _acceptedConnection;
}

// Stops the old receiver before starting the next, which then listens on the current value of
// ipBroadcasterPort.
void ContentViewerClient::RestartServerIpReceiver()
{
    ServerIpBroadcaster::StopReceiver();
    ServerIpBroadcaster::StartReceiver(ipBroadcasterPort);
}

void ContentViewerClient::DisconnectAll()
{
    std::vector<std::shared_ptr<MessageClient>> clients;
    {
        const std::lock_guard guard(_lock);
        for (const auto& [address, client] : _connections)
            clients.push_back(client);
    }
    // Done on a copy with _lock released, since a disconnect leads to OnDisconnected and Forget,
    // which take the same lock.
    for (const auto& client : clients)
        client->Disconnect();
    const std::lock_guard guard(_lock);
    _connections.clear();
}

// Leaves the map alone: each dropped client is removed by its own OnDisconnected through Forget. A
// null keep disconnects every client.
void ContentViewerClient::DisconnectAllExcept(const std::shared_ptr<MessageClient>& keep)
{
    std::vector<std::shared_ptr<MessageClient>> clients;
    {
        const std::lock_guard guard(_lock);
        for (const auto& [address, client] : _connections)
            if (client != keep)
                clients.push_back(client);
    }
    for (const auto& client : clients)
        client->Disconnect();
}

void ContentViewerClient::HearAnnouncement(const std::string& text)
{
    if (!_pool)
        return;
    // Only exactly a dotted IPv4 address is used, nothing before or after it (a NUL and junk behind an
    // address would otherwise take a candidate slot); nothing is looked up by name.
    if (!Settings::IsDottedIpv4(text))
        return;
    std::shared_ptr<MessageClient> client;
    {
        const std::lock_guard guard(_lock);
        // Presenters may repeat their announcement, so a known address is ignored, as is any
        // address once a client is accepted or the candidates are full. Test and insertion share
        // one lock, so two simultaneous announcements can't create two clients for one address.
        if (_acceptedConnection || _connections.contains(text) || _connections.size() >= MaxCandidates)
            return;
        client = MessageClient::Create(_pool->context());
        client->OnConnected = [this](const std::shared_ptr<MessageClient>& self) { OnConnected(self); };
        client->OnConnectFailed = [this](const std::shared_ptr<MessageClient>& self,
                                      const std::string& failure) { OnConnectFailed(self, failure); };
        client->OnDisconnected = [this](const std::shared_ptr<MessageClient>& self) { OnDisconnected(self); };
        client->OnMessage = [this](const std::shared_ptr<MessageClient>& self, const std::string& message) {
            OnMessage(self, message);
        };
        _connections[text] = client;
    }
    // Called last, with the callbacks set and the entry in the map: a connection that fails at
    // once then finds its entry in Forget and frees the slot.
    client->Connect(text, port);
}

void ContentViewerClient::Forget(const std::shared_ptr<MessageClient>& client)
{
    const std::lock_guard guard(_lock);
    // The pointer is compared as well as the address. If a presenter was announced again after a
    // loss, a late callback of the old client must not erase the new one stored under the same
    // address.
    const auto found = _connections.find(client->ServerIp());
    if (found != _connections.end() && found->second == client)
        _connections.erase(found);
}

void ContentViewerClient::OnConnected(const std::shared_ptr<MessageClient>& client)
{
    if (Log::canInfo)
        Log::Info("[ContentViewerClient] Connected to server [" + client->ServerIp() + "]");
    // Being connected is not being accepted: the client stays a candidate and no state changes
    // here.
    SendWhileAlive(Liveness(), &Events::NetMessages::ClientConnected);
}

void ContentViewerClient::OnConnectFailed(
    const std::shared_ptr<MessageClient>& client, const std::string& error)
{
    if (Log::canError)
        Log::Error(
            "[ContentViewerClient] Connection to server [" + client->ServerIp() + "] failed [" + error + "]");
    // Freeing the address lets its next announcement start a fresh attempt; there is no retry
    // timer here.
    Forget(client);
}

void ContentViewerClient::OnDisconnected(const std::shared_ptr<MessageClient>& client)
{
    if (Log::canInfo)
        Log::Info("[ContentViewerClient] Disconnected from server [" + client->ServerIp() + "]");
    Forget(client);
    // The flag carries the result out of the lock so the events are sent without it. Losing the
    // accepted client sends ViewerDisconnected and then ClientDisconnected; losing a candidate
    // sends only the latter.
    bool wasAccepted = false;
    {
        const std::lock_guard guard(_lock);
        if (_acceptedConnection == client) {
            _acceptedConnection.reset();
            wasAccepted = true;
        }
    }
    if (wasAccepted)
        SendWhileAlive(Liveness(), &Events::NetMessages::ViewerDisconnected);
    SendWhileAlive(Liveness(), &Events::NetMessages::ClientDisconnected);
}

void ContentViewerClient::OnMessage(const std::shared_ptr<MessageClient>& client, const std::string& text)
{
    LogReceived("ContentViewerClient", client->ServerIp(), text);
    std::shared_ptr<MessageClient> accepted;
    {
        const std::lock_guard guard(_lock);
        accepted = _acceptedConnection;
    }
    if (accepted && accepted != client)
        return;
    // A text that is not an envelope throws here and ends this client's connection.
    const auto type = NetMessageWrapper::GetMessageType(text);
    // Before acceptance only the acceptance itself gets through, so a mere candidate can't drive
    // the viewer with other messages. Checking the type here spares decoding the rest.
    if (!accepted && type != "AcceptConnection")
        return;
    RunWhileAlive(
        Liveness(), [this, client, text] { ProcessArrived(client, text); }, /*addIfAppPaused=*/false);
}

void ContentViewerClient::ProcessArrived(
    const std::shared_ptr<MessageClient>& client, const std::string& text)
{
    const std::shared_ptr<INetMessage> message = DecodeOrLog(text, "ContentViewerClient", client->ServerIp());
    if (!message)
        return;
    if (const auto* acceptance = dynamic_cast<const AcceptConnection*>(message.get())) {
        // An acceptance counts only on the connection to the presenter it names.
        if (acceptance->serverIp.value_or(std::string()) != client->ServerIp()) {
            if (Log::canWarning)
                Log::Warning("[ContentViewerClient] Acceptance naming ["
                    + LinkLog::Clip(acceptance->serverIp.value_or(std::string())) + "] arrived from ["
                    + client->ServerIp() + "]: dropped");
            return;
        }
    }
    // The client goes along as the connection, so the message's handling knows which peer it came
    // from.
    message->Process(client);
}

// The event carries only an address, so the client is looked up again; one that disconnected
// meanwhile is no longer in the map and the acceptance is ignored. The first acceptance wins, and
// later ones change nothing.
void ContentViewerClient::OnAccepted(const std::string& address)
{
    std::shared_ptr<MessageClient> client;
    {
        const std::lock_guard guard(_lock);
        if (_acceptedConnection)
            return;
        const auto found = _connections.find(address);
        if (found == _connections.end())
            return;
        client = found->second;
        // Set under the same lock as the lookup and before the others are dropped, so
        // HearAnnouncement can't fill the freed slots with new candidates.
        _acceptedConnection = client;
    }
    if (Log::canInfo)
        Log::Info("[ContentViewerClient] Connection accepted by server [" + address + "]");
    DisconnectAllExcept(client);
    // Kept through a pause, unlike ordinary messages: the connection is already accepted, and
    // listeners would otherwise never learn of it.
    ThreadDispatcher::RunOnMainThread(
        [] { Events::NetMessages::ViewerConnected().Send(); }, /*addIfAppPaused=*/true);
}

void ContentViewerClient::Route(
    const std::shared_ptr<INetMessage>& message, const std::shared_ptr<LinkPeer>& connection)
{
    if (!message)
        return;
    // A connection of another kind (a presenter-side peer) names none of ours: the accepted one is meant.
    auto target = std::dynamic_pointer_cast<MessageClient>(connection);
    if (!target)
        target = acceptedConnection();
    // Without a live target the message is dropped, not stored for a later connection.
    if (!target || !target->IsConnected())
        return;
    if (const auto envelope = EnvelopeToSend(*message, "ContentViewerClient", target->ServerIp()))
        target->Send(*envelope);
}

} // namespace podium
