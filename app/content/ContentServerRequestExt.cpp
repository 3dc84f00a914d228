/*
 * Attaches handlers and owner tags to a server request that may be null. Each call skips a null
 * request and returns the pointer it was given, so a caller need not check whether a request was
 * made.
 */
#include "content/ContentServerRequestExt.h"

#include "content/ContentServer.h"

#include <mutex>

namespace podium {

using Ptr = ContentServerRequestExt::Ptr;

// The result refers to the caller's own pointer. When that is a temporary, copy the result: a
// reference to it dangles after the full expression.
const Ptr& ContentServerRequestExt::OnProgress(
    const Ptr& request, ContentServerRequest::ProgressHandler handler)
{
    if (request)
        request->AddProgress(std::move(handler));
    return request;
}

const Ptr& ContentServerRequestExt::OnComplete(
    const Ptr& request, ContentServerRequest::CompleteHandler handler)
{
    if (request)
        request->AddComplete(std::move(handler));
    return request;
}

const Ptr& ContentServerRequestExt::OnAbort(const Ptr& request, ContentServerRequest::AbortHandler handler)
{
    if (request)
        request->AddAbort(std::move(handler));
    return request;
}

const Ptr& ContentServerRequestExt::OnStartDownload(
    const Ptr& request, ContentServerRequest::StartHandler handler)
{
    if (request)
        request->AddStartDownload(std::move(handler));
    return request;
}

// The tags are read by the aborts by owner under the server client's lock, so they are written under it.
const Ptr& ContentServerRequestExt::SetId(const Ptr& request, const void* object)
{
    if (request) {
        std::lock_guard lock(ContentServer::Lock());
        request->objectId = object;
    }
    return request;
}

// Each SetId overload writes its own tag and leaves the other two as they were, so one request can
// carry all three.
const Ptr& ContentServerRequestExt::SetId(const Ptr& request, const std::string& id)
{
    if (request) {
        std::lock_guard lock(ContentServer::Lock());
        request->stringId = id;
    }
    return request;
}

const Ptr& ContentServerRequestExt::SetId(const Ptr& request, int32_t id)
{
    if (request) {
        std::lock_guard lock(ContentServer::Lock());
        request->intId = id;
    }
    return request;
}

} // namespace podium
