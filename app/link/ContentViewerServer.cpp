#include "link/ContentViewerServer.h"

#include "engine/core/LogSink.h"
#include "foundation/Events.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/ThreadDispatcher.h"
#include "link/LinkLog.h"
#include "link/LinkSend.h"
#include "link/NetMessageSystem.h"
#include "link/ServerIpBroadcaster.h"

#include <cassert>

namespace podium {

using namespace NetMessageSystem;

namespace {

std::string PeerText(const ClientHandler& peer)
{
    return std::to_string(peer.Id()) + ":" + peer.ClientIp();
}

} // namespace

void ContentViewerServer::OnCreate()
{
    BecomeInstance();
    // The app's setting, when present, decides where the link listens (and, in the announcer, what it
    // announces), over the scene's own choice.
    if (auto addresses = Settings::linkAddresses())
        serverOptions.bindAddresses = std::move(*addresses);
    _messageServer = std::make_unique<MessageServer>(serverOptions);
    // The callbacks are in place before the first connection can be accepted.
    _messageServer->OnClientConnected
        = [this](const std::shared_ptr<ClientHandler>& peer) { OnPeerConnected(peer); };
    _messageServer->OnClientDisconnected
        = [this](const std::shared_ptr<ClientHandler>& peer) { OnPeerDisconnected(peer); };
    _messageServer->OnMessage = [this](const std::shared_ptr<ClientHandler>& peer, const std::string& text) {
        OnPeerMessage(peer, text);
    };
    try {
        _messageServer->Start(port);
    } catch (const std::exception& failure) {
        // The app runs on without a link: no channel is heard and nothing is announced.
        engine::LogSink::Error("[ContentViewerServer] Cannot listen on port [" + std::to_string(port) + "] ["
            + failure.what() + "]");
        _messageServer.reset();
        return;
    }

    auto& netMessages = Events::NetMessages::Message();
    netMessages.Listen(*this,
        [this](const NetMessagePtr& message, const LinkPeerPtr& connection) { Route(message, connection); });
    Events::NetMessages::MessageBroadcast().Listen(*this, [this](const NetMessagePtr& message) {
        if (!_messageServer || !message || _messageServer->ClientCount() == 0)
            return;
        if (const auto envelope = SerializeOrLog(*message, "ContentViewerServer"))
            _messageServer->Broadcast(*envelope);
    });
    Events::NetMessages::RequestConnection().Listen(
        *this, [](const ClientHandlerPtr& peer, int32_t viewerId) {
            if (peer)
                peer->setUserValue(viewerId);
        });
    Events::NetMessages::ConfirmConnection().Listen(
        *this, [this](const ClientHandlerPtr& peer, int32_t viewerId) {
            if (!peer || peer != _acceptedClient)
                return; // Only the accepted viewer confirms.
            if (Log::canInfo)
                Log::Info("[ContentViewerServer] Client confirmed [" + PeerText(*peer) + "], ID ["
                    + std::to_string(viewerId) + "]");
            NetMessage::Send(std::make_shared<ServerUrl>(Settings::serverUrl()));
            ThreadDispatcher::RunOnMainThread([] { Events::NetMessages::ViewerConnected().Send(); },
                /*addIfAppPaused=*/true);
        });
    if (announce)
        InvokeRepeating("BroadcastLocalIp", 0.0f, 1.0f, [this] { BroadcastLocalIp(); });
}

void ContentViewerServer::OnDestroy()
{
    SmartBehaviour::OnDestroy();
    // Stopping disconnects every peer here on the main thread, so their channels are still sent.
    if (_messageServer)
        _messageServer->Stop();
    _messageServer.reset();
    _acceptedClient.reset();
    StopBeingInstance();
}

int32_t ContentViewerServer::clientCount() const
{
    return _messageServer ? _messageServer->ClientCount() : 0;
}

int32_t ContentViewerServer::listeningPort() const
{
    return _messageServer ? _messageServer->port() : 0;
}

bool ContentViewerServer::ConnectViewer(int32_t viewerId)
{
    assert(ThreadDispatcher::IsMainThread());
    if (!_messageServer)
        return false;
    for (const auto& peer : _messageServer->Clients()) {
        if (!peer->UserValue() || *peer->UserValue() != viewerId)
            continue;
        if (Log::canInfo)
            Log::Info("[ContentViewerServer] Accept client [" + PeerText(*peer) + "], ID ["
                + std::to_string(viewerId) + "]");
        // An earlier accepted peer stays connected as an ordinary peer.
        if (_acceptedClient)
            _acceptedClient->SetAccepted(false);
        peer->SetAccepted(true);
        _acceptedClient = peer;
        NetMessage::Send(std::make_shared<AcceptConnection>(peer->ServerIp()));
        return true;
    }
    return false;
}

void ContentViewerServer::DisconnectViewer()
{
    if (_acceptedClient)
        _acceptedClient->Disconnect();
}

void ContentViewerServer::BroadcastLocalIp()
{
    ServerIpBroadcaster::Send(ipBroadcasterPort);
}

void ContentViewerServer::OnPeerConnected(const std::shared_ptr<ClientHandler>& peer)
{
    if (Log::canInfo)
        Log::Info("[ContentViewerServer] Client connected [" + std::to_string(peer->Id()) + "]");
    SendWhileAlive(Liveness(), &Events::NetMessages::ClientConnected);
}

void ContentViewerServer::OnPeerDisconnected(const std::shared_ptr<ClientHandler>& peer)
{
    if (Log::canInfo)
        Log::Info("[ContentViewerServer] Client disconnected [" + std::to_string(peer->Id()) + "]");
    RunWhileAlive(
        Liveness(),
        [this, peer] {
            {
                const std::lock_guard guard(_strangersLock);
                _pendingRequests.erase(peer->Id());
                _refusedPeers.erase(peer->Id());
            }
            Events::NetMessages::ClientDisconnected().Send();
            if (peer != _acceptedClient)
                return;
            if (Log::canInfo)
                Log::Info(
                    "[ContentViewerServer] Accepted client removed [" + std::to_string(peer->Id()) + "]");
            _acceptedClient.reset();
            Events::NetMessages::ViewerDisconnected().Send();
        },
        /*addIfAppPaused=*/true);
}

void ContentViewerServer::OnPeerMessage(const std::shared_ptr<ClientHandler>& peer, const std::string& text)
{
    if (!peer->IsAccepted()) {
        TakeFromStranger(peer, text);
        return;
    }
    LogReceived("ContentViewerServer", PeerText(*peer), text);
    RunWhileAlive(
        Liveness(), [this, peer, text] { ProcessArrived(peer, text); }, /*addIfAppPaused=*/true);
}

void ContentViewerServer::TakeFromStranger(
    const std::shared_ptr<ClientHandler>& peer, const std::string& text)
{
    // Decoded here, on the link's thread, so that a peer nobody accepted costs the main thread nothing
    // but its viewer id. Its frames are at most a few KiB (TcpFrame::MaxUnacceptedPayloadLength).
    std::shared_ptr<RequestConnection> request;
    std::string refusal;
    try {
        request = std::dynamic_pointer_cast<RequestConnection>(NetMessageWrapper::GetMessage(text));
        if (!request)
            refusal = "not part of the handshake";
    } catch (const std::exception& failure) {
        refusal = failure.what();
    }
    bool post = false;
    {
        const std::lock_guard guard(_strangersLock);
        if (!request) {
            // Logged once per peer: a flood of refusals must not become a flood of log lines.
            if (!_refusedPeers.insert(peer->Id()).second)
                return;
        } else {
            // Only the last announced id counts; one main-thread step carries it, however many came.
            post = !_pendingRequests.contains(peer->Id());
            _pendingRequests[peer->Id()] = request->clientId;
        }
    }
    if (!request) {
        if (Log::canWarning)
            Log::Warning("[ContentViewerServer] Message from a peer not accepted [" + PeerText(*peer)
                + "] refused [" + LinkLog::Clip(refusal) + "]; its later refusals are not logged");
        return;
    }
    if (!post)
        return;
    LogReceived("ContentViewerServer", PeerText(*peer), text);
    RunWhileAlive(
        Liveness(),
        [this, peer] {
            std::optional<int32_t> viewerId;
            {
                const std::lock_guard guard(_strangersLock);
                if (const auto found = _pendingRequests.find(peer->Id()); found != _pendingRequests.end()) {
                    viewerId = found->second;
                    _pendingRequests.erase(found);
                }
            }
            if (viewerId)
                RequestConnection(*viewerId).Process(peer);
        },
        /*addIfAppPaused=*/true);
}

void ContentViewerServer::ProcessArrived(const std::shared_ptr<ClientHandler>& peer, const std::string& text)
{
    const std::shared_ptr<INetMessage> message = DecodeOrLog(text, "ContentViewerServer", PeerText(*peer));
    if (!message)
        return;
    // Only the handshake may come from a peer that is not the accepted viewer.
    const std::string type = message->TypeName();
    if (peer != _acceptedClient && type != "RequestConnection" && type != "ConfirmConnection") {
        if (Log::canDebug)
            Log::Debug("[ContentViewerServer] [" + type + "] from a peer not accepted [" + PeerText(*peer)
                + "] dropped");
        return;
    }
    message->Process(peer);
}

void ContentViewerServer::Route(
    const std::shared_ptr<INetMessage>& message, const std::shared_ptr<LinkPeer>& connection)
{
    if (!_messageServer || !message)
        return;
    // A connection of another kind (a viewer-side client) names none of ours: the accepted viewer is meant.
    auto target = std::dynamic_pointer_cast<ClientHandler>(connection);
    if (!target)
        target = _acceptedClient;
    if (!target || !target->IsConnected())
        return;
    if (const auto envelope = EnvelopeToSend(*message, "ContentViewerServer", PeerText(*target)))
        _messageServer->Send(target, *envelope);
}

} // namespace podium
