#pragma once

#include "engine/model/TextureMapper.h"

namespace podium {

// A texture hook for the model importer: it reports what the importer knows of a texture it could not
// decode and checks that the texture's file can be opened, and turns a decoded TIFF into the raw RGBA
// pixels the importer takes. Nothing hands it to the importer by default. Main thread only.
class ModelTextureMapper : public engine::TextureMapper {
public:
    void Map(engine::TextureLoadingContext& context) override;
    // Fills the context with the image as 8-bit RGBA rows bottom first; false (the context untouched)
    // when the image has no usable size or cannot be read.
    static bool ProcessTiffData(engine::TextureLoadingContext& context, engine::TiffImage& image);
};

} // namespace podium
