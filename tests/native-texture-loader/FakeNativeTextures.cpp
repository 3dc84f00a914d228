/*
 * Replaces the native texture library with plain functions that keep requests in memory and record
 * each call. An enqueue creates a request, render events carrying its id bring it to done, and
 * until then its texture and size read as zero. Tests steer the outcome by scripting or failing an
 * id, changing the defaults or refusing an enqueue, and then inspect the recorded calls. The state
 * is one static object guarded by a mutex and shared by the whole process, so Reset has to run
 * between tests that must not affect each other.
 */
#include "FakeNativeTextures.h"

#include <map>
#include <mutex>

namespace ntl::testing {

namespace {

// The field order matters, because requests are filled by position in NewRequest, Script and Fail.
struct FakeRequest {
    int32_t eventsUntilDone { 1 };
    int32_t eventsSeen { 0 };
    int32_t texture { 0 };
    int32_t width { 0 };
    int32_t height { 0 };
    bool done { false };
};

struct FakeState {
    // Record, Find and NewRequest do not lock, so their callers must already hold this mutex. It
    // is not recursive: locking it again inside them would deadlock.
    std::mutex mutex;
    std::vector<FakeNativeTextures::Call> calls;
    std::map<int32_t, FakeRequest> requests;
    std::map<int32_t, FakeRequest> scripts; // for ids not enqueued yet
    int32_t lastId { 0 };
    int32_t lastTexture { 0 };
    int32_t defaultEvents { 1 };
    int32_t defaultWidth { 64 };
    int32_t defaultHeight { 64 };
    bool refuseNext { false };
    NtlLogCallback log { nullptr };
    std::vector<uint8_t> lastBytes;
};

FakeState& State()
{
    static FakeState state;
    return state;
}

void Record(FakeState& state, std::string function, std::vector<int64_t> arguments = {})
{
    state.calls.push_back({ std::move(function), std::move(arguments) });
}

// The pointer is good only while the lock is held and until the entry is erased; adding other
// requests does not move it.
FakeRequest* Find(FakeState& state, int32_t id)
{
    auto found = state.requests.find(id);
    return found == state.requests.end() ? nullptr : &found->second;
}

// Hands out ids from 1 upwards, or -1 once after RefuseNextEnqueue. A refused call uses up no id.
int32_t NewRequest(FakeState& state)
{
    if (state.refuseNext) {
        state.refuseNext = false;
        return -1;
    }
    const int32_t id = ++state.lastId;
    auto scripted = state.scripts.find(id);
    if (scripted != state.scripts.end()) {
        // A script serves one request and is then removed. It brings its own texture number, so
        // the counter below does not advance: with id 1 scripted and id 2 not, request 2 gets
        // texture 1.
        state.requests[id] = scripted->second;
        state.scripts.erase(scripted);
    } else {
        state.requests[id]
            = { state.defaultEvents, 0, ++state.lastTexture, state.defaultWidth, state.defaultHeight };
    }
    return id;
}

void FakeSetLogCallback(NtlLogCallback callback)
{
    std::lock_guard lock(State().mutex);
    State().log = callback;
    Record(State(), "SetLogCallback");
}

void FakeRenderEvent(int32_t id)
{
    std::lock_guard lock(State().mutex);
    Record(State(), "RenderEvent", { id });
    // With two events required, the first gives 1 >= 2 and leaves the request open, and the second
    // finishes it. Events for an unknown or finished request are recorded but change nothing.
    if (FakeRequest* request = Find(State(), id); request && !request->done)
        request->done = ++request->eventsSeen >= request->eventsUntilDone;
}

void FakeDeleteTexture(int32_t name)
{
    std::lock_guard lock(State().mutex);
    Record(State(), "DeleteTexture", { name });
}

NtlRenderEventFunc FakeGetRenderEventFunc()
{
    std::lock_guard lock(State().mutex);
    Record(State(), "GetRenderEventFunc");
    return FakeRenderEvent;
}

NtlRenderEventFunc FakeGetDeleteTextureFunc()
{
    std::lock_guard lock(State().mutex);
    Record(State(), "GetDeleteTextureFunc");
    return FakeDeleteTexture;
}

int32_t FakeEnqueueBytes(const void* data, int32_t size, int32_t maxSize, int32_t mips)
{
    std::lock_guard lock(State().mutex);
    Record(State(), "EnqueueBytes", { size, maxSize, mips });
    // The call is recorded before this check, so rejected calls are counted as well. They leave a
    // pending refusal in place for the next valid enqueue.
    if (!data || size <= 0)
        return -1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copied, so a test can compare the bytes after the caller has released its buffer.
    State().lastBytes.assign(bytes, bytes + size);
    return NewRequest(State());
}

int32_t FakeEnqueueFile(const char* path, int32_t maxSize, int32_t mips)
{
    std::lock_guard lock(State().mutex);
    // Recorded arguments are numbers only, so the path does not appear among them.
    Record(State(), "EnqueueFile", { maxSize, mips });
    if (!path || path[0] == '\0')
        return -1;
    return NewRequest(State());
}

int32_t FakeIsRequestDone(int32_t id)
{
    std::lock_guard lock(State().mutex);
    Record(State(), "IsRequestDone", { id });
    FakeRequest* request = Find(State(), id);
    // An unknown, cancelled or freed id reports done while its texture and size read as zero, so a
    // polling loop ends instead of waiting forever.
    return !request || request->done ? 1 : 0;
}

int32_t FakeGetRequestTexId(int32_t id)
{
    std::lock_guard lock(State().mutex);
    Record(State(), "GetRequestTexId", { id });
    FakeRequest* request = Find(State(), id);
    return request && request->done ? request->texture : 0;
}

int32_t FakeGetRequestWidth(int32_t id)
{
    std::lock_guard lock(State().mutex);
    Record(State(), "GetRequestWidth", { id });
    FakeRequest* request = Find(State(), id);
    return request && request->done ? request->width : 0;
}

int32_t FakeGetRequestHeight(int32_t id)
{
    std::lock_guard lock(State().mutex);
    Record(State(), "GetRequestHeight", { id });
    FakeRequest* request = Find(State(), id);
    return request && request->done ? request->height : 0;
}

void FakeCancelRequest(int32_t id)
{
    std::lock_guard lock(State().mutex);
    Record(State(), "CancelRequest", { id });
    // Cancelling and freeing have the same effect here and differ only in the recorded name. A
    // later render event for the id finds nothing.
    State().requests.erase(id);
}

void FakeFreeRequest(int32_t id)
{
    std::lock_guard lock(State().mutex);
    Record(State(), "FreeRequest", { id });
    State().requests.erase(id);
}

} // namespace

const NativeTextureApi* FakeNativeTextures::Api()
{
    // The functions are matched to the table's fields by position, so this order must follow the
    // declaration of NativeTextureApi.
    static const NativeTextureApi api = { FakeSetLogCallback, FakeGetRenderEventFunc,
        FakeGetDeleteTextureFunc, FakeEnqueueBytes, FakeEnqueueFile, FakeIsRequestDone, FakeGetRequestTexId,
        FakeGetRequestWidth, FakeGetRequestHeight, FakeCancelRequest, FakeFreeRequest };
    return &api;
}

void FakeNativeTextures::Reset()
{
    FakeState& state = State();
    std::lock_guard lock(state.mutex);
    state.calls.clear();
    state.requests.clear();
    state.scripts.clear();
    // Ids start again at 1, so scripts for fixed ids work the same in each test that resets first.
    state.lastId = 0;
    state.lastTexture = 0;
    state.defaultEvents = 1;
    state.defaultWidth = 64;
    state.defaultHeight = 64;
    state.refuseNext = false;
    state.log = nullptr;
    state.lastBytes.clear();
}

void FakeNativeTextures::SetDefaults(int32_t renderEventsUntilDone, int32_t width, int32_t height)
{
    // Applies to requests enqueued from now on; existing ones keep the values they were created
    // with.
    std::lock_guard lock(State().mutex);
    State().defaultEvents = renderEventsUntilDone;
    State().defaultWidth = width;
    State().defaultHeight = height;
}

void FakeNativeTextures::RefuseNextEnqueue()
{
    std::lock_guard lock(State().mutex);
    State().refuseNext = true;
}

void FakeNativeTextures::Script(
    int32_t id, int32_t renderEventsUntilDone, int32_t textureId, int32_t width, int32_t height)
{
    std::lock_guard lock(State().mutex);
    FakeRequest scripted { renderEventsUntilDone, 0, textureId, width, height };
    if (FakeRequest* request = Find(State(), id)) {
        // A request already in progress keeps its event count. With 2 events seen, a script asking
        // for 2 finishes it at once, and one asking for 3 leaves one event to go.
        scripted.eventsSeen = request->eventsSeen;
        scripted.done = scripted.eventsSeen >= renderEventsUntilDone;
        *request = scripted;
        return;
    }
    State().scripts[id] = scripted;
}

// Makes a request finish without a texture: done, with texture and size at zero.
void FakeNativeTextures::Fail(int32_t id)
{
    std::lock_guard lock(State().mutex);
    if (FakeRequest* request = Find(State(), id)) {
        request->texture = 0;
        request->width = 0;
        request->height = 0;
        // One more event finishes it, whatever was required before: after 3 events the target
        // becomes 4. A request that was already done stays done.
        request->eventsUntilDone = request->eventsSeen + 1;
        return;
    }
    State().scripts[id] = { 1, 0, 0, 0, 0 };
}

// Lets a test script a request before it exists. The forecast holds until another enqueue
// succeeds.
int32_t FakeNativeTextures::nextRequestId()
{
    std::lock_guard lock(State().mutex);
    return State().lastId + 1;
}

void FakeNativeTextures::EmitLog(const char* message, int32_t level)
{
    // The callback is copied under the lock and called after its release, so it may call back into
    // these functions without deadlocking.
    NtlLogCallback callback = nullptr;
    {
        std::lock_guard lock(State().mutex);
        callback = State().log;
    }
    if (callback)
        callback(message, level);
}

// Returns a copy, which the caller can walk without the lock while further calls are recorded.
std::vector<FakeNativeTextures::Call> FakeNativeTextures::calls()
{
    std::lock_guard lock(State().mutex);
    return State().calls;
}

int32_t FakeNativeTextures::CountCalls(const std::string& function)
{
    std::lock_guard lock(State().mutex);
    int32_t count = 0;
    for (const auto& call : State().calls)
        count += call.function == function ? 1 : 0;
    return count;
}

std::vector<uint8_t> FakeNativeTextures::lastBytes()
{
    std::lock_guard lock(State().mutex);
    return State().lastBytes;
}

} // namespace ntl::testing
