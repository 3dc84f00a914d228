#pragma once

namespace podium {

// The common base of the two kinds of link connection, a presenter's ClientHandler and a viewer's
// MessageClient, so that a link message can name the connection it arrived through or should leave by.
// Always held by std::shared_ptr; an empty pointer means "the accepted peer".
class LinkPeer {
public:
    virtual ~LinkPeer() = default;
};

} // namespace podium
