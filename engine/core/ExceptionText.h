#pragma once

#include <exception>
#include <string>

namespace engine {

// What a caught exception says, for a log line: what() of a std::exception, otherwise the name of the
// thrown type ("unknown exception of type int"), so a catch-all reports what it caught. Call it inside a
// catch block for the exception being handled, or pass one kept from there.
std::string ExceptionText(std::exception_ptr exception = std::current_exception());

} // namespace engine
