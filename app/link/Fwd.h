#pragma once

// The link's connections and messages, declared for headers that only point to them or hold them by
// std::shared_ptr; their own headers define them.

namespace podium {

class ClientHandler;
class LinkPeer;
class MessageClient;
class MessageServer;

namespace NetMessageSystem {

class INetMessage;
class LoadImage;
class LoadModel;
class PlayAudio;
class PlayVideo;

} // namespace NetMessageSystem

} // namespace podium
