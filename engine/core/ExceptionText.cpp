#include "engine/core/ExceptionText.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace engine {

namespace {

// The type being handled in the innermost catch block, in source spelling where it can be demangled.
std::string HandledTypeName()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return "unknown type";
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

} // namespace

std::string ExceptionText(std::exception_ptr exception)
{
    if (!exception)
        return "no exception";
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception of type " + HandledTypeName();
    }
}

} // namespace engine
