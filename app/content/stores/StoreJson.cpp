/*
 * Checks the shape of a JSON list, runs a store's own loading step under one error handler, and
 * fetches such lists from the server. A download goes to a scratch file, then its text is handed
 * on the main thread to the caller's function, which can pass it to LoadStoreList. There the shape
 * check comes first, and the store's step runs only if it passes. Failures in either step travel
 * as exceptions and end as a log line, a user message and false.
 */
#include "content/stores/StoreJson.h"

#include "content/cache/Cache.h"
#include "content/model/CatalogueReader.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "foundation/Events.h"
#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"

#include <exception>
#include <simdjson.h>
#include <string>

namespace podium {

namespace {

// Names the kind for the error texts; a kind outside the listed ones falls through to "value".
const char* TypeName(simdjson::ondemand::json_type type)
{
    switch (type) {
    case simdjson::ondemand::json_type::array:
        return "array";
    case simdjson::ondemand::json_type::object:
        return "object";
    case simdjson::ondemand::json_type::number:
        return "number";
    case simdjson::ondemand::json_type::string:
        return "string";
    case simdjson::ondemand::json_type::boolean:
        return "boolean";
    case simdjson::ondemand::json_type::null:
        return "null";
    }
    return "value";
}

// Turns a parser failure into a CatalogueError "<what>: <simdjson's reason>".
void Check(simdjson::error_code error, const char* what)
{
    if (error)
        throw CatalogueError(std::string(what) + ": " + simdjson::error_message(error));
}

} // namespace

void RequireObjectArray(std::string_view json)
{
    simdjson::ondemand::parser parser;
    // simdjson reads in blocks past the end of the text, so it needs this padded copy. The
    // document points into both the parser and the copy, so both are declared before it and
    // outlive it.
    const simdjson::padded_string padded(json);
    simdjson::ondemand::document document;
    Check(parser.iterate(padded).get(document), "Not JSON");
    simdjson::ondemand::json_type type {};
    Check(document.type().get(type), "Not JSON");
    if (type != simdjson::ondemand::json_type::array)
        throw CatalogueError(std::string("The list is a JSON ") + TypeName(type) + ", not an array");
    simdjson::ondemand::array array;
    Check(document.get_array().get(array), "Not a JSON array");
    // Counts from 0 for the error text: [{}, 5] fails with "Element [1] is a JSON number, not an
    // object". An empty array passes.
    size_t index = 0;
    for (auto element : array) {
        simdjson::ondemand::value value;
        // The parser works lazily, so a syntax error can surface in the middle of the loop and
        // each step is checked.
        Check(element.get(value), "Not JSON");
        simdjson::ondemand::json_type elementType {};
        Check(value.type().get(elementType), "Not JSON");
        if (elementType != simdjson::ondemand::json_type::object)
            throw CatalogueError("Element [" + std::to_string(index) + "] is a JSON " + TypeName(elementType)
                + ", not an object");
        ++index;
    }
}

bool LoadStoreList(std::string_view json, const StoreListNames& names, const std::function<void()>& take)
{
    // Both steps share one try, so what `take` throws is reported like a failed check. The old
    // list survives only if `take` installs the new one as its last step.
    try {
        RequireObjectArray(json);
        take();
        return true;
    } catch (const std::exception& error) {
        if (Log::canError)
            Log::Error("[" + std::string(names.tag) + "] Error loading " + std::string(names.what) + " JSON ["
                + error.what() + "]");
        Events::Message().Send(std::string(names.message) + "\n\n" + error.what());
        return false;
    }
}

void DownloadStoreList(
    const std::string& url, std::string_view cacheFile, std::function<void(const std::string& text)> take)
{
    auto request = ContentServer::DownloadFileTo(url, Cache::TempFilePath(cacheFile));
    // The handler runs after this function has returned, so it owns a string copy of the file
    // name; the view could be dangling by then.
    ContentServerRequestExt::OnComplete(request,
        [file = std::string(cacheFile), take = std::move(take)](
            bool success, const std::string&, const std::string&) {
            ThreadDispatcher::RunOnMainThread(
                [success, file, take] {
                    // Taken after a failed download too; only the use of the text depends on
                    // success.
                    const auto text = Cache::TakeTempFile(file);
                    if (success && text)
                        take(*text);
                },
                /*addIfAppPaused=*/true);
        });
}

} // namespace podium
