#pragma once

#include "content/model/ContentFile.h"
#include "content/model/Fwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace podium {

// A content picture in a list or a header: an item's thumbnail, a content image or any content file.
// It takes the file from the cache or downloads it first (owned by this component, so disposing it
// aborts the download), decodes it through the shared, counted image loader, shows it and gives the
// fitter the picture's aspect ratio. It holds at most one loaded path, and gives its count back when
// disposed. Every load carries a generation: a result that arrives after the component was disposed or
// re-targeted is dropped, and the texture held is released before a new one is taken. Main thread.
class ContentImageUi : public engine::Cloneable<ContentImageUi> {
public:
    enum class LoadType : int32_t {
        AtStart = 0,
        AtEnable = 1,
        Custom = 2,
    };
    enum class DisposeType : int32_t {
        AtDisable = 0,
        AtDestroy = 1,
        Custom = 2,
    };

    // --- Scene fields.
    engine::Ref<engine::RawImage> image;
    engine::Ref<engine::AspectFitter> fitter;
    LoadType loadType { LoadType::AtStart };
    DisposeType disposeType { DisposeType::AtDestroy };
    bool showErrors { false };
    engine::Event<> onClearUi;
    engine::Event<> onLoading;
    engine::Event<> onComplete;
    engine::Event<> onError;

    void LoadThumbnail(const std::shared_ptr<ContentItem>& item);
    void LoadFile(const std::optional<ContentFile>& file);
    void LoadImage(const std::shared_ptr<ContentItem>& item);
    void Load();
    void Dispose();
    void ClearUi();

    const std::optional<ContentFile>& fileToLoad() const { return _fileToLoad; }
    const std::optional<std::string>& loadedPath() const { return _loadedPath; }

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

private:
    void Target(const std::optional<ContentFile>& file, std::optional<std::string> meta);
    void Download();
    void Decode(uint64_t generation);
    void OnError(const std::string& error);

    std::optional<ContentFile> _fileToLoad;
    std::optional<std::string> _loadedPath;
    std::optional<std::string> _meta;
    // Counts targetings and disposals; a pending load runs only while it still matches.
    uint64_t _generation { 0 };
    bool _started { false };
};

} // namespace podium
