// Linked programs kept as the driver's binaries: built once, then loaded; built again (and kept
// anew) when the sources change or the file is damaged; never kept without a folder. Each
// program, built or loaded, must draw its colour.
#include "platform/render/Render.h"
#include "platform/render/RenderShaders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Sends small one-colour programs through the program cache and checks three things for each:
// whether it was built or loaded, how often the build callback ran, and the red it draws. The
// fixture gives each test an offscreen context and a temporary cache folder of its own. `redOf` is
// the single path through the cache, and the tests then look at the folder to see which binaries
// were kept.
const char* const kVertex = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The colour is pasted in as GLSL text, "0.5, 0.0, 0.0" becoming vec4(0.5, 0.0, 0.0, 1.0), so
// another colour means other sources.
std::string fragmentFor(const char* colour) {
    return std::string("#version 330 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(") + colour + ", 1.0); }\n";
}

// Compile results are not queried: a shader that fails to compile makes the link fail, which
// returns 0.
GLuint compileAndLink(const std::string& fragment) {
    const GLuint program = glCreateProgram();
    const std::string sources[2] = {kVertex, fragment};
    const GLenum types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i) {
        const GLuint shader = glCreateShader(types[i]);
        const char* text = sources[i].c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion here and lives on as long as the program
        // holds it.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok ? program : 0;
}

class ProgramCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        GpuContextDesc desc;
        desc.mode = GpuMode::Offscreen;
        desc.width = desc.height = 8;
        if (!gpu.create(desc)) GTEST_SKIP() << "no offscreen GL context: " << gpu.error();
        // Asked only once the context exists, since the answers depend on it. Program binaries are
        // core from GL 4.1 and an extension before that.
        if (!epoxy_is_desktop_gl() || (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")))
            GTEST_SKIP() << "this driver hands back no program binaries";
        // A driver may offer the calls and still support zero formats, in which case there is
        // nothing to keep.
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats == 0) GTEST_SKIP() << "this driver hands back no program binaries";
        // `mkdtemp` writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/morsela-programs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setProgramCacheFolder(folder);
        glGenVertexArrays(1, &vao);
    }
    // Also runs after a skipped or failed `SetUp`, hence the checks on `vao` and `folder`. The
    // cache is detached before its folder is removed.
    void TearDown() override {
        setProgramCacheFolder("");
        if (vao) glDeleteVertexArrays(1, &vao);
        if (!folder.empty()) fs::remove_all(folder);
    }

    // The program for this colour through the cache, drawn over the frame; the pixel it left.
    // Each colour is a program of its own unless `name` says which program it is.
    std::uint8_t redOf(const char* colour, bool* fromCache, const char* name = nullptr) {
        const std::string fragment = fragmentFor(colour);
        // The '\0' marks where the vertex source ends and the fragment source begins. It is
        // appended as a character, so the string does not stop there.
        const GLuint program = cachedProgram(
            name ? name : colour, std::string(kVertex) + '\0' + fragment,
            [&] {
                // Runs only when the cache asks for a build, which makes `builds` the tests'
                // evidence of a load or a rebuild.
                ++builds;
                return compileAndLink(fragment);
            },
            fromCache);
        EXPECT_NE(program, 0u);
        gpu.beginFrame();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glBindVertexArray(vao);
        // No vertex data is needed: IDs 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), a
        // triangle covering the whole view.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glUseProgram(0);
        // Deleted after every draw, so the next call cannot reuse a live program and has to load
        // or build one.
        glDeleteProgram(program);
        return gpu.readPixels()[0];
    }

    std::vector<fs::path> files() const {
        std::vector<fs::path> found;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) found.push_back(e.path());
        return found;
    }

    GpuContext gpu;
    std::string folder;
    GLuint vao = 0;
    int builds = 0;
};

TEST_F(ProgramCacheTest, BuiltOnceThenLoadedAndBuiltAgainWhenTheSourcesOrTheFileChange) {
    struct Step {
        const char* what;
        const char* colour;
        bool damageFirst;
        bool fromCache;
        int builds;
    };
    // The steps share one folder and one counter. Red builds (1) and loads, half red builds (2),
    // red loads again; with both files damaged red builds once more (3), then loads from its new
    // file.
    const Step steps[] = {
        {"first build", "1.0, 0.0, 0.0", false, false, 1},   {"loaded", "1.0, 0.0, 0.0", false, true, 1},
        {"other sources", "0.5, 0.0, 0.0", false, false, 2}, {"the first still loads", "1.0, 0.0, 0.0", false, true, 2},
        {"damaged files", "1.0, 0.0, 0.0", true, false, 3},  {"kept anew", "1.0, 0.0, 0.0", false, true, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.damageFirst) {
            for (const fs::path& path : files()) {  // one byte of each binary flipped
                std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
                file.seekg(-1, std::ios::end);
                const char last = char(file.get());
                // Reading moved the position past the last byte, so it is set back; a file stream
                // also needs a seek between a read and a write.
                file.seekp(-1, std::ios::end);
                file.put(char(last ^ 0x5A));
            }
        }
        // Starts as the opposite of what is expected, so a flag left unwritten fails the check.
        bool fromCache = !step.fromCache;
        const std::uint8_t red = redOf(step.colour, &fromCache);
        EXPECT_EQ(fromCache, step.fromCache);
        EXPECT_EQ(builds, step.builds);
        // 0.5 falls between 127 and 128 in a byte, so either rounding passes.
        EXPECT_NEAR(red, step.colour[0] == '1' ? 255 : 128, 1);
    }
    EXPECT_EQ(files().size(), 2u);  // one file a program
}

// A program built anew (new sources, a new driver) leaves one binary under its name: the older
// ones, and files from before binaries carried names, go; other programs' binaries stay.
TEST_F(ProgramCacheTest, AProgramKeptAnewReplacesItsOlderBinaries) {
    bool fromCache = false;
    redOf("0.2, 0.0, 0.0", &fromCache, "the other program");
    // Two planted files sharing the "program-" prefix: the first must be cleared away, the second
    // must survive.
    const fs::path unnamed = fs::path(folder) / "program-0123456789abcdef.bin";
    const fs::path unrelated = fs::path(folder) / "program-notes.txt";
    std::ofstream(unnamed) << "kept before programs had names";
    std::ofstream(unrelated) << "not a binary";
    // The third colour repeats the first. Its binary was displaced by the second colour's, so it
    // has to be built again.
    for (const char* colour : {"1.0, 0.0, 0.0", "0.5, 0.0, 0.0", "1.0, 0.0, 0.0"}) {
        SCOPED_TRACE(colour);
        redOf(colour, &fromCache, "tint");
        EXPECT_FALSE(fromCache) << "the binary of the sources before should not be left to load";
        int tint = 0, other = 0;
        for (const fs::path& path : files()) {
            const std::string file = path.filename().string();
            // `rfind` from position 0 tests for a prefix; each match adds one.
            tint += file.rfind("program-tint-", 0) == 0;
            other += file.rfind("program-the-other-program-", 0) == 0;
        }
        EXPECT_EQ(tint, 1);
        EXPECT_EQ(other, 1);
        EXPECT_FALSE(fs::exists(unnamed));
        EXPECT_TRUE(fs::exists(unrelated));
    }
    // Same sources as the last round, so the one binary left under this name loads.
    redOf("1.0, 0.0, 0.0", &fromCache, "tint");
    EXPECT_TRUE(fromCache);
}

TEST_F(ProgramCacheTest, WithoutAFolderNothingIsKept) {
    // `SetUp` had set a folder; it stays on disk, so `files()` can still show that nothing was
    // written there.
    setProgramCacheFolder("");
    bool fromCache = true;
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(redOf("1.0, 0.0, 0.0", &fromCache), 255);
        EXPECT_FALSE(fromCache);
        EXPECT_EQ(builds, i);
    }
    EXPECT_TRUE(files().empty());
}

}  // namespace
