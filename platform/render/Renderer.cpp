// Renderer: draws one RenderFrame. The passes, in order:
//   1. clear the whole drawable to the letterbox colour, then limit drawing to the viewport
//   2. opaque meshes, near to far (depth written), so hidden pixels are never shaded; closed
//      ones seen from outside without their back faces
//   3. background gradient on the far plane, filling only what the meshes left
//   4. contact shadows on the ground (depth tested, not written)
//   5. transparent meshes, back to front, front faces only
//   6. world particles, back to front; then screen-space particles over everything
//   7. without multisampling, passes 2-6 went into the edge filter's target: filtered into place
// Meshes are uploaded once per (shape, parameters, deformation) with their blend target beside
// the base, so a blend weight costs one uniform. Round shapes are drawn with as many segments
// as their size on screen needs (detailFor), so many small balls cost what few large ones do.
// Frames of nothing but the background (the loading screen) warm the driver, one pass a frame
// (see Warming), so that a level's first frames do not wait for the driver's code generation.
#include "platform/render/EdgeFilter.h"
#include "platform/render/RenderGeometry.h"
#include "platform/render/RenderShaders.h"

#include <cstdio>

#include "platform/render/Gl.h"
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace engine {

namespace {

struct CacheKey {
    MeshKey mesh;
    Deformation deformation;
    bool operator==(const CacheKey&) const = default;
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const { return MeshKeyHash()(key.mesh) * 7 + std::size_t(key.deformation); }
};

struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
    glm::vec3 baseMin, baseMax, targetMin, targetMax;
};

void deleteMesh(const GpuMesh& gpu) {  // GL ignores the zero names of a mesh never made
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
}

struct BlendVertex {
    glm::vec3 basePosition, baseNormal, targetPosition, targetNormal;
};

struct MeshUniforms {
    GLint model, normalMatrix, viewProjection, blend, color, smoothness, unlit, cameraPosition, keyDirection, keyColor,
        keyIntensity, skyAmbient, groundAmbient;
};

struct ShadowVertex {
    glm::vec3 position;
    glm::vec2 local;
    glm::vec3 params;
};

// A dynamic vertex buffer of quads sharing the renderer's quad index buffer.
struct QuadBatch {
    GLuint vao = 0, vertexBuffer = 0;
    GLsizeiptr capacity = 0;  // bytes
};

void attribute(GLuint index, int components, GLsizei stride, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace

struct Renderer::State {
    bool gles = false;
    std::string error;
    // Every frame draws the background; the others are linked by the first frame that draws
    // with them (the loading screen draws the background alone).
    GLuint backgroundProgram = 0;
    LinkOnUse meshProgram, shadowProgram, spriteProgram;
    MeshUniforms mesh{};
    GLint backgroundTop = -1, backgroundBottom = -1;
    GLint shadowViewProjection = -1, shadowColor = -1;
    GLint spriteViewProjection = -1;
    GLuint emptyVao = 0;
    GLuint quadIndices = 0;
    std::size_t quadIndexCapacity = 0;  // quads
    QuadBatch shadows, sprites;
    std::unordered_map<CacheKey, GpuMesh, CacheKeyHash> meshes;
    EdgeFilter filter;  // smooths a frame drawn without multisampling
    RenderStats stats;
    // Scratch lists kept between frames so that a steady scene allocates nothing.
    std::vector<int> opaque, transparent;
    std::vector<float> depths;
    std::vector<MeshKey> detail;  // per mesh of the frame: its key at the detail its size needs
    std::vector<ShadowVertex> shadowVertices;
    std::vector<ParticleSprite> worldSprites, screenSprites;
    std::vector<SpriteVertex> spriteVertices;
    int framesDrawn = 0;
    int warmStep = 0;  // the next of the warming passes (warmPass)
    GpuMesh warmMesh;  // one triangle of the meshes' vertex layout, all at one point

    GLuint link(const char* name, const char* vertexBody, const char* fragmentBody);
    GLuint useMesh();
    GLuint useShadow();
    GLuint useSprite();
    const GpuMesh& meshFor(const MeshKey& key, Deformation deformation);
    void reserveQuads(std::size_t quads);
    void uploadQuads(QuadBatch& batch, const void* data, std::size_t bytes);
    void drawMesh(const MeshDraw& draw, const GpuMesh& gpu);
    void beginShadows(const glm::mat4& viewProjection);
    void drawShadows(const RenderFrame& frame, const glm::mat4& viewProjection);
    void drawSprites(std::vector<ParticleSprite>& list, const glm::mat4& viewProjection, const glm::mat4& view,
                     bool screenSpace);
    void warmPass(int step, GLint target, const Viewport& vp, bool filtering);
};

// ---------------------------------------------------------------------------------------------
// Creation

Renderer::Renderer() = default;
Renderer::~Renderer() { destroy(); }

bool Renderer::create() {
    destroy();
    auto s = std::make_unique<State>();
    s->gles = !glIsDesktop();
    // The background's program stands for them all: a renderer whose GL cannot link it draws
    // nothing, so it does not start.
    std::string why;
    s->backgroundProgram = buildProgram("background", kBackgroundVertexShader, kBackgroundFragmentShader, s->gles, &why);
    if (!s->backgroundProgram) {
        failure = why;
        return false;
    }
    s->backgroundTop = glGetUniformLocation(s->backgroundProgram, "topColor");
    s->backgroundBottom = glGetUniformLocation(s->backgroundProgram, "bottomColor");

    glGenVertexArrays(1, &s->emptyVao);  // core profiles draw nothing without a bound array
    glGenBuffers(1, &s->quadIndices);

    glGenVertexArrays(1, &s->shadows.vao);
    glGenBuffers(1, &s->shadows.vertexBuffer);
    glBindVertexArray(s->shadows.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s->shadows.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s->quadIndices);
    attribute(0, 3, sizeof(ShadowVertex), offsetof(ShadowVertex, position));
    attribute(1, 2, sizeof(ShadowVertex), offsetof(ShadowVertex, local));
    attribute(2, 3, sizeof(ShadowVertex), offsetof(ShadowVertex, params));

    glGenVertexArrays(1, &s->sprites.vao);
    glGenBuffers(1, &s->sprites.vertexBuffer);
    glBindVertexArray(s->sprites.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s->sprites.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s->quadIndices);
    attribute(0, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, position));
    attribute(1, 2, sizeof(SpriteVertex), offsetof(SpriteVertex, corner));
    attribute(2, 4, sizeof(SpriteVertex), offsetof(SpriteVertex, color));
    attribute(3, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, params));
    glBindVertexArray(0);

    s->filter.create(s->gles);

    state = std::move(s);
    failure.clear();
    return true;
}

void Renderer::destroy() {
    if (!state) return;
    for (const auto& entry : state->meshes) deleteMesh(entry.second);
    deleteMesh(state->warmMesh);
    for (QuadBatch* batch : {&state->shadows, &state->sprites}) {
        glDeleteVertexArrays(1, &batch->vao);
        glDeleteBuffers(1, &batch->vertexBuffer);
    }
    glDeleteBuffers(1, &state->quadIndices);
    glDeleteVertexArrays(1, &state->emptyVao);
    state->filter.destroy();
    glDeleteProgram(state->backgroundProgram);
    for (LinkOnUse* program : {&state->meshProgram, &state->shadowProgram, &state->spriteProgram}) program->destroy();
    state.reset();
}

bool Renderer::isCreated() const { return state != nullptr; }
const std::string& Renderer::error() const { return failure; }
RenderStats Renderer::stats() const { return state ? state->stats : RenderStats{}; }
std::size_t Renderer::cachedMeshCount() const { return state ? state->meshes.size() : 0; }
int Renderer::linkedPrograms() const {
    if (!state) return 0;
    int linked = state->backgroundProgram != 0;
    for (const LinkOnUse* program : {&state->meshProgram, &state->shadowProgram, &state->spriteProgram})
        linked += program->program() != 0;
    return linked + (state->filter.linked() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Programs linked on first use

// A program that does not link is told once; what it draws is then left out of every frame.
GLuint Renderer::State::link(const char* name, const char* vertexBody, const char* fragmentBody) {
    std::string why;
    const GLuint program = buildProgram(name, vertexBody, fragmentBody, gles, &why);
    if (!program) std::fprintf(stderr, "render: %s; what it draws is left out\n", why.c_str());
    return program;
}

GLuint Renderer::State::useMesh() {
    return meshProgram.use([this] {
        const GLuint m = link("mesh", kMeshVertexShader, kMeshFragmentShader);
        auto at = [m](const char* name) { return glGetUniformLocation(m, name); };
        if (m)
            mesh = {at("model"),        at("normalMatrix"), at("viewProjection"), at("blend"),        at("color"),
                    at("smoothness"),   at("unlit"),        at("cameraPosition"), at("keyDirection"), at("keyColor"),
                    at("keyIntensity"), at("skyAmbient"),   at("groundAmbient")};
        return m;
    });
}

GLuint Renderer::State::useShadow() {
    return shadowProgram.use([this] {
        const GLuint p = link("shadow", kShadowVertexShader, kShadowFragmentShader);
        if (p) {
            shadowViewProjection = glGetUniformLocation(p, "viewProjection");
            shadowColor = glGetUniformLocation(p, "shadowColor");
        }
        return p;
    });
}

GLuint Renderer::State::useSprite() {
    return spriteProgram.use([this] {
        const GLuint p = link("sprite", kSpriteVertexShader, kSpriteFragmentShader);
        if (p) spriteViewProjection = glGetUniformLocation(p, "viewProjection");
        return p;
    });
}

// ---------------------------------------------------------------------------------------------
// Buffers

namespace {

GpuMesh uploadMesh(const BlendMesh& blend) {
    std::vector<BlendVertex> vertices(blend.base.vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = {blend.base.vertices[i].position, blend.base.vertices[i].normal, blend.target.vertices[i].position,
                       blend.target.vertices[i].normal};
    }
    GpuMesh gpu;
    gpu.indexCount = GLsizei(blend.base.indices.size());
    gpu.baseMin = blend.base.boundsMin;
    gpu.baseMax = blend.base.boundsMax;
    gpu.targetMin = blend.target.boundsMin;
    gpu.targetMax = blend.target.boundsMax;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(BlendVertex)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(blend.base.indices.size() * sizeof(std::uint32_t)),
                 blend.base.indices.data(), GL_STATIC_DRAW);
    attribute(0, 3, sizeof(BlendVertex), offsetof(BlendVertex, basePosition));
    attribute(1, 3, sizeof(BlendVertex), offsetof(BlendVertex, baseNormal));
    attribute(2, 3, sizeof(BlendVertex), offsetof(BlendVertex, targetPosition));
    attribute(3, 3, sizeof(BlendVertex), offsetof(BlendVertex, targetNormal));
    glBindVertexArray(0);
    return gpu;
}

}  // namespace

const GpuMesh& Renderer::State::meshFor(const MeshKey& key, Deformation deformation) {
    const CacheKey cacheKey{key, deformation};
    const auto found = meshes.find(cacheKey);
    if (found != meshes.end()) return found->second;
    const MeshData data = generateMesh(key, deformation != Deformation::None);
    return meshes.emplace(cacheKey, uploadMesh(makeBlendMesh(data, deformation))).first->second;
}

void Renderer::State::reserveQuads(std::size_t quads) {
    if (quads <= quadIndexCapacity) return;
    const std::size_t capacity = std::max<std::size_t>(quads, std::max<std::size_t>(256, quadIndexCapacity * 2));
    std::vector<std::uint32_t> indices(capacity * 6);
    for (std::size_t q = 0; q < capacity; ++q) {
        const auto first = std::uint32_t(q * 4);
        const std::uint32_t quad[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
        std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(q * 6));
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);
    quadIndexCapacity = capacity;
}

void Renderer::State::uploadQuads(QuadBatch& batch, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, batch.vertexBuffer);
    if (GLsizeiptr(bytes) > batch.capacity) {
        batch.capacity = std::max(GLsizeiptr(bytes), batch.capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, batch.capacity, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

// ---------------------------------------------------------------------------------------------
// Warming
//
// A driver may generate the code for a program in a given state only at its first draw; a
// software rasterizer (llvmpipe) takes about 2 ms for each, which would otherwise land in the
// first frames of the first level. Frames of nothing but the background (the loading screen)
// have that time to spare, so each of them after the first (which the start waits for) draws one
// of the passes of a frame with meshes: the pass's programs in its state and into its target,
// with geometry that covers no pixel.

namespace {

constexpr int kWarmPasses = 4;

}  // namespace

void Renderer::State::warmPass(int step, GLint target, const Viewport& vp, bool filtering) {
    if (!warmMesh.vao) {
        BlendMesh point;  // every corner at the origin, so the triangle has no area
        point.base.vertices.assign(3, MeshVertex{glm::vec3(0.0f), glm::vec3(0, 1, 0)});
        point.base.indices = {0, 1, 2};
        point.target = point.base;
        warmMesh = uploadMesh(point);
    }
    if (filtering) {
        filter.begin(vp.width, vp.height);
        glViewport(0, 0, vp.width, vp.height);
        glScissor(0, 0, vp.width, vp.height);
    } else {
        glViewport(vp.x, vp.y, vp.width, vp.height);
        glScissor(vp.x, vp.y, vp.width, vp.height);
    }
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 identity(1.0f);
    const glm::mat3 normals(1.0f);
    auto drawPointMesh = [&] {
        if (!useMesh()) return;
        glUniformMatrix4fv(mesh.model, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(mesh.normalMatrix, 1, GL_FALSE, glm::value_ptr(normals));
        glBindVertexArray(warmMesh.vao);
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
    };
    // Four corners at one point: a quad of no area for the shadow and sprite batches.
    auto drawPointQuad = [&](QuadBatch& batch, std::size_t vertexBytes) {
        reserveQuads(1);
        const std::vector<std::uint8_t> zeros(vertexBytes * 4, 0);
        uploadQuads(batch, zeros.data(), zeros.size());
        glBindVertexArray(batch.vao);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    };
    switch (step) {
        case 0:  // opaque meshes, then the background (drawn whole: the filter's target is scratch)
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            drawPointMesh();
            if (filtering) {
                glDepthMask(GL_FALSE);
                glUseProgram(backgroundProgram);
                glBindVertexArray(emptyVao);
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
            break;
        case 1:  // contact shadows, then transparent meshes
            if (useShadow()) {
                beginShadows(identity);
                drawPointQuad(shadows, sizeof(ShadowVertex));
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            drawPointMesh();
            glDisable(GL_CULL_FACE);
            break;
        case 2:  // world particles, then screen-space ones
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            if (!useSprite()) break;
            drawPointQuad(sprites, sizeof(SpriteVertex));
            glDisable(GL_DEPTH_TEST);
            drawPointQuad(sprites, sizeof(SpriteVertex));
            break;
        case 3:  // the edge filter's own pass into the frame's target, scissored to nothing
            if (!filtering) break;
            glScissor(vp.x, vp.y, 0, 0);
            filter.end(GLuint(target), vp);
            break;
        default: break;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
}

// ---------------------------------------------------------------------------------------------
// Passes

namespace {

// Whether none of a mesh's back faces can show: every shape but the plane is closed, and a split
// opens it; from inside it, or with the near plane cutting into it, its back faces are what shows.
// The test is its bounding sphere (as detailFor's, bulged by a deformation) and the near distance.
bool seenFromOutside(const MeshDraw& draw, const glm::vec3& cameraPosition, const glm::mat4& projection) {
    if (draw.mesh.shape == MeshShape::Plane || draw.deformation == Deformation::Split) return false;
    float radius = 0.5f * std::sqrt(3.0f) *
                   std::max({glm::length(glm::vec3(draw.model[0])), glm::length(glm::vec3(draw.model[1])),
                             glm::length(glm::vec3(draw.model[2]))});
    if (draw.deformation != Deformation::None) radius *= 1.5f;
    // The near plane's distance from a perspective projection; an orthographic one cuts nothing
    // that its own depth range does not.
    const float near = projection[3][3] == 0.0f ? projection[3][2] / (projection[2][2] - 1.0f) : 0.0f;
    return glm::length(cameraPosition - glm::vec3(draw.model[3])) > radius + std::abs(near);
}

}  // namespace

void Renderer::State::drawMesh(const MeshDraw& draw, const GpuMesh& gpu) {
    const glm::mat3 linear(draw.model);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirroring scale turns the winding around; keep gl_FrontFacing meaning "outside".
    glFrontFace(glm::determinant(linear) < 0.0f ? GL_CW : GL_CCW);
    glUniformMatrix4fv(mesh.model, 1, GL_FALSE, glm::value_ptr(draw.model));
    glUniformMatrix3fv(mesh.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform1f(mesh.blend, draw.deformation == Deformation::None ? 0.0f : blendFactor(draw.deformation, draw.blendWeight));
    const glm::vec3 albedo = glm::pow(glm::max(glm::vec3(draw.material.color), glm::vec3(0.0f)), glm::vec3(2.2f));
    glUniform4f(mesh.color, albedo.r, albedo.g, albedo.b, draw.material.color.a);
    glUniform1f(mesh.smoothness, draw.material.smoothness);
    glUniform1f(mesh.unlit, draw.material.unlit ? 1.0f : 0.0f);
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.meshDraws;
}

// With the shadows' program in use (useShadow).
void Renderer::State::beginShadows(const glm::mat4& viewProjection) {
    glUniformMatrix4fv(shadowViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(shadowColor, 0.16f, 0.13f, 0.30f);  // a cool violet reads softer than grey
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);  // over the floor it lies on, never through it
}

void Renderer::State::drawShadows(const RenderFrame& frame, const glm::mat4& viewProjection) {
    shadowVertices.clear();
    for (std::size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& draw = frame.meshes[i];
        if (!draw.castsShadow) continue;
        const GpuMesh& gpu = meshFor(detail[i], draw.deformation);
        const float t = draw.deformation == Deformation::None ? 0.0f : blendFactor(draw.deformation, draw.blendWeight);
        const glm::vec3 lo = glm::mix(gpu.baseMin, gpu.targetMin, t), hi = glm::mix(gpu.baseMax, gpu.targetMax, t);
        const std::optional<ShadowQuad> quad = contactShadow(draw, lo, hi, frame.shadows, frame.lights.keyDirection);
        if (!quad) continue;
        const glm::vec2 local[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const glm::vec3 params(quad->opacity, quad->roundness, quad->softness);
        for (int corner = 0; corner < 4; ++corner)
            shadowVertices.push_back({quad->corners[corner], local[corner] * kShadowQuadExtent, params});
    }
    if (shadowVertices.empty() || !useShadow()) return;
    const std::size_t quads = shadowVertices.size() / 4;
    reserveQuads(quads);
    uploadQuads(shadows, shadowVertices.data(), shadowVertices.size() * sizeof(ShadowVertex));

    beginShadows(viewProjection);
    glBindVertexArray(shadows.vao);
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats.shadowDraws = int(quads);
}

void Renderer::State::drawSprites(std::vector<ParticleSprite>& list, const glm::mat4& viewProjection, const glm::mat4& view,
                                  bool screenSpace) {
    if (list.empty() || !useSprite()) return;
    glm::vec3 right(1, 0, 0), up(0, 1, 0);
    if (!screenSpace) {
        right = glm::vec3(view[0][0], view[1][0], view[2][0]);
        up = glm::vec3(view[0][1], view[1][1], view[2][1]);
        // Back to front along the view axis; blending needs it, additive glows do not mind.
        const glm::vec3 forward(view[0][2], view[1][2], view[2][2]);
        std::stable_sort(list.begin(), list.end(), [&](const ParticleSprite& a, const ParticleSprite& b) {
            return glm::dot(a.position, forward) < glm::dot(b.position, forward);
        });
    }
    spriteVertices.clear();
    for (const ParticleSprite& sprite : list) appendSpriteQuad(sprite, right, up, &spriteVertices);
    reserveQuads(list.size());
    uploadQuads(sprites, spriteVertices.data(), spriteVertices.size() * sizeof(SpriteVertex));
    glUniformMatrix4fv(spriteViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(sprites.vao);
    glDrawElements(GL_TRIANGLES, GLsizei(list.size() * 6), GL_UNSIGNED_INT, nullptr);
    stats.particleSprites += int(list.size());
}

void Renderer::drawFrame(const RenderFrame& frame) {
    assert(state && "drawFrame needs a created Renderer (and its GL context current)");
    State& s = *state;
    s.stats = {};
    const Viewport& vp = frame.viewport;

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(frame.barColor.r, frame.barColor.g, frame.barColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (vp.width <= 0 || vp.height <= 0) return;
    // A target without multisampling gets the scene drawn into the edge filter's own target,
    // then filtered into the viewport.
    GLint target = 0, samples = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_SAMPLES, &samples);
    // Particles' sprites are gathered first: whether the frame goes through the edge filter
    // depends on them.
    s.worldSprites.clear();
    s.screenSprites.clear();
    for (const ParticleSystem* system : frame.particles) {
        if (!system) continue;
        system->appendSprites(system->settings().screenSpace ? &s.screenSprites : &s.worldSprites);
    }
    // The filter changes only the stairs along the edges of meshes and sprites; the background's
    // gradient stays as drawn. A frame with nothing but the background (the loading screen) is
    // therefore drawn straight into place: the same pixels, without the filter's target and pass.
    const bool onlyBackground = frame.meshes.empty() && s.worldSprites.empty() && s.screenSprites.empty();
    const bool filtered = samples == 0 && !onlyBackground && s.filter.ready();
    s.stats.filtered = filtered;
    Viewport scene = vp;
    if (filtered) {
        s.filter.begin(vp.width, vp.height);
        scene = {0, 0, vp.width, vp.height};
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);  // the background covers the colour
    }
    glViewport(scene.x, scene.y, scene.width, scene.height);
    glScissor(scene.x, scene.y, scene.width, scene.height);
    glEnable(GL_SCISSOR_TEST);

    // Meshes: split into opaque and transparent, the latter sorted far to near.
    const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
    const glm::vec3 cameraPosition = glm::vec3(glm::inverse(frame.camera.view)[3]);
    s.opaque.clear();
    s.transparent.clear();
    s.depths.assign(frame.meshes.size(), 0.0f);
    s.detail.clear();
    for (std::size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& draw = frame.meshes[i];
        s.detail.push_back(detailFor(draw, frame.camera, vp.height));
        if (draw.material.color.a <= 0.0f) continue;
        s.depths[i] = (frame.camera.view * draw.model[3]).z;  // more negative = farther
        if (draw.material.color.a >= 0.999f) {
            s.opaque.push_back(int(i));
        } else {
            s.transparent.push_back(int(i));
        }
    }
    // Opaque near to far: what the depth test hides is then never shaded, which is most of the
    // cost of a frame on a software rasterizer.
    std::stable_sort(s.opaque.begin(), s.opaque.end(),
                     [&](int a, int b) { return s.depths[std::size_t(a)] > s.depths[std::size_t(b)]; });
    std::stable_sort(s.transparent.begin(), s.transparent.end(),
                     [&](int a, int b) { return s.depths[std::size_t(a)] < s.depths[std::size_t(b)]; });

    const bool meshes = (!s.opaque.empty() || !s.transparent.empty()) && s.useMesh();
    if (meshes) {
        const Lights& lights = frame.lights;
        glUniformMatrix4fv(s.mesh.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(s.mesh.cameraPosition, 1, glm::value_ptr(cameraPosition));
        const glm::vec3 key = glm::normalize(lights.keyDirection);
        glUniform3fv(s.mesh.keyDirection, 1, glm::value_ptr(key));
        glUniform3fv(s.mesh.keyColor, 1, glm::value_ptr(lights.keyColor));
        glUniform1f(s.mesh.keyIntensity, lights.keyIntensity);
        glUniform3fv(s.mesh.skyAmbient, 1, glm::value_ptr(lights.skyAmbient));
        glUniform3fv(s.mesh.groundAmbient, 1, glm::value_ptr(lights.groundAmbient));
    } else {
        s.opaque.clear();
        s.transparent.clear();
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // A closed mesh seen from outside hides its back faces behind its front ones, so they are
    // culled instead of rasterized and depth-tested (half its triangles, most of them pixels wide).
    bool culling = false;
    for (int i : s.opaque) {
        const MeshDraw& draw = frame.meshes[std::size_t(i)];
        const bool cull = seenFromOutside(draw, cameraPosition, frame.camera.projection);
        if (cull != culling) {
            culling = cull;
            if (cull) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
        s.stats.culledDraws += cull ? 1 : 0;
        s.drawMesh(draw, s.meshFor(s.detail[std::size_t(i)], draw.deformation));
    }
    glDisable(GL_CULL_FACE);

    // Background, behind everything: where a mesh already stands the depth test skips it.
    glDepthMask(GL_FALSE);
    glUseProgram(s.backgroundProgram);
    glUniform4fv(s.backgroundTop, 1, glm::value_ptr(frame.background.top));
    glUniform4fv(s.backgroundBottom, 1, glm::value_ptr(frame.background.bottom));
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // Everything from here on blends, premultiplied, over what is already drawn.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    s.drawShadows(frame, viewProjection);

    if (!s.transparent.empty()) {
        s.useMesh();
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        // Front faces only: alpha says how much of what is behind shows through.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (int i : s.transparent) {
            const MeshDraw& draw = frame.meshes[std::size_t(i)];
            s.drawMesh(draw, s.meshFor(s.detail[std::size_t(i)], draw.deformation));
        }
        glDisable(GL_CULL_FACE);
    }
    glFrontFace(GL_CCW);

    // Particles.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    s.drawSprites(s.worldSprites, viewProjection, frame.camera.view, false);
    glDisable(GL_DEPTH_TEST);
    const glm::mat4 canvas = glm::ortho(0.0f, frame.canvasSize.x, 0.0f, frame.canvasSize.y, -1.0f, 1.0f);
    s.drawSprites(s.screenSprites, canvas, glm::mat4(1.0f), true);

    if (filtered) {
        glDisable(GL_SCISSOR_TEST);
        s.filter.end(GLuint(target), vp);
    }
    s.stats.spare = onlyBackground && s.framesDrawn > 0;
    if (s.stats.spare && s.warmStep < kWarmPasses) {
        s.stats.warmPass = s.warmStep;
        s.warmPass(s.warmStep++, target, vp, samples == 0 && s.filter.ready());
    }
    ++s.framesDrawn;

    // Leave the state a UI pass expects: the frame's viewport, no depth, premultiplied blending.
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
}

}  // namespace engine
