// Shader sources and program building. Colours arrive as sRGB; lighting happens in linear light
// and the result goes back to sRGB in the shader, so the framebuffer is a plain RGBA8 one on
// every platform. Every program writes premultiplied alpha.
#include "platform/render/RenderShaders.h"

#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Meshes: blend shape 0 mixed in the vertex shader, then a soft warm key light, a cool
// hemisphere ambient, a gentle highlight and a faint rim that lifts silhouettes off the
// background.

const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 basePosition;
layout(location = 1) in vec3 baseNormal;
layout(location = 2) in vec3 targetPosition;
layout(location = 3) in vec3 targetNormal;

uniform mat4 model;
uniform mat3 normalMatrix;
uniform mat4 viewProjection;
uniform float blend;

out vec3 worldPosition;
out vec3 worldNormal;

void main() {
    vec3 position = mix(basePosition, targetPosition, blend);
    vec3 normal = mix(baseNormal, targetNormal, clamp(blend, 0.0, 1.0));
    vec4 world = model * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = normalMatrix * normal;
    gl_Position = viewProjection * world;
}
)";

// The vertex shader leaves the normal at whatever length blending and the normal matrix give it,
// so it is normalized here first. A fragment counts as inside by gl_FrontFacing, which relies on
// drawMesh setting the winding for mirrored models. The wrapped diffuse is 0 at facing -0.35 and
// already about 0.17 at facing 0, so step() is needed to cut the highlight where the surface faces
// away from the light. The shoulder leaves values up to 0.8 alone and turns 1.8 into 1.8 / 1.9,
// about 0.95. Alpha is multiplied in after the sRGB conversion, so blending works on sRGB values.
const char* const kMeshFragmentShader = R"(
in vec3 worldPosition;
in vec3 worldNormal;

uniform vec4 color;          // linear light, straight alpha (made linear once per draw, not per pixel)
uniform float smoothness;
uniform float unlit;
uniform vec3 cameraPosition;
uniform vec3 keyDirection;   // unit, towards the light
uniform vec3 keyColor;
uniform float keyIntensity;
uniform vec3 skyAmbient;
uniform vec3 groundAmbient;

layout(location = 0) out vec4 fragColor;

vec3 toSrgb(vec3 c) { return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)); }

void main() {
    vec3 albedo = color.rgb;
    vec3 lit = albedo;
    if (unlit < 0.5) {
        vec3 n = normalize(worldNormal);
        bool inside = !gl_FrontFacing;  // seen through a cut or an open shape
        if (inside) {
            n = -n;
            albedo *= 0.6;
        }
        vec3 v = normalize(cameraPosition - worldPosition);
        vec3 l = keyDirection;
        float facing = dot(n, l);
        // Wrapped diffuse: the terminator is pushed past 90 degrees and softened, like a big
        // studio light, so shadow sides stay coloured instead of going grey.
        float wrapped = clamp((facing + 0.35) / 1.35, 0.0, 1.0);
        float diffuse = wrapped * wrapped * (3.0 - 2.0 * wrapped);
        vec3 ambient = mix(groundAmbient, skyAmbient, 0.5 + 0.5 * n.y);
        vec3 h = normalize(l + v);
        float power = mix(6.0, 90.0, smoothness * smoothness);
        float highlight = pow(max(dot(n, h), 0.0), power) * smoothness * (power + 8.0) / 60.0;
        highlight *= step(0.0, facing);
        float away = 1.0 - max(dot(n, v), 0.0);
        float rim = away * away * away * 0.22;
        lit = albedo * (ambient * 0.55 + keyColor * (keyIntensity * 0.62 * diffuse))
            + keyColor * (keyIntensity * 0.35 * highlight)
            + skyAmbient * rim * (0.35 + 0.65 * max(n.y, 0.0)) * (0.5 + albedo);
        // A soft shoulder instead of a hard clip keeps bright colours saturated.
        lit = lit / (1.0 + max(vec3(0.0), lit - 0.8) * 0.9);
    }
    fragColor = vec4(toSrgb(lit) * color.a, color.a);
}
)";

// ---------------------------------------------------------------------------------------------
// Background: one triangle over the viewport, a vertical gradient with a little dither so that
// wide pastel ramps do not band.

const char* const kBackgroundVertexShader = R"(
out float height;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    height = corner.y;  // 0 at the bottom of the viewport, 1 at its top
    // On the far plane: drawn after the opaque meshes, it fills only what they left empty.
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The ramp mixes 35% of a smoothstep with 65% of a straight line: a height of 0.25 gives about
// 0.217, while 0, 0.5 and 1 stay where they are. The noise depends only on the pixel's position,
// so the dither does not flicker between frames, and it shifts a colour by at most half of one
// 8-bit step. The two colours are mixed and written as the sRGB values they arrive as, with no
// conversion, and their alpha is ignored: the output is opaque.
const char* const kBackgroundFragmentShader = R"(
in float height;
uniform vec4 topColor;
uniform vec4 bottomColor;
layout(location = 0) out vec4 fragColor;

void main() {
    float t = clamp(height, 0.0, 1.0);
    t = t * t * (3.0 - 2.0 * t) * 0.35 + t * 0.65;
    vec3 c = mix(bottomColor.rgb, topColor.rgb, t);
    float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    c += (noise - 0.5) / 255.0;
    fragColor = vec4(c, 1.0);
}
)";

// ---------------------------------------------------------------------------------------------
// Contact shadows: a quad on the ground under each caster. `local` runs over the footprint in
// footprint radii (beyond 1 is the soft margin); roundness 1 is an ellipse, 0 a rounded box.

const char* const kShadowVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 local;
layout(location = 2) in vec3 params;   // opacity, roundness, softness
uniform mat4 viewProjection;
out vec2 footprint;
out vec3 shadowParams;
void main() {
    footprint = local;
    shadowParams = params;
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";

// For roundness 1, d is the plain distance from the centre in footprint radii: 1 on the caster's
// outline and 1.6 where the last smoothstep reaches zero, which matches kShadowQuadExtent, so the
// quad's own edge does not show. At d = 0 core and soft are both 1 and their weights add up to 1,
// so the centre gets exactly the opacity passed in. Softness moves the core's fall-off from
// 0.3..1.05 out to 0.6..1.25 and widens the exponential with it. The four corners of a quad carry
// the same params, so interpolation leaves them constant.
const char* const kShadowFragmentShader = R"(
in vec2 footprint;
in vec3 shadowParams;
uniform vec3 shadowColor;   // sRGB
layout(location = 0) out vec4 fragColor;

void main() {
    float opacity = shadowParams.x;
    float roundness = shadowParams.y;
    float softness = shadowParams.z;
    float ellipse = length(footprint);
    vec2 q = abs(footprint) - vec2(0.7);
    float box = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) + 0.3;
    float d = mix(box, ellipse, roundness);
    // A darker core where the object meets the ground inside a wide soft penumbra.
    float core = 1.0 - smoothstep(0.3 + 0.3 * softness, 1.05 + 0.2 * softness, d);
    float soft = exp(-d * d / (1.2 + 1.2 * softness));
    float a = opacity * (0.6 * core + 0.4 * soft) * (1.0 - smoothstep(1.2, 1.6, d));
    fragColor = vec4(shadowColor * a, a);
}
)";

// ---------------------------------------------------------------------------------------------
// Particle sprites: quads expanded on the CPU; the shape is drawn here from its uv (-1..1).
// Additive sprites write zero alpha, which premultiplied blending turns into pure addition.

const char* const kSpriteVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 corner;
layout(location = 2) in vec4 color;
layout(location = 3) in vec3 params;   // shape, additive, shade
uniform mat4 viewProjection;
out vec2 uv;
out vec4 spriteColor;
out vec3 spriteParams;
void main() {
    uv = corner;
    spriteColor = color;
    spriteParams = params;
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";

// The shape number arrives as an interpolated float, so 0.5 is added before truncating to land on
// the intended integer; whatever rounds to none of 0 to 3 is drawn as the droplet. Shade scales
// the colour before the mixes towards white, so cores and highlights stay white on a shaded
// sprite. edge() gives 0.5 on the outline and fades over about one pixel, with a floor on the
// width so that it cannot divide by zero. The square ends at 0.72 + 0.2 = 0.92 along an axis and
// the droplet at 0.9, which leaves room inside the quad for that fade.
const char* const kSpriteFragmentShader = R"(
in vec2 uv;
in vec4 spriteColor;
in vec3 spriteParams;
layout(location = 0) out vec4 fragColor;

float edge(float distance) {   // antialiased inside test for a signed distance in uv units
    float w = max(fwidth(distance), 1e-4);
    return clamp(0.5 - distance / w, 0.0, 1.0);
}

void main() {
    int shape = int(spriteParams.x + 0.5);
    vec3 rgb = spriteColor.rgb * spriteParams.z;
    float r = length(uv);
    float a = 0.0;
    if (shape == 0) {          // soft disc: a hot core in a glow
        a = pow(max(0.0, 1.0 - r), 1.6);
        rgb = mix(rgb, vec3(1.0), 0.5 * max(0.0, 1.0 - 2.5 * r));
    } else if (shape == 1) {   // a slightly rounded square: confetti and glitter flakes
        vec2 q = abs(uv) - vec2(0.72);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - 0.2;
        a = edge(d);
    } else if (shape == 2) {   // a four-pointed twinkle with a glow
        vec2 p = abs(uv);
        float rays = max(1.0 - smoothstep(0.0, 0.14, p.x * (1.0 + 3.0 * p.y) + p.y * 0.08),
                         1.0 - smoothstep(0.0, 0.14, p.y * (1.0 + 3.0 * p.x) + p.x * 0.08));
        rays *= 1.0 - smoothstep(0.6, 1.0, r);
        float glow = pow(max(0.0, 1.0 - r), 3.0);
        a = clamp(rays + glow, 0.0, 1.0);
        rgb = mix(rgb, vec3(1.0), 0.6 * rays);
    } else if (shape == 3) {   // puff: a lumpy soft ball, lighter on top
        float angle = atan(uv.y, uv.x);
        float lumps = 0.86 + 0.07 * sin(5.0 * angle) + 0.05 * sin(3.0 * angle + 1.7);
        a = 1.0 - smoothstep(lumps - 0.35, lumps, r);
        rgb *= 0.86 + 0.14 * clamp(uv.y * 0.5 + 0.5, 0.0, 1.0);
    } else {                   // droplet: a glossy bead with a highlight
        a = edge(r - 0.9);
        float gloss = 1.0 - smoothstep(0.1, 0.28, length(uv - vec2(-0.32, 0.36)));
        rgb = mix(rgb * (0.8 + 0.2 * (1.0 - r)), vec3(1.0), gloss * 0.85);
    }
    a *= spriteColor.a;
    float additive = spriteParams.y;
    fragColor = vec4(rgb * a, a * (1.0 - additive));
}
)";

// ---------------------------------------------------------------------------------------------

namespace {

// Returns a shader the caller must delete, or 0 with nothing left allocated. `error` is written
// only on failure, so it must point to a string but keeps its old text when all goes well.
GLuint compile(GLenum type, const char* name, const char* body, bool gles, std::string* error) {
    // GLSL wants the version line before anything else, and the raw-string bodies open with a
    // newline, so the header has to be the first of the two sources. GLSL ES gives fragment
    // shaders no default float precision, hence the precision lines there.
    const char* header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    const char* sources[] = {header, body};
    const GLuint shader = glCreateShader(type);
    // Null lengths tell GL that both strings end at their terminating zero.
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    // Starting from 0 means that a query which writes nothing counts as a failure.
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The extra zeroed byte keeps the log a terminated string even when the driver reports a
    // length of 0.
    std::vector<char> log(std::size_t(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    *error =
        std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader does not compile: " + log.data();
    // Only after the log has been read: it goes away with the shader.
    glDeleteShader(shader);
    return 0;
}

}  // namespace

namespace {

// Does the real work behind buildProgram when no kept binary is used. The stages run in order and
// the first failure ends it, so `error` describes one problem, with the vertex shader's reported
// before the fragment shader's. Each way out deletes the GL objects made so far, except the
// program returned on success, which then belongs to the caller.
GLuint compileAndLink(const char* name, const char* vertexBody, const char* fragmentBody, bool gles, std::string* error) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, name, vertexBody, gles, error);
    if (!vertex) return 0;
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, name, fragmentBody, gles, error);
    if (!fragment) {
        // The vertex shader did compile and nothing else holds it, so it would leak without this.
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // No attribute locations are bound before linking because the vertex bodies fix them with
    // layout(location = ...). Those numbers must agree with the attribute() calls in Renderer.cpp;
    // uniforms are looked up by name after the link instead.
    glLinkProgram(program);
    // Detached, the shaders really go: an attached one keeps its source and compiled form alive
    // as long as the program does (when the driver had to compile them: an empty shader cache).
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    // The link status and log belong to the program, so they can still be read with both shaders
    // gone.
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(std::size_t(length) + 1, '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    *error = std::string(name) + " program does not link: " + log.data();
    // A program that failed to link still holds a GL name, so it is freed before 0 is returned.
    glDeleteProgram(program);
    return 0;
}

}  // namespace

// A result of 0 is handled differently by the callers: Renderer::create gives up when the
// background does not link, while State::link prints the reason and the renderer leaves out what
// that program draws.
GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, bool gles, std::string* error) {
    // The key starts with the profile, because the same bodies get a different header on each. The
    // zero character marks where the vertex text ends: without it "ab" + "c" and "a" + "bc" would
    // give the same key. It has to be a char, since appending the literal "\0" would add nothing.
    const std::string sources = std::string(gles ? "es\n" : "core\n") + vertexBody + '\0' + fragmentBody;
    // The lambda refers to this function's parameters, so it must not be kept and run after the
    // return. It does not run when a stored binary is taken, and `error` is then left untouched:
    // test the returned program, not the text.
    return cachedProgram(name, sources, [&] { return compileAndLink(name, vertexBody, fragmentBody, gles, error); });
}

}  // namespace engine
