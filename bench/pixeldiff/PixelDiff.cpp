// How far two screenshots of the same moment differ, for checking that a faster way of drawing
// kept the look:
//
//   morsela_pixel_diff BEFORE.png AFTER.png
//   -> mean=0.31 max=48 changed=0.42% (of 518400 pixels; changed = a channel off by more than 8)
//
// mean is the average absolute difference per channel (0..255). Exit status 2 when an image
// cannot be read or the sizes differ.
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: morsela_pixel_diff BEFORE.png AFTER.png\n");
        return 2;
    }
    int w[2], h[2], n;
    unsigned char* image[2];
    for (int i = 0; i < 2; ++i) {
        image[i] = stbi_load(argv[i + 1], &w[i], &h[i], &n, 4);
        if (!image[i]) {
            std::fprintf(stderr, "morsela_pixel_diff: cannot read %s: %s\n", argv[i + 1], stbi_failure_reason());
            return 2;
        }
    }
    if (w[0] != w[1] || h[0] != h[1]) {
        std::fprintf(stderr, "morsela_pixel_diff: %dx%d against %dx%d\n", w[0], h[0], w[1], h[1]);
        return 2;
    }
    const long pixels = long(w[0]) * h[0];
    double sum = 0.0;
    int largest = 0;
    long changed = 0;
    for (long p = 0; p < pixels; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(image[0][p * 4 + c]) - int(image[1][p * 4 + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        largest = std::max(largest, worst);
        if (worst > 8) ++changed;
    }
    std::printf("mean=%.2f max=%d changed=%.2f%% (of %ld pixels; changed = a channel off by more than 8)\n",
                sum / double(pixels * 3), largest, 100.0 * double(changed) / double(pixels), pixels);
    stbi_image_free(image[0]);
    stbi_image_free(image[1]);
    return 0;
}
