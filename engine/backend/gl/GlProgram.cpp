#include "engine/backend/gl/GlProgram.h"

#include "engine/core/LogSink.h"

#include <cstddef>
#include <string>

namespace engine::gl {

namespace {

constexpr const char* VertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
out vec2 vUv;
out vec4 vColor;
out vec3 vNormal;
void main()
{
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vUv = aUv * uUvScale + uUvOffset;
    vColor = aColor;
    vNormal = mat3(uModel) * aNormal;
}
)";

constexpr const char* FragmentSource = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vNormal;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform int uLit;
out vec4 fragColor;
void main()
{
    vec4 color = texture(uTexture, vUv) * vColor * uTint;
    if (uLit != 0) {
        // A light from above, slightly behind the viewer, so models read as solid without a light setup.
        vec3 toLight = normalize(vec3(0.3, 0.8, -0.5));
        float lambert = max(dot(normalize(vNormal), toLight), 0.0);
        color.rgb *= 0.35 + 0.65 * lambert;
    }
    fragColor = color;
}
)";

GLuint Compile(const GlFunctions& gl, GLenum kind, const char* source)
{
    GLuint shader = gl.glCreateShader(kind);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    char log[1024] = {};
    gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    LogSink::Error(std::string("[GL] shader did not compile [") + log + "]");
    gl.glDeleteShader(shader);
    return 0;
}

} // namespace

void SetUpVertexLayout(const GlFunctions& gl)
{
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl.glEnableVertexAttribArray(PositionAttribute);
    gl.glVertexAttribPointer(PositionAttribute, 3, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(offsetof(Vertex, position)));
    gl.glEnableVertexAttribArray(UvAttribute);
    gl.glVertexAttribPointer(
        UvAttribute, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    gl.glEnableVertexAttribArray(ColorAttribute);
    gl.glVertexAttribPointer(ColorAttribute, 4, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(offsetof(Vertex, color)));
    gl.glEnableVertexAttribArray(NormalAttribute);
    gl.glVertexAttribPointer(NormalAttribute, 3, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
}

GlProgram::GlProgram(const GlFunctions& gl)
    : _gl(gl)
{
    GLuint vertex = Compile(gl, GL_VERTEX_SHADER, VertexSource);
    GLuint fragment = Compile(gl, GL_FRAGMENT_SHADER, FragmentSource);
    if (vertex && fragment) {
        _program = gl.glCreateProgram();
        gl.glAttachShader(_program, vertex);
        gl.glAttachShader(_program, fragment);
        gl.glLinkProgram(_program);
        GLint ok = 0;
        gl.glGetProgramiv(_program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            gl.glGetProgramInfoLog(_program, sizeof log, nullptr, log);
            LogSink::Error(std::string("[GL] shader program did not link [") + log + "]");
            gl.glDeleteProgram(_program);
            _program = 0;
        }
    }
    if (vertex)
        gl.glDeleteShader(vertex);
    if (fragment)
        gl.glDeleteShader(fragment);
    if (!_program)
        return;
    _mvp = gl.glGetUniformLocation(_program, "uMvp");
    _model = gl.glGetUniformLocation(_program, "uModel");
    _tint = gl.glGetUniformLocation(_program, "uTint");
    _uvScale = gl.glGetUniformLocation(_program, "uUvScale");
    _uvOffset = gl.glGetUniformLocation(_program, "uUvOffset");
    _lit = gl.glGetUniformLocation(_program, "uLit");
    _texture = gl.glGetUniformLocation(_program, "uTexture");
}

GlProgram::~GlProgram()
{
    if (_program)
        _gl.glDeleteProgram(_program);
}

void GlProgram::Use() const
{
    _gl.glUseProgram(_program);
    _gl.glUniform1i(_texture, 0);
}

void GlProgram::SetMvp(const Mat4& mvp) const
{
    _gl.glUniformMatrix4fv(_mvp, 1, GL_FALSE, mvp.m);
}

void GlProgram::SetModel(const Mat4& model) const
{
    _gl.glUniformMatrix4fv(_model, 1, GL_FALSE, model.m);
}

void GlProgram::SetTint(const Color& tint) const
{
    _gl.glUniform4f(_tint, tint.r, tint.g, tint.b, tint.a);
}

void GlProgram::SetUvTransform(Vec2 scale, Vec2 offset) const
{
    _gl.glUniform2f(_uvScale, scale.x, scale.y);
    _gl.glUniform2f(_uvOffset, offset.x, offset.y);
}

void GlProgram::SetLit(bool lit) const
{
    _gl.glUniform1i(_lit, lit ? 1 : 0);
}

} // namespace engine::gl
