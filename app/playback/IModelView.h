#pragma once

#include "content/model/Fwd.h"
#include "engine/core/Fwd.h"

#include <functional>
#include <memory>
#include <string>

namespace podium {

// What the content player needs of the 3D model view. `ModelManager` is the one implementation; the player
// hands it model entries and empties it whenever it closes content.
class IModelView {
public:
    virtual ~IModelView() = default;

    // Starts one load of the model file at `path` (enciphered when `crypted`) and returns at once; the view
    // reports through the handlers on the main thread. A new load replaces any model shown or loading.
    virtual void Load(std::shared_ptr<ContentItem> item, const std::string& path, bool crypted,
        std::function<void(float)> onProgress, std::function<void(engine::SceneObject&)> onComplete,
        std::function<void(const std::string&)> onError)
        = 0;
    // Removes the model, its pins and animation lists and resets the view to the last item's start pose.
    virtual void Destroy() = 0;
    virtual bool isLoaded() const = 0;
};

}
