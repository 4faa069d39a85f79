// The GL side of UI drawing: two textures, one buffer, a draw call per run of quads of one kind.
// The shader body is written once, with a variant per kind chosen by a #define, and compiles as
// GLSL 3.30 core and as GLSL ES 3.00.

#include "platform/ui/draw/UiDraw.h"

#include "platform/render/Gl.h"
#include "platform/render/RenderShaders.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

namespace engine {

namespace {

// Uploads the sprite and font atlases once, then turns lists of quads, six vertices each, into
// draw calls in list order, so later quads land on top. load() has to succeed before anything
// draws: a non-zero `program` is the sign of it, and draw(), warmUp() and reloadFonts() do nothing
// without it. Each draw splits the list into runs that share a program, and a program is linked
// when a run first asks for it. GL state is read before drawing and mostly put back after.
// unload() frees everything and needs the GL context current.
const char* const kDesktopPrefix = "#version 330 core\n";
const char* const kEmbeddedPrefix = "#version 300 es\nprecision highp float;\n";

// Positions are pixels from the viewport's lower left corner, y upwards: in a viewport 540 wide, x
// = 270 gives 270 / 540 * 2 - 1 = 0, the middle. `vParams` is flat, so a triangle takes it from a
// single vertex; all six vertices of a quad must carry the same params.
const char* const kVertexBody = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
layout(location = 3) in vec2 local;
layout(location = 4) in vec4 params;
uniform vec2 viewportSize;
out vec2 vUv;
out vec4 vColour;
out vec2 vLocal;
flat out vec4 vParams;
void main() {
    vUv = uv;
    vColour = colour;
    vLocal = local;
    vParams = params;
    gl_Position = vec4(position / viewportSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// params: x kind (0 sprite, 1 distance-field text), y radial fill amount (1 = whole),
// z the field value text is drawn up to: 0.5 is the glyph's edge, lower values grow an outline,
// w a sprite's ramp number (0: grey).
const char* const kFragmentBody = R"(
uniform sampler2D sprites;
uniform sampler2D font;
uniform vec3 rampDark[RAMPS];
uniform vec3 rampLight[RAMPS];
in vec2 vUv;
in vec4 vColour;
in vec2 vLocal;
flat in vec4 vParams;
layout(location = 0) out vec4 fragColour;
const float TAU = 6.28318530718;

// How much of this pixel lies in the wedge that starts at the top and turns clockwise.
float radialCoverage(vec2 local, float amount) {
    vec2 d = local - 0.5;
    float angle = atan(d.x, d.y);
    if (angle < 0.0) angle += TAU;
    float end = amount * TAU;
    float inside = angle <= end ? min(angle, end - angle) : -min(angle - end, TAU - angle);
    float pixel = max(length(fwidth(local)), 1e-5);
    return clamp(inside * length(d) / pixel + 0.5, 0.0, 1.0);
}

vec4 textColour() {
    float field = texture(font, vUv).r;
    float smoothing = max(fwidth(field) * 0.5, 0.002);
    return vColour * smoothstep(vParams.z - smoothing, vParams.z + smoothing, field);
}

// The atlas holds grey and alpha, the grey premultiplied.
vec4 greyTexel(vec2 greyAlpha) { return vec4(greyAlpha.rrr, greyAlpha.g); }

// A coloured picture's grey through its ramp, premultiplied as the grey is.
vec4 rampTexel(vec2 greyAlpha) {
    int ramp = clamp(int(vParams.w + 0.5) - 1, 0, RAMPS - 1);
    vec3 dark = rampDark[ramp];
    return vec4(dark * greyAlpha.g + (rampLight[ramp] - dark) * greyAlpha.r, greyAlpha.g);
}

void main() {
#if KIND == 0
    fragColour = greyTexel(texture(sprites, vUv).rg) * vColour;
#elif KIND == 1
    fragColour = textColour();
#elif KIND == 3
    fragColour = rampTexel(texture(sprites, vUv).rg) * vColour;
#else
    // Both textures are read everywhere so that derivatives stay defined across quads.
    vec2 greyAlpha = texture(sprites, vUv).rg;
    vec4 sprite = vParams.w > 0.5 ? rampTexel(greyAlpha) : greyTexel(greyAlpha);
    vec4 text = textColour();
    vec4 colour = vParams.x > 0.5 ? text : sprite * vColour;
    fragColour = colour * radialCoverage(vLocal, vParams.y);
#endif
}
)";

// The kinds' defines, each with the length of the ramp arrays.
#define MORSELA_UI_DEFINES(kind) "#define KIND " #kind "\n#define RAMPS 8\n"
// The macro turns its text into a string and cannot read a C++ constant, so the 8 is written by
// hand. useProgram() uploads kMaxSpriteRamps entries into arrays of that length, and the build
// stops here if the two numbers part.
static_assert(kMaxSpriteRamps == 8, "RAMPS in the UI kinds' defines is kMaxSpriteRamps");
// Indexed by kind, so the order must match both programFor() and the #if chain in the fragment
// body: 0 grey sprite, 1 text, 2 the general one that handles everything including radial fills, 3
// sprite through a ramp.
const char* const kKindDefines[] = {MORSELA_UI_DEFINES(0), MORSELA_UI_DEFINES(1), MORSELA_UI_DEFINES(2),
                                    MORSELA_UI_DEFINES(3)};
#undef MORSELA_UI_DEFINES

// Which program a quad needs, from its first vertex.
int programFor(const UiVertex& vertex) {
    // Tested first because only kind 2 applies the radial fill, and it draws sprites and text
    // alike: text with y = 0.5 must go to 2, not to 1.
    if (vertex.params.y < 1.0f) return 2;
    if (vertex.params.x > 0.5f) return 1;
    return vertex.params.w > 0.5f ? 3 : 0;
}

// Returns 0 after printing the log when compiling fails; otherwise the caller owns the shader and
// has to delete it.
unsigned compileShader(GLenum type, const char* body, int kind) {
    // GL joins the three strings into one source. The #version line must come before everything
    // else, and KIND and RAMPS must be defined before the body uses them.
    const char* sources[3] = {glIsDesktop() ? kDesktopPrefix : kEmbeddedPrefix, kKindDefines[kind], body};
    unsigned shader = glCreateShader(type);
    glShaderSource(shader, 3, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "ui draw: %s shader does not compile: %s\n", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                     log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned compileAndLink(int kind) {
    // Both stages are compiled even if the first fails, so one run prints the errors of both.
    unsigned vertex = compileShader(GL_VERTEX_SHADER, kVertexBody, kind);
    unsigned fragment = compileShader(GL_FRAGMENT_SHADER, kFragmentBody, kind);
    unsigned program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            std::fprintf(stderr, "ui draw: shader program does not link: %s\n", log);
            glDeleteProgram(program);
            program = 0;
        }
        // Deleted while attached, a shader and its compiled form would live as long as the program.
        if (program) glDetachShader(program, vertex);
        if (program) glDetachShader(program, fragment);
    }
    // Reached on success and on failure alike: if only one stage compiled, that one is still freed
    // here.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return program;
}

unsigned linkProgram(int kind) {
    // Holds all the text the compiler will see, so a change to a prefix, a define or a body
    // changes this string too. The zero byte marks where the vertex source ends, so text moved
    // from one body to the other also counts as a change.
    const std::string sources = std::string(glIsDesktop() ? kDesktopPrefix : kEmbeddedPrefix) + kKindDefines[kind] +
                                kVertexBody + '\0' + kFragmentBody;
    return cachedProgram("ui kind " + std::to_string(kind), sources, [kind] { return compileAndLink(kind); });
}

// `levels`: the mip chain below level 0 when the caller has it (a software rasterizer spends
// longer making one than a start-up spends on everything else); otherwise GL makes it.
unsigned uploadTexture(GLenum internalFormat, GLenum format, int width, int height, const uint8_t* pixels, bool mipmaps,
                       const std::vector<std::vector<uint8_t>>* levels = nullptr) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default alignment of 4 would make GL expect padded rows: a one-byte-per-texel image 5
    // wide would be read 8 bytes a row and come out sheared. The setting is global and stays at 1
    // afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The levels and the filter are known before the first image goes in, so that the driver
    // makes the texture's storage once for them: told later, a software rasterizer keeps a
    // level-0-only copy beside the whole chain until the first draw.
    const bool givenLevels = mipmaps && levels && !levels->empty();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // `levels` leaves out level 0, so its size is also the number of the last level: three entries
    // mean levels 0 to 3. Without this limit a chain that stops before 1x1 would be incomplete and
    // could not be sampled with the mipmap filter.
    if (givenLevels) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels->size()));
    if (!mipmaps) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    if (givenLevels) {
        // Sizes follow GL's rule of halving, rounding down and stopping at 1: 100x30 gives 50x15,
        // 25x7, 12x3. Each entry must hold exactly the bytes of its size, because GL reads that
        // many without knowing the vector's length.
        int w = width, h = height;
        for (size_t i = 0; i < levels->size(); ++i) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            glTexImage2D(GL_TEXTURE_2D, GLint(i + 1), GLint(internalFormat), w, h, 0, format, GL_UNSIGNED_BYTE,
                         (*levels)[i].data());
        }
    } else if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    // The texture is still bound to the active unit; the callers unbind it.
    return texture;
}

// Works on whatever is bound: the vertex array records the format together with the current
// GL_ARRAY_BUFFER, so both must be bound first. With a buffer bound, the pointer argument is a
// byte offset into it.
void setAttribute(unsigned location, int components, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offset));
}

void setCapability(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

}  // namespace

UiRenderer::~UiRenderer() {
    // The context may already be gone at exit; unload() is the orderly way out.
}

// Can be called again to replace the assets, since it starts by unloading. Every failure leaves
// the renderer empty, with `program` at 0.
bool UiRenderer::load(const UiDrawAssets& assets) {
    unload();
    if (assets.sprites.pixels.empty()) {
        std::fprintf(stderr, "ui draw: the sprite atlas is empty; nothing to draw with\n");
        return false;
    }
    // The sprites' program stands for them all: without it nothing draws. Text's, the radial
    // fills' and the coloured pictures' are linked by the first frame that has such quads.
    program = useProgram(0);
    // Linking makes the program current in order to set its uniforms, so that is undone before the
    // result is checked.
    glUseProgram(0);
    if (!program) {
        unload();
        return false;
    }

    static_assert(kSpriteTexelBytes == 2, "the sprite texture is GL_RG8");
    spriteTexture = uploadTexture(GL_RG8, GL_RG, assets.sprites.width, assets.sprites.height, assets.sprites.pixels.data(),
                                  true, &assets.sprites.mipLevels);
    // useProgram() copies the ramps into a program when it links it. Kind 0 is already linked by
    // now but reads no ramps; kinds 2 and 3, which do, link after this line. Changing `ramps`
    // later would not reach a program that is already linked.
    ramps = assets.sprites.ramps;
    // Without fonts the text texture is one empty texel: text then draws nothing.
    static const uint8_t kNoField = 0;
    bool hasFont = !assets.fonts.pixels.empty();
    // The single texel also gives kind 2 something to read, as its shader samples both textures
    // for every quad. A field of 0 lies below the edge: with an edge of 0.5 and smoothing of
    // 0.002, smoothstep(0.498, 0.502, 0) is 0.
    fontTexture = uploadTexture(GL_R8, GL_RED, hasFont ? assets.fonts.width : 1, hasFont ? assets.fonts.height : 1,
                                hasFont ? assets.fonts.pixels.data() : &kNoField, false);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The first number of each call is the layout location in the vertex body, the second its
    // component count; a change to UiVertex or to the shader inputs has to be made in both places.
    setAttribute(0, 2, offsetof(UiVertex, position));
    setAttribute(1, 2, offsetof(UiVertex, uv));
    setAttribute(2, 4, offsetof(UiVertex, colour));
    setAttribute(3, 2, offsetof(UiVertex, local));
    setAttribute(4, 4, offsetof(UiVertex, params));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The buffer has a name but no storage yet; the first draw sizes it.
    bufferCapacity = 0;

    // The uploads and buffer calls above report nothing themselves, so one check at the end covers
    // them, and unload() clears away whatever was made.
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        std::fprintf(stderr, "ui draw: GL error 0x%04x while loading; UI drawing is off\n", error);
        unload();
        return false;
    }
    return true;
}

// Swaps the font texture alone. The programs need no relinking, because their samplers hold a
// texture unit number and not the texture's name.
bool UiRenderer::reloadFonts(const FontAtlas& fonts) {
    if (!program) return false;
    if (fontTexture) glDeleteTextures(1, &fontTexture);
    static const uint8_t kNoField = 0;
    const bool hasFont = !fonts.pixels.empty();
    fontTexture = uploadTexture(GL_R8, GL_RED, hasFont ? fonts.width : 1, hasFont ? fonts.height : 1,
                                hasFont ? fonts.pixels.data() : &kNoField, false);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Unlike in load(), an error is only reported to the caller; the renderer stays loaded.
    return glGetError() == GL_NO_ERROR;
}

// Returns 0 if the kind's program cannot be linked. drawVertices() sets a uniform straight after
// this returns, so it counts on the program being current by then.
unsigned UiRenderer::useProgram(int kind) {
    return programs[kind].use([this, kind] {
        const unsigned p = linkProgram(kind);
        if (p) {
            viewportSizeLocations[kind] = glGetUniformLocation(p, "viewportSize");
            // glUniform calls write to the current program, so this has to come before them. A
            // name the kind does not use has location -1, which GL ignores, so the same calls
            // serve all kinds.
            glUseProgram(p);
            // Units 0 and 1 are where drawVertices() binds the sprite and font textures.
            glUniform1i(glGetUniformLocation(p, "sprites"), 0);
            glUniform1i(glGetUniformLocation(p, "font"), 1);
            // Unset ramps run from black to white, which leaves a picture grey: rampTexel() with
            // grey 0.3 and alpha 0.5 gives 0 * 0.5 + (1 - 0) * 0.3 = 0.3, just as greyTexel()
            // does.
            std::vector<glm::vec3> dark(kMaxSpriteRamps, glm::vec3(0.0f)), light(kMaxSpriteRamps, glm::vec3(1.0f));
            // Ramps past kMaxSpriteRamps are dropped. A vertex names ramp i as i + 1 in params.w,
            // since 0 means grey.
            for (size_t i = 0; i < ramps.size() && i < dark.size(); ++i) {
                dark[i] = ramps[i].dark;
                light[i] = ramps[i].light;
            }
            glUniform3fv(glGetUniformLocation(p, "rampDark"), kMaxSpriteRamps, &dark[0].x);
            glUniform3fv(glGetUniformLocation(p, "rampLight"), kMaxSpriteRamps, &light[0].x);
        }
        return p;
    });
}

// Safe to repeat: names are zeroed once deleted, and zero names are skipped.
void UiRenderer::unload() {
    // `program` is a copy of the first entry's name, so it is freed here and only zeroed below.
    for (LinkOnUse& p : programs) p.destroy();
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (spriteTexture) glDeleteTextures(1, &spriteTexture);
    if (fontTexture) glDeleteTextures(1, &fontTexture);
    program = vertexArray = vertexBuffer = spriteTexture = fontTexture = 0;
    for (int& location : viewportSizeLocations) location = -1;
    ramps.clear();
    bufferCapacity = 0;
    drawCalls = 0;
}

void UiRenderer::draw(const UiDrawList& list, UiViewport viewport) { drawVertices(list.vertices(), viewport); }

// Draws one quad of each kind so that all programs are linked and used before a frame needs them.
// The quads have no area and leave no pixels. It needs a loaded renderer and a viewport that is
// not empty, or drawVertices() returns before linking anything.
void UiRenderer::warmUp(UiViewport viewport) {
    std::vector<UiVertex> quads(6 * kPrograms);  // every corner at the origin
    for (int kind = 0; kind < kPrograms; ++kind) {
        // The values are picked so that programFor() gives back the same kind: y = 0.5 leads to 2,
        // x = 1 to 1, w = 1 to 3 and none of these to 0. Neighbours differ, so each quad is a run
        // of its own.
        glm::vec4 params(float(kind == 1), 1.0f, 0.0f, 0.0f);
        if (kind == 2) params.y = 0.5f;
        if (kind == 3) params.w = 1.0f;
        for (int corner = 0; corner < 6; ++corner) quads[std::size_t(kind * 6 + corner)].params = params;
    }
    const int frameCalls = drawCalls;  // lastDrawCalls() stays the frame's
    drawVertices(quads, viewport);
    drawCalls = frameCalls;
}

void UiRenderer::drawVertices(const std::vector<UiVertex>& vertices, UiViewport viewport) {
    // Reset before the early return, so a frame that draws nothing counts as 0 calls.
    drawCalls = 0;
    if (!program || vertices.empty() || viewport.width <= 0 || viewport.height <= 0) return;

    GLboolean depthWasOn = glIsEnabled(GL_DEPTH_TEST), blendWasOn = glIsEnabled(GL_BLEND);
    GLboolean cullWasOn = glIsEnabled(GL_CULL_FACE);
    GLint blend[4], oldViewport[4], oldProgram = 0, oldArray = 0, oldActive = 0;
    // Colour and alpha factors are read separately because the surrounding code may have set them
    // apart; glBlendFunc below overwrites all four.
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[3]);
    glGetIntegerv(GL_VIEWPORT, oldViewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &oldActive);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the colours are premultiplied
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture);

    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    size_t bytes = vertices.size() * sizeof(UiVertex);
    // Grows by half to spare resizing: 1000 vertices reserve 1500, and the next growth comes only
    // past that. It does not shrink before unload().
    if (vertices.size() > bufferCapacity) bufferCapacity = vertices.size() + vertices.size() / 2;
    // Fresh storage every frame (orphaning), so the driver never waits on last frame's draw.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bufferCapacity * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());
    // Vertices left over after the last whole six are not drawn.
    const size_t quads = vertices.size() / 6;
    for (size_t first = 0; first < quads;) {
        // Only neighbours are joined, never reordered, since blending depends on order. Kinds 0 0
        // 1 1 1 0 make three calls: 12 vertices from 0, 18 from 12 and 6 from 30.
        const int kind = programFor(vertices[first * 6]);
        size_t end = first + 1;
        while (end < quads && programFor(vertices[end * 6]) == kind) ++end;
        // A kind whose program does not link loses its quads while the others still draw.
        if (useProgram(kind)) {
            glUniform2f(viewportSizeLocations[kind], float(viewport.width), float(viewport.height));
            glDrawArrays(GL_TRIANGLES, GLint(first * 6), GLsizei((end - first) * 6));
            ++drawCalls;
        }
        // Outside the check above, so a run that was skipped is still passed over and the loop
        // ends.
        first = end;
    }

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(GLuint(oldArray));
    // Unit 1 is still active here, then unit 0 follows. Both are left empty rather than given back
    // their earlier textures, so code that relies on a texture there must bind it again.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GLenum(oldActive));
    glUseProgram(GLuint(oldProgram));
    glViewport(oldViewport[0], oldViewport[1], oldViewport[2], oldViewport[3]);
    glBlendFuncSeparate(GLenum(blend[0]), GLenum(blend[1]), GLenum(blend[2]), GLenum(blend[3]));
    setCapability(GL_DEPTH_TEST, depthWasOn);
    setCapability(GL_BLEND, blendWasOn);
    setCapability(GL_CULL_FACE, cullWasOn);
}

}  // namespace engine
