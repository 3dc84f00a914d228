/*
 * Passes handlers to a request and owner tags to ContentServer, then hands back the same request
 * for chaining. A null request is accepted and returned as it is, so callers can chain on a
 * command that made none, such as UpdateEntityTags with an unsupported entity.
 */
#include "content/server/ContentServerRequestExt.h"

#include "content/server/ContentServer.h"

namespace podium {

using Ptr = ContentServerRequestExt::Ptr;

const Ptr& ContentServerRequestExt::OnProgress(
    const Ptr& request, ContentServerRequest::ProgressHandler handler)
{
    if (request)
        request->AddProgress(std::move(handler));
    // This is a reference to the caller's own pointer, not a copy. If a temporary was passed in,
    // copy the result before the full expression ends.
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

// The aborts by owner read the tags under the server client's lock, so the server client writes them.
const Ptr& ContentServerRequestExt::SetId(const Ptr& request, const void* object)
{
    if (request)
        ContentServer::SetRequestId(request, object);
    return request;
}

// String literals arrive through the header's const char* overload; without it they would convert
// to const void* and be tagged by address.
const Ptr& ContentServerRequestExt::SetId(const Ptr& request, const std::string& id)
{
    if (request)
        ContentServer::SetRequestId(request, id);
    return request;
}

const Ptr& ContentServerRequestExt::SetId(const Ptr& request, int32_t id)
{
    if (request)
        ContentServer::SetRequestId(request, id);
    return request;
}

} // namespace podium
