#pragma once

#include "foundation/SmartBehaviour.h"
#include "link/NetMessageSystem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace podium::viewer {

// The viewer side of a demo: the viewer's half of the handshake (its id once connected, the
// confirmation once accepted), one printed line per arriving link message, and the answers to the
// cache questions from a local folder. Main thread; sits beside the ContentViewerClient.
class ViewerApp : public SmartBehaviour {
public:
    // Set before the scene is created.
    int32_t viewerId { 1 };
    std::filesystem::path cacheFolder;
    // Tried once a second while no presenter is connected, for networks that drop broadcasts.
    std::optional<std::string> presenterAddress;
    // Where the printed lines go (standard output in the tool).
    std::function<void(const std::string& line)> print;

    // The bytes of every regular file under the folder.
    static int64_t FolderSize(const std::filesystem::path& folder);
    // The requested files' total size and how much of it the folder holds.
    static NetMessageSystem::ContentFilesDownloadedInfo DownloadedInfo(const std::filesystem::path& folder,
        const NetMessageSystem::ContentFilesDownloadedInfoRequest& request);
    // "Type key=value ..." for a message.
    static std::string Describe(const NetMessageSystem::INetMessage& message);

protected:
    void OnCreate() override;

private:
    void Print(const std::string& line) const;
    bool _confirmed { false };
};

} // namespace podium::viewer
