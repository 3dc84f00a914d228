#pragma once

#include "content/model/Fwd.h"

#include <optional>
#include <string>

namespace podium {

// How the model asks the on-device file store about the files of its records: the cache implements it
// and installs itself when the program starts. Main thread, like the cache. Without a resolver no file
// has a path and none is on the device.
class CacheResolver {
public:
    virtual ~CacheResolver() = default;

    // The checked path of `uri` under the content directory; "" for an empty or refused uri.
    virtual std::string ContentFilePath(const std::optional<std::string>& uri) = 0;
    // True exactly when the file is on disk with precisely `file.size` bytes.
    virtual bool ContentFileExists(const ContentFile& file) = 0;

    static CacheResolver* current() { return _current; }
    // Pass null to uninstall.
    static void SetCurrent(CacheResolver* resolver) { _current = resolver; }

private:
    static inline CacheResolver* _current { nullptr };
};

} // namespace podium
