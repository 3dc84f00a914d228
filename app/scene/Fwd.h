#pragma once

// The scene builder's types, declared for headers that only take them by reference; their own headers
// define them.

namespace podium {

struct Look;

} // namespace podium
