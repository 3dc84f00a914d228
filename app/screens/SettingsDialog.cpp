/*
 * Connects the settings panel's buttons and the viewer's network events to the stored settings,
 * the content cache and the message box. The handlers are registered once in OnStart, and later
 * work runs inside them. The local cache size is computed on the spot, while the viewer's size
 * takes a round trip: a GetCacheSize message goes out and the CacheSize event later fills the
 * label. Both clear actions go through a yes/no question first.
 */
#include "screens/SettingsDialog.h"

#include "content/cache/Cache.h"
#include "content/stores/PlaylistDB.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Localization.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "foundation/BytesFormatter.h"
#include "foundation/Events.h"
#include "foundation/Settings.h"
#include "link/NetMessageSystem.h"
#include "toolkit/Message.h"
#include "toolkit/UiButtons.h"

namespace podium {

namespace {

void SendToViewer(std::shared_ptr<NetMessageSystem::INetMessage> message)
{
    NetMessageSystem::NetMessage::Send(std::move(message));
}

void Ask(const char* questionTerm, std::function<void()> onYes)
{
    // The question's term and the "CLEAR" caption are translated when asked, so they follow the
    // language current at that moment. Answering no drops the action.
    Message::Question(engine::Localization::Translate(questionTerm), engine::Localization::Translate("CLEAR"),
        [onYes = std::move(onYes)](bool yes) {
            if (yes)
                onYes();
        });
}

} // namespace

void SettingsDialog::OnStart()
{
    // Filled without notifying, so putting in the stored URL does not count as an edit.
    if (inputServerUrl)
        inputServerUrl->setText(Settings::serverUrl(), engine::Notify::No);
    if (goVrViewerCache)
        goVrViewerCache->setActive(false);
    // An empty stored language keeps whichever one is already current.
    if (const std::string language = Settings::language(); !language.empty())
        engine::Localization::setCurrent(language);

    Events::NetMessages::ViewerConnected().Listen(*this, [this] {
        if (goVrViewerCache)
            goVrViewerCache->setActive(true);
        SendToViewer(std::make_shared<NetMessageSystem::GetCacheSize>());
    });
    Events::NetMessages::ViewerDisconnected().Listen(*this, [this] {
        if (goVrViewerCache)
            goVrViewerCache->setActive(false);
    });
    Events::NetMessages::CacheSize().Listen(*this, [this](int64_t bytes) {
        if (textVrViewerCacheSize)
            textVrViewerCacheSize->setText(BytesFormatter::SizeSuffix(bytes, 1));
    });
    UiButtons::OnClick(*this, "SETTINGS", [this](const UserValue&) {
        UpdateCacheSize();
        SendToViewer(std::make_shared<NetMessageSystem::GetCacheSize>());
    });
    UiButtons::OnClick(*this, "CLEAR_CACHE", [this](const UserValue&) {
        // The answer may come after this dialog is gone. Clearing touches no member and runs
        // regardless; only the label refresh needs the dialog alive.
        Ask("CLEAR_CACHE", [alive = Liveness(), this] {
            PlaylistDB::ClearCache(PlaylistPtr());
            if (!alive.expired())
                UpdateCacheSize();
        });
    });
    UiButtons::OnClick(*this, "CLEAR_CACHE_VR_VIEWER", [](const UserValue&) {
        Ask("CLEAR_CACHE_VR_VIEWER", [] { SendToViewer(std::make_shared<NetMessageSystem::ClearCache>()); });
    });
    UiButtons::OnClick(*this, "SAVE_SETTINGS", [this](const UserValue&) { Save(); });
    UiButtons::OnClick(*this, "STOP_PLAYLIST", [](const UserValue&) { });
}

void SettingsDialog::UpdateCacheSize()
{
    if (textCacheSize)
        textCacheSize->setText(BytesFormatter::SizeSuffix(Cache::CalculateContentSize(), 1));
}

void SettingsDialog::Save()
{
    // Without an input field, an empty URL is stored.
    Settings::setServerUrl(inputServerUrl ? inputServerUrl->text() : std::string());
    // Reads the URL back from Settings, so it must follow the store above. The event goes last, so
    // its listeners already find the new value.
    SendToViewer(std::make_shared<NetMessageSystem::ServerUrl>(Settings::serverUrl()));
    Events::SettingsSaved().Send();
}

void SettingsDialog::RemapRefs(engine::RefRemap& remap)
{
    remap(inputServerUrl);
    remap(textCacheSize);
    remap(goVrViewerCache);
    remap(textVrViewerCacheSize);
}

} // namespace podium
