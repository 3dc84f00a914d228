#pragma once

#include "content/server/ContentServerRequest.h"

#include <string>

namespace podium {

// Chaining on a request right after it was made: each call returns the same request.
//
//     auto request = ContentServer::GetTags();
//     ContentServerRequestExt::OnComplete(request, [](bool success, const std::string&, const std::string&
//     data) {
//         ...
//     });
struct ContentServerRequestExt {
    using Ptr = ContentServerRequest::Ptr;

    static const Ptr& OnProgress(const Ptr& request, ContentServerRequest::ProgressHandler handler);
    static const Ptr& OnComplete(const Ptr& request, ContentServerRequest::CompleteHandler handler);
    static const Ptr& OnAbort(const Ptr& request, ContentServerRequest::AbortHandler handler);
    static const Ptr& OnStartDownload(const Ptr& request, ContentServerRequest::StartHandler handler);
    // Owner tags. The object is compared by identity only and never dereferenced.
    static const Ptr& SetId(const Ptr& request, const void* object);
    static const Ptr& SetId(const Ptr& request, const char* id) { return SetId(request, std::string(id)); }
    static const Ptr& SetId(const Ptr& request, const std::string& id);
    static const Ptr& SetId(const Ptr& request, int32_t id);
};

} // namespace podium
