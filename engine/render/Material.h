#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Texture;

enum class Shader : int32_t {
    Unlit,
    UnlitTransparent,
    Lit,
};

enum class CullMode : int32_t {
    Back,
    Front,
    None,
};

// How a renderer draws: a shader, a tint, a main texture with its UV transform (uv' = uv ⊙ uvScale +
// uvOffset: stereo packings show one eye this way) and the faces culled. An asset held by shared_ptr; a
// copy is a plain copy that shares the texture (std::make_shared<Material>(*templateMaterial)).
class Material {
public:
    Material() = default;
    explicit Material(Shader shader)
        : _shader(shader)
    {
    }

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    Shader shader() const { return _shader; }
    void setShader(Shader shader) { _shader = shader; }
    const Color& color() const { return _color; }
    void setColor(const Color& color) { _color = color; }
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void setTexture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
    Vec2 uvScale() const { return _uvScale; }
    void setUvScale(Vec2 scale) { _uvScale = scale; }
    Vec2 uvOffset() const { return _uvOffset; }
    void setUvOffset(Vec2 offset) { _uvOffset = offset; }
    CullMode cull() const { return _cull; }
    void setCull(CullMode cull) { _cull = cull; }
    // Drawn after the opaque ones, back to front.
    bool isTransparent() const { return _shader == Shader::UnlitTransparent; }

private:
    std::string _name;
    Shader _shader { Shader::Unlit };
    Color _color { Color::White() };
    std::shared_ptr<Texture> _texture;
    Vec2 _uvScale { 1.0f, 1.0f };
    Vec2 _uvOffset { 0.0f, 0.0f };
    CullMode _cull { CullMode::Back };
};

} // namespace engine
