/*
 * Turns outside text and failures into pieces of a log line: Clip cuts and escapes a text, and
 * Describe names a failure's type and passes an exception's message through Clip.
 */
#include "link/LinkLog.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace podium {

std::string LinkLog::Clip(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string clipped;
    // The cut counts input bytes, before escaping, so the result can be longer than MaxLoggedText.
    const std::string_view kept = text.substr(0, MaxLoggedText);
    clipped.reserve(kept.size() + 16);
    for (const char character : kept) {
        // Unsigned, so bytes from 0x80 up do not compare as below 0x20 and pass unchanged. 0x1b is
        // written as \x1b, from Hex[1] and Hex[11].
        const auto byte = static_cast<unsigned char>(character);
        if (character == '\n')
            clipped += "\\n";
        else if (character == '\r')
            clipped += "\\r";
        else if (character == '\t')
            clipped += "\\t";
        else if (character == '\\')
            clipped += "\\\\";
        else if (byte < 0x20 || byte == 0x7f)
            clipped += std::string("\\x") + Hex[byte >> 4] + Hex[byte & 0xf];
        else
            clipped += character;
    }
    if (kept.size() < text.size())
        clipped += "... [" + std::to_string(text.size()) + " bytes]";
    return clipped;
}

std::string LinkLog::Describe(const std::exception& failure)
{
    // On a polymorphic reference typeid gives the object's actual class, not std::exception.
    const char* mangled = typeid(failure).name();
    int status = 0;
    // The demangler allocates with malloc, hence std::free; if it fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string text = status == 0 && demangled ? demangled.get() : mangled;
    if (const auto* system = dynamic_cast<const std::system_error*>(&failure))
        text += " [" + std::string(system->code().category().name()) + " "
            + std::to_string(system->code().value()) + "]";
    return text + ": " + Clip(failure.what());
}

std::string LinkLog::Describe(const std::error_code& error)
{
    return "std::system_error [" + std::string(error.category().name()) + " " + std::to_string(error.value())
        + "]: " + error.message();
}

} // namespace podium
