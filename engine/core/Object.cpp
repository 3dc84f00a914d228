/*
 * Gives each object its identity: an id from a process-wide atomic counter and a liveness token of
 * its own, which copies do not share. The helpers below serve Ref when an access is refused or
 * fails.
 */
#include "engine/core/Object.h"

#include "engine/core/LogSink.h"
#include "engine/core/Ref.h"
#include "engine/core/Thread.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>

namespace engine {

namespace {

std::atomic<int32_t>& LastInstanceId()
{
    // Starts at zero and is incremented before use, so the first id is 1.
    static std::atomic<int32_t> lastId { 0 };
    return lastId;
}

std::shared_ptr<const void> NewLiveness()
{
    // Only the token's ownership matters, not the character in it.
    return std::make_shared<const char>('\0');
}

} // namespace

Object::Object()
    : _instanceId(++LastInstanceId())
    , _liveness(NewLiveness())
{
}

Object::Object(std::string name)
    : _instanceId(++LastInstanceId())
    , _name(std::move(name))
    , _liveness(NewLiveness())
{
}

Object::Object(const Object& other)
    : _instanceId(++LastInstanceId())
    , _name(other._name)
    , _liveness(NewLiveness())
{
}

Object::~Object() = default;

namespace detail {

bool RefAccessAllowed()
{
    if (IsMainThread())
        return true;
    LogSink::Error("[Ref] get() called off the main thread; reads as null");
    return false;
}

std::string Demangle(const char* mangled)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // A name that cannot be demangled is returned as it came.
    if (status != 0 || !demangled)
        return mangled;
    std::string result(demangled);
    // The buffer comes from malloc, so free must release it.
    std::free(demangled);
    return result;
}

void ThrowDeadRef(const char* typeName)
{
    throw DeadRefError("dereferenced a destroyed " + Demangle(typeName));
}

} // namespace detail

} // namespace engine
