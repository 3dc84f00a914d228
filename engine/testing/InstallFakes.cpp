// A test program that links the fakes has them as the fallbacks from start-up: players without a back
// end are FakeMediaPlayers and the importer without a back end is a fresh FakeModelImporter, as the
// headless tests expect.
#include "engine/media/Media.h"
#include "engine/model/ModelImporter.h"
#include "engine/testing/FakeMediaPlayer.h"
#include "engine/testing/FakeModelImporter.h"

namespace engine {
namespace {

[[maybe_unused]] const bool installed = [] {
    Media::SetFallbackFactory([](const std::string& name) { return std::make_unique<FakeMediaPlayer>(name); });
    ModelImporter::SetFallback([] { return std::make_unique<FakeModelImporter>(); });
    return true;
}();

} // namespace
} // namespace engine
