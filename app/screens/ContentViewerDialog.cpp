/*
 * Connects the viewer device whose id the operator types. OnStart sets the initial controls and
 * subscribes to the link's events, the buttons and the input field. Connect only parses the id and
 * asks the server; the switch between connect and disconnect controls happens in the
 * ViewerConnected and ViewerDisconnected handlers, so it also follows changes that did not start
 * in this panel.
 */
#include "screens/ContentViewerDialog.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/InputField.h"
#include "foundation/Events.h"
#include "link/ContentViewerServer.h"
#include "screens/ScreenObjects.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

#include <charconv>

namespace podium {

namespace {

// Looked up anew at each use and null when there is no server, so callers test the result.
ContentViewerServer* Server() { return ContentViewerServer::Instance.get(); }

} // namespace

std::optional<int32_t> ContentViewerDialog::ParseViewerId(std::string_view text)
{
    // from_chars accepts a leading minus, so the first character is checked here: "-5" is refused
    // before parsing.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing has to consume the whole text. "12a" stops at the letter and is refused,
    // "2147483648" reports an out-of-range error, and "007" gives 7.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void ContentViewerDialog::OnStart()
{
    SetButtonShown(buttonVR, false);
    SetButtonShown(buttonDisconnect, false);
    if (buttonConnect)
        buttonConnect->setInteractable(false);

    Events::LogOut().Listen(*this, [] {
        if (ContentViewerServer* server = Server())
            server->DisconnectViewer();
    });
    Events::NetMessages::ClientConnected().Listen(*this, [this] { SetButtonShown(buttonVR, true); });
    Events::NetMessages::ClientDisconnected().Listen(*this, [this] {
        // One device leaving does not hide the button while others remain: from two clients to one
        // it stays, at zero it goes and the panel closes. A missing server counts as zero.
        const int32_t count = Server() ? Server()->clientCount() : 0;
        SetButtonShown(buttonVR, count > 0);
        if (count == 0)
            HidePanel();
    });
    Events::NetMessages::ViewerConnected().Listen(*this, [this] {
        if (inputId)
            inputId->setInteractable(false);
        SetButtonShown(buttonConnect, false);
        SetButtonShown(buttonDisconnect, true);
        if (goViewerConnected)
            goViewerConnected->setActive(true);
    });
    Events::NetMessages::ViewerDisconnected().Listen(*this, [this] {
        if (inputId) {
            inputId->setInteractable(true);
            inputId->setText("");
        }
        SetButtonShown(buttonConnect, true);
        SetButtonShown(buttonDisconnect, false);
        if (goViewerConnected)
            goViewerConnected->setActive(false);
        HidePanel();
    });
    if (buttonVR) {
        // A "not found" mark left from an earlier attempt is cleared here, and again below on each
        // edit of the id.
        buttonVR->onClick.Subscribe(*this, [this] {
            if (goIdNotFound)
                goIdNotFound->setActive(false);
        });
    }
    SubscribeClick(buttonConnect, *this, [this] { Connect(); });
    if (buttonDisconnect) {
        buttonDisconnect->onClick.Subscribe(*this, [] {
            if (ContentViewerServer* server = Server())
                server->DisconnectViewer();
        });
    }
    if (inputId) {
        inputId->changed.Subscribe(*this, [this](const std::string&) {
            if (goIdNotFound)
                goIdNotFound->setActive(false);
        });
    }
}

void ContentViewerDialog::Connect()
{
    const std::optional<int32_t> id = ParseViewerId(inputId ? inputId->text() : std::string());
    ContentViewerServer* server = Server();
    // The tests run left to right, so the server is called only with a parsed id. A malformed id,
    // a missing server and a refused connection all end in the same "not found" mark, with the
    // panel left open.
    if (id && server && server->ConnectViewer(*id)) {
        HidePanel();
        return;
    }
    if (goIdNotFound)
        goIdNotFound->setActive(true);
}

void ContentViewerDialog::HidePanel()
{
    if (canvasDialog)
        canvasDialog->Hide();
}

void ContentViewerDialog::RemapRefs(engine::RefRemap& remap)
{
    remap(canvasDialog);
    remap(inputId);
    remap(buttonVR);
    remap(buttonConnect);
    remap(buttonDisconnect);
    remap(goIdNotFound);
    remap(goViewerConnected);
}

} // namespace podium
