#pragma once

#include "engine/backend/gl/GlFunctions.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vector.h"

#include <cstdint>

namespace engine::gl {

// The vertex every draw uses, meshes and UI quads alike.
struct Vertex {
    float position[3];
    float uv[2];
    float color[4];
    float normal[3];
};

// Attribute slots of Vertex, bound before linking.
enum Attribute : GLuint {
    PositionAttribute = 0,
    UvAttribute = 1,
    ColorAttribute = 2,
    NormalAttribute = 3,
};

// Describes Vertex to the bound vertex array for the bound buffer.
void SetUpVertexLayout(const GlFunctions& gl);

// The one shader program: texture × vertex colour × tint, with the material's UV transform, and a fixed
// directional light for lit materials. Main thread, with the context current.
class GlProgram {
public:
    explicit GlProgram(const GlFunctions& gl);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool valid() const { return _program != 0; }
    void Use() const;
    void SetMvp(const Mat4& mvp) const;
    void SetModel(const Mat4& model) const;
    void SetTint(const Color& tint) const;
    void SetUvTransform(Vec2 scale, Vec2 offset) const;
    void SetLit(bool lit) const;

private:
    const GlFunctions& _gl;
    GLuint _program { 0 };
    GLint _mvp { -1 };
    GLint _model { -1 };
    GLint _tint { -1 };
    GLint _uvScale { -1 };
    GLint _uvOffset { -1 };
    GLint _lit { -1 };
    GLint _texture { -1 };
};

} // namespace engine::gl
