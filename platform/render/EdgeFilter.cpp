/*
 * Lets a scene be drawn into a texture and then draws that texture into a target framebuffer
 * through a shader that blends along edges. Creation only records the GL dialect; the program, its
 * uniform locations and the vertex array come with the readiness check, and the texture, depth
 * buffer and framebuffer when a frame begins with a new size. Ending a frame uses both the program
 * and the texture, so the check and the beginning must come before it.
 */
#include "platform/render/EdgeFilter.h"

#include <cstdio>

#include "platform/render/RenderShaders.h"

namespace engine {

namespace {

// Makes one oversized triangle from the vertex index, with no vertex buffer: indices 0, 1 and 2
// give corners (0, 0), (2, 0) and (0, 2), thus clip positions (-1, -1), (3, -1) and (-1, 3). The
// part inside the viewport has uv from 0 to 1.
const char* const kFilterVertexShader = R"(
out vec2 uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Where the neighbourhood's luma contrast is high enough to show a stair, four diagonal taps find
// the edge's direction from the luma gradient and two or four taps along it blend across it. The wider blend is kept unless it strays outside the neighbourhood's
// luma range (then it crossed a second edge, and the narrow one is taken).
const char* const kFilterFragmentShader = R"(
in vec2 uv;
uniform sampler2D frame;
uniform vec2 texel;
uniform ivec2 origin;    // the viewport's lower left corner in the target
uniform ivec2 lastTexel;
layout(location = 0) out vec4 fragColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 tap(ivec2 at) { return texelFetch(frame, clamp(at, ivec2(0), lastTexel), 0).rgb; }

void main() {
    // The neighbourhood lies on texel centres, where a fetch reads what a filtered sample would
    // and costs a software rasterizer far less.
    ivec2 at = ivec2(gl_FragCoord.xy) - origin;
    vec3 nw = tap(at + ivec2(-1, -1));
    vec3 ne = tap(at + ivec2(1, -1));
    vec3 sw = tap(at + ivec2(-1, 1));
    vec3 se = tap(at + ivec2(1, 1));
    vec3 m = texelFetch(frame, at, 0).rgb;
    float lNW = luma(nw), lNE = luma(ne), lSW = luma(sw), lSE = luma(se), lM = luma(m);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    // Too little contrast to show a stair: left as drawn (gradients, soft shading, far edges).
    if (lMax - lMin < max(1.0 / 32.0, lMax * 0.125)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * texel;
    vec3 narrow = 0.5 * (texture(frame, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                         texture(frame, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 wide = narrow * 0.5 + 0.25 * (texture(frame, uv - dir * 0.5).rgb + texture(frame, uv + dir * 0.5).rgb);
    float lWide = luma(wide);
    fragColor = vec4(lWide < lMin || lWide > lMax ? narrow : wide, 1.0);
}
)";

}  // namespace

void EdgeFilter::create(bool gles) {
    destroy();
    gles_ = gles;
}

bool EdgeFilter::ready() {
    return program_.get([this] {
        std::string why;
        const GLuint program = buildProgram("edge filter", kFilterVertexShader, kFilterFragmentShader, gles_, &why);
        if (!program) {
            std::fprintf(stderr, "render: frames without multisampling keep their jagged edges: %s\n", why.c_str());
            return program;
        }
        texel_ = glGetUniformLocation(program, "texel");
        frame_ = glGetUniformLocation(program, "frame");
        origin_ = glGetUniformLocation(program, "origin");
        lastTexel_ = glGetUniformLocation(program, "lastTexel");
        // The vertex array holds no attributes, but a core profile refuses to draw without one
        // bound.
        glGenVertexArrays(1, &vao_);
        return program;
    }) != 0;
}

void EdgeFilter::destroy() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    program_.destroy();
    fbo_ = colour_ = depth_ = vao_ = 0;
    // A size of zero makes the next begin allocate storage again for the new objects.
    width_ = height_ = 0;
}

void EdgeFilter::begin(int width, int height) {
    if (width != width_ || height != height_) {
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenTextures(1, &colour_);
            glGenRenderbuffers(1, &depth_);
        }
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has one level, so the default mipmapping filter would leave it incomplete;
        // linear filtering also lets taps between texels blend. Those taps reach up to 4 texels
        // along each axis, and clamping keeps them from reading the opposite side of the frame.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void EdgeFilter::end(GLuint target, const Viewport& viewport) {
    // The target is bound before the texture is sampled, because reading a texture attached to the
    // framebuffer being drawn is undefined.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    // The triangle must replace the viewport's pixels whatever depth or alpha is involved. Both
    // states stay off afterwards, so a later pass that needs them enables them itself.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program_.program());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glUniform1i(frame_, 0);
    glUniform2f(texel_, 1.0f / float(width_), 1.0f / float(height_));
    // gl_FragCoord counts from the target's corner, the texture from its own: with a viewport at
    // (100, 50) the pixel (100, 50) reads texel (0, 0). The shader's centre fetch is not clamped,
    // so the viewport must not exceed the size given to begin.
    glUniform2i(origin_, viewport.x, viewport.y);
    glUniform2i(lastTexel_, width_ - 1, height_ - 1);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace engine
