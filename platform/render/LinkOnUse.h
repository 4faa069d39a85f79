// A program linked by the first frame that draws with it. Each linked program costs a software
// rasterizer about 0.45 MiB that stays (its shaders' state, before any variant is compiled), so
// what a frame does not draw is not linked for it: the loading screen links three of the eight.
// Loaded from its cached binary, a later link costs the frame it lands in 0.2 to 1.2 ms.
// Program names are GL's unsigned names; this header needs no GL, so a GL-free header (the UI's)
// can hold one.
//
//   LinkOnUse mesh;
//   if (const GLuint program = mesh.use([&] { return link(...); })) ...  // links on the first call
#pragma once

#include <utility>

namespace engine {

class LinkOnUse {
public:
    // `link` runs on the first call only and says itself why it failed; 0 stays 0.
    template <class Link>
    unsigned get(Link&& link) {
        if (!tried_) {
            tried_ = true;
            program_ = std::forward<Link>(link)();
        }
        return program_;
    }
    // get(), then the program made current when there is one.
    template <class Link>
    unsigned use(Link&& link) {
        const unsigned program = get(std::forward<Link>(link));
        if (program) makeCurrent(program);
        return program;
    }
    unsigned program() const { return program_; }  // 0 until linked
    void destroy();                                // the program deleted; the next call links again

private:
    static void makeCurrent(unsigned program);
    unsigned program_ = 0;
    bool tried_ = false;
};

}  // namespace engine
