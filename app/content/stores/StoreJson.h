#pragma once

#include <string_view>

namespace podium {

// The stores' first check of a list from the server or a cache file: the text must be a JSON array
// whose every element is an object. A null document, a null element or a value of another kind throws
// CatalogueError with the reason, before anything is read or replaced. Any thread.
void RequireObjectArray(std::string_view json);

} // namespace podium
