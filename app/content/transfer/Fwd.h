#pragma once

#include <cstdint>

// The transfer types, declared for headers that only point to them or take them by reference; their own
// headers define them.

namespace podium {

class FileDownloader;
class HttpPost;
enum class HttpRequestCompleteStatus : int32_t;
class MultipartFormDataStream;
class ProgressiveMultipartFormDataContent;

} // namespace podium
