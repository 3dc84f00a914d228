/*
 * Draws a frame with OpenGL by sorting what the scene holds and passing it to helpers that own
 * programs, textures, meshes, labels and UI batches. Create builds those helpers in dependency
 * order and registers the upload callbacks. DrawFrame then prunes stale entries, splits UI items
 * by canvas space, clears the window, runs DrawCamera for each camera and finishes with the
 * screen-space items. DrawCamera picks the framebuffer, then feeds DrawOrder's list to
 * DrawRenderer. GL state such as the depth mask and bound framebuffer carries over between steps,
 * so each step sets what it relies on.
 */
#include "engine/backend/gl/GlRenderer.h"

#include "engine/backend/gl/GlFunctions.h"
#include "engine/backend/gl/GlMeshes.h"
#include "engine/backend/gl/GlProgram.h"
#include "engine/backend/gl/GlTextCache.h"
#include "engine/backend/gl/GlTextures.h"
#include "engine/backend/gl/GlUiPass.h"
#include "engine/core/LogSink.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "native-texture-loader/native_texture_loader.h"

#include <algorithm>
#include <string>

namespace engine::gl {

// Members are destroyed in reverse order, so the declaration order matters: the text cache deletes
// its images through `textures`, and the helpers hold references to `gl`, so both must outlive
// their users.
struct GlRenderer::State {
    GlFunctions gl;
    std::unique_ptr<GlProgram> program;
    std::unique_ptr<GlTextures> textures;
    std::unique_ptr<GlMeshes> meshes;
    std::unique_ptr<GlTextCache> text;
    std::unique_ptr<GlUiPass> ui;
    // Registered by address, so it has to stay in this heap-allocated State, which does not move
    // when its unique_ptr does.
    NtlUploader uploader {};
};

namespace {

// One renderer to draw. `skinned` records the concrete type behind the Component pointer, and
// DrawRenderer's static_cast depends on it being right.
struct Candidate {
    Component* renderer;
    bool skinned;
    bool transparent;
    float distance;
};

// Appends the renderers of type R that are enabled, have a mesh and lie on a layer in the camera's
// mask. There is no frustum test here, so those outside the view are submitted too.
template <typename R> void Collect(const Camera& camera, bool skinned, std::vector<Candidate>& candidates)
{
    const Vec3 eye = camera.transform().position();
    for (R* renderer : FindAll<R>(Inactive::Skip)) {
        if (!renderer->IsActiveAndEnabled() || !renderer->mesh())
            continue;
        if (!InLayerMask(camera.layerMask(), renderer->sceneObject().layer()))
            continue;
        // One transparent material puts the whole renderer in the transparent group; its opaque
        // submeshes still get opaque blend state in DrawRenderer.
        bool transparent = false;
        for (const auto& material : renderer->materials())
            transparent = transparent || (material && material->isTransparent());
        // Distance runs from the eye to the centre of the bounds, so large or interpenetrating
        // transparent objects are ordered only approximately.
        candidates.push_back({ renderer, skinned, transparent, Distance(renderer->bounds().center, eye) });
    }
}

// Opaque renderers in scene order, then transparent ones from the farthest to the nearest.
std::vector<Candidate> DrawOrder(const Camera& camera)
{
    std::vector<Candidate> candidates;
    Collect<MeshRenderer>(camera, false, candidates);
    Collect<SkinnedRenderer>(camera, true, candidates);
    // Both steps are stable, so opaque renderers and equally distant transparent ones keep their
    // collected order, meshes before skinned. Transparent distances 2, 9, 5 come out as 9, 5, 2.
    auto firstTransparent = std::stable_partition(
        candidates.begin(), candidates.end(), [](const Candidate& c) { return !c.transparent; });
    std::stable_sort(firstTransparent, candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.distance > b.distance; });
    return candidates;
}

// Looks up the parents, inactive ones included, and takes the space from the root canvas, so
// nested canvases follow their root. An item with no object or no canvas counts as screen space.
CanvasSpace SpaceOf(const UiDrawItem& item)
{
    SceneObject* object = item.object.get();
    Canvas* canvas = object ? object->FindInParents<Canvas>(Inactive::Include) : nullptr;
    return canvas ? canvas->rootCanvas().space() : CanvasSpace::Screen;
}

// Matches the uploader's callback signature; `context` is the GlTextures pointer that Create
// stored. Unusable input gives 0, as in UploadRgba.
int32_t UploadThroughGl(void* context, const uint8_t* rgba, int32_t width, int32_t height, int32_t mips)
{
    return static_cast<int32_t>(
        static_cast<GlTextures*>(context)->UploadRgba(rgba, width, height, mips != 0));
}

// Names cross this interface as signed integers, so zero and negatives are dropped before the cast
// to unsigned.
void DeleteThroughGl(void* context, int32_t name)
{
    if (name > 0)
        static_cast<GlTextures*>(context)->Delete(static_cast<uint32_t>(name));
}

// Back and front are judged by the clockwise winding that DrawFrame sets with glFrontFace.
void SetCull(const GlFunctions& gl, CullMode cull)
{
    if (cull == CullMode::None) {
        gl.glDisable(GL_CULL_FACE);
        return;
    }
    gl.glEnable(GL_CULL_FACE);
    gl.glCullFace(cull == CullMode::Back ? GL_BACK : GL_FRONT);
}

// Binds the geometry, then draws one submesh at a time with its own material state. The program
// must already be in use, and the mesh bind must succeed before DrawSubMesh. It may leave depth
// writes off, so later code sets the mask again.
void DrawRenderer(GlRenderer::State& state, const Candidate& candidate, const Mat4& viewProjection)
{
    const GlFunctions& gl = state.gl;
    const std::shared_ptr<Mesh>* mesh = nullptr;
    const std::vector<std::shared_ptr<Material>>* materials = nullptr;
    Mat4 model;
    if (candidate.skinned) {
        auto& renderer = static_cast<SkinnedRenderer&>(*candidate.renderer);
        if (!state.meshes->BindSkinned(renderer))
            return;
        mesh = &renderer.mesh();
        materials = &renderer.materials();
        model = Mat4::Identity(); // posed in world space
    } else {
        auto& renderer = static_cast<MeshRenderer&>(*candidate.renderer);
        if (!state.meshes->Bind(renderer.mesh()))
            return;
        mesh = &renderer.mesh();
        materials = &renderer.materials();
        model = renderer.transform().localToWorld();
    }
    // Also keeps `size() - 1` below from wrapping around. With three submeshes and two materials
    // the slots are 0, 1, 1.
    if (materials->empty())
        return;
    state.program->SetMvp(viewProjection * model);
    state.program->SetModel(model);
    for (int32_t subMesh = 0; subMesh < (*mesh)->subMeshCount(); ++subMesh) {
        // The last material serves the submeshes beyond the list.
        const size_t slot = std::min(static_cast<size_t>(subMesh), materials->size() - 1);
        const Material* material = (*materials)[slot].get();
        if (!material)
            continue;
        state.program->SetTint(material->color());
        state.program->SetUvTransform(material->uvScale(), material->uvOffset());
        state.program->SetLit(material->shader() == Shader::Lit);
        state.textures->Bind(material->texture().get());
        SetCull(gl, material->cull());
        if (material->isTransparent()) {
            gl.glEnable(GL_BLEND);
            // Transparent surfaces are still tested against depth but do not write it, so one
            // cannot hide another drawn after it.
            gl.glDepthMask(GL_FALSE);
        } else {
            gl.glDisable(GL_BLEND);
            gl.glDepthMask(GL_TRUE);
        }
        state.meshes->DrawSubMesh(*mesh, subMesh);
    }
}

// Draws one camera's view into its target or the window. A camera whose target cannot be bound is
// skipped, so its picture never lands in whatever framebuffer was bound before.
void DrawCamera(GlRenderer::State& state, Camera& camera, const std::vector<UiDrawItem>& worldItems)
{
    const GlFunctions& gl = state.gl;
    if (const auto& target = camera.target()) {
        if (!state.textures->BindTarget(*target))
            return;
        gl.glViewport(0, 0, target->width(), target->height());
    } else {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glViewport(0, 0, Render::windowWidth(), Render::windowHeight());
    }
    // glClear obeys both the scissor box and the depth mask, so leftovers from earlier drawing
    // would limit the clears below.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDepthMask(GL_TRUE);
    if (camera.clear() == CameraClear::Color) {
        const Color& background = camera.backgroundColor();
        gl.glClearColor(background.r, background.g, background.b, background.a);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clear() == CameraClear::Depth) {
        gl.glClear(GL_DEPTH_BUFFER_BIT);
    }
    const Mat4 viewProjection = camera.projection() * camera.worldToCamera();
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LEQUAL);
    // Alpha has its own source factor of ONE so that coverage adds up properly in a render
    // texture: alpha 0.5 over an opaque pixel gives 0.5 + 1 × 0.5 = 1, where SRC_ALPHA would give
    // 0.75.
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    state.program->Use();
    for (const Candidate& candidate : DrawOrder(camera))
        DrawRenderer(state, candidate, viewProjection);

    // World-space canvases the camera sees, over the scene and tested against its depth.
    gl.glDepthMask(GL_FALSE);
    state.ui->Begin(viewProjection, false, 0);
    for (const UiDrawItem& item : worldItems) {
        SceneObject* object = item.object.get();
        if (object && InLayerMask(camera.layerMask(), object->layer()))
            state.ui->Add(item);
    }
    state.ui->End();
    gl.glDepthMask(GL_TRUE);
    gl.glDisable(GL_DEPTH_TEST);
}

} // namespace

// Every early return happens before the uploader is registered, so a failed start leaves no
// callback pointing at freed state.
std::unique_ptr<GlRenderer> GlRenderer::Create(Lookup lookup)
{
    auto state = std::make_unique<State>();
    const char* missing = nullptr;
    if (!lookup || !state->gl.Load(lookup, &missing)) {
        LogSink::Error(
            std::string("[GL] OpenGL 3.3 core is not available [") + (missing ? missing : "no loader") + "]");
        return nullptr;
    }
    state->program = std::make_unique<GlProgram>(state->gl);
    if (!state->program->valid())
        return nullptr;
    state->textures = std::make_unique<GlTextures>(state->gl);
    state->meshes = std::make_unique<GlMeshes>(state->gl);
    state->text = std::make_unique<GlTextCache>(state->gl, *state->textures);
    // The UI pass takes references to the three helpers made above, so it is built last.
    state->ui = std::make_unique<GlUiPass>(state->gl, *state->program, *state->textures, *state->text);
    const auto* version = reinterpret_cast<const char*>(state->gl.glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(state->gl.glGetString(GL_RENDERER));
    LogSink::Info(std::string("[GL] ") + (version ? version : "?") + " on " + (renderer ? renderer : "?"));
    state->uploader = NtlUploader { state->textures.get(), UploadThroughGl, DeleteThroughGl };
    NtlSetUploader(&state->uploader);
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

GlRenderer::GlRenderer(std::unique_ptr<State> state)
    : _state(std::move(state))
{
}

// The body runs before `_state` is destroyed, so the library loses its callbacks while the
// textures they use still exist.
GlRenderer::~GlRenderer()
{
    NtlSetUploader(nullptr);
}

void GlRenderer::UploadTexture(Texture& texture)
{
    _state->textures->Upload(texture);
}

void GlRenderer::PrepareRenderTexture(RenderTexture& target)
{
    _state->textures->PrepareTarget(target);
}

void GlRenderer::DeleteTexture(uint32_t glName)
{
    _state->textures->Delete(glName);
}

// Pruning comes first, so that entries for objects gone since the last frame are released before
// anything is drawn.
void GlRenderer::DrawFrame()
{
    State& state = *_state;
    const GlFunctions& gl = state.gl;
    state.meshes->Prune();
    state.text->Prune();
    gl.glFrontFace(GL_CW); // a front face runs clockwise in the engine's left-handed space

    std::vector<UiDrawItem> screenItems;
    std::vector<UiDrawItem> worldItems;
    for (const UiDrawItem& item : Ui::drawList())
        (SpaceOf(item) == CanvasSpace::World ? worldItems : screenItems).push_back(item);

    const int32_t width = Render::windowWidth();
    const int32_t height = Render::windowHeight();
    // The window is cleared even when no camera draws to it, which leaves black behind the UI.
    // Cameras that clear only depth, or nothing, draw over this.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glViewport(0, 0, width, height);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDepthMask(GL_TRUE);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (Camera* camera : Camera::AllByOrder())
        DrawCamera(state, *camera, worldItems);

    // The last camera may have left its render texture and viewport bound, so both go back to the
    // window before the screen UI.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glViewport(0, 0, width, height);
    gl.glDisable(GL_DEPTH_TEST);
    // One unit is one pixel, and the wide depth range leaves room for UI elements moved or rotated
    // along z.
    const Mat4 pixels = Mat4::Orthographic(
        0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -10000.0f, 10000.0f);
    state.ui->Begin(pixels, true, height);
    for (const UiDrawItem& item : screenItems)
        state.ui->Add(item);
    state.ui->End();
}

// Reads back from the window framebuffer, whichever one was bound before, and leaves it bound. A
// window with no area gives an empty vector without touching GL.
std::vector<uint8_t> GlRenderer::ReadWindowPixels() const
{
    const GlFunctions& gl = _state->gl;
    const int32_t width = Render::windowWidth();
    const int32_t height = Render::windowHeight();
    // Widened before multiplying so the product is not computed in 32 bits; 1920 × 1080 needs
    // 8,294,400 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (pixels.empty())
        return pixels;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace engine::gl
