/*
 * Builds the pictures of the sprite set from signed distances, which are negative inside a shape
 * and positive outside, and lists the painters in a table. The atlas builder walks that table,
 * makes a transparent canvas of each recipe's size, calls its painter and copies the result out. A
 * painter stacks shapes from back to front, because each fill composites over what is already
 * there, so swapping two fills can hide a part. Painters share no changing state and could run in
 * any order, but the table's order matters to the atlas.
 */
#include "platform/ui/draw/SpriteArt.h"

#include <cmath>

// Canvases are 128 x 128 unless a recipe says otherwise; coordinates are pixels, y up.
// Icons (tick, cross, minus, play, arrow, close, video, restart, speaker) are flat white so they read on any badge;
// objects get a darker rim or inner shades, which a tint turns into darker tones of its colour.

namespace engine::sprite {

namespace {

using glm::vec2;
// Middle of a 128 x 128 canvas only; the bar, whose canvas is 64 high, spells out its own centre.
const vec2 kCentre{64.0f, 64.0f};

// Paints `shape` with a darker rim `rim` pixels wide inside its edge.
void fillWithRim(Canvas& c, const Shape& shape, float rim, float rimGrey, float grey = 1.0f) {
    // The whole shape goes down in the rim grey first, then a shrunken copy covers its middle.
    // Adding `rim` to the distance moves the edge inward: with a rim of 7, a pixel 3 inside the
    // shape reads -3 + 7 = 4 and keeps the rim grey, while one 10 inside reads -3 and takes
    // `grey`.
    fill(c, shape, rimGrey);
    fill(
        c, [&](vec2 p) { return shape(p) + rim; }, grey);
}

// Turns a point counter-clockwise for positive angles, as y goes up. Applied to the sample point,
// it turns the drawn shape the opposite way.
vec2 rotate(vec2 p, vec2 centre, float radians) {
    float s = std::sin(radians), k = std::cos(radians);
    vec2 d = p - centre;
    return centre + vec2(k * d.x - s * d.y, s * d.x + k * d.y);
}

// A constant distance far below zero gives full coverage to every pixel, so the sprite has no soft
// edge at any canvas size.
void paintWhite(Canvas& c) {
    fill(
        c, [](vec2) { return -100.0f; }, 1.0f);
}

void paintRoundedRect(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            // The box touches all four canvas edges, and its corner radius equals the 9-slice
            // border in the recipe. The curves therefore stay inside the unstretched corners; a
            // larger radius here needs a larger border there.
            return box(p, kCentre, {64, 64}, 48);
        },
        1.0f);
}

void paintCircle(Canvas& c) {
    // Radius 62 leaves two clear pixels to the canvas edge, room for the half-pixel anti-aliased
    // fringe.
    fill(
        c, [](vec2 p) { return circle(p, kCentre, 62); }, 1.0f);
}

void paintRing(Canvas& c) {
    fill(
        c, [](vec2 p) { return subtract(circle(p, kCentre, 62), circle(p, kCentre, 46)); }, 1.0f);
}

void paintTick(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            // Both strokes share the point {52, 38}, so their round ends merge into one smooth
            // elbow.
            return unite(segment(p, {26, 66}, {52, 38}, 13), segment(p, {52, 38}, {104, 94}, 13));
        },
        1.0f);
}

// `reach` is measured along each axis, not along the arm: 34 puts the stroke ends about 48 pixels
// from the centre, and a radius of 13 takes the tips to about 61.
float crossShape(vec2 p, float reach, float radius) {
    return unite(segment(p, kCentre - reach, kCentre + reach, radius),
                 segment(p, kCentre + vec2(-reach, reach), kCentre + vec2(reach, -reach), radius));
}

void paintCross(Canvas& c) {
    fill(
        c, [](vec2 p) { return crossShape(p, 34, 13); }, 1.0f);
}

void paintStar(Canvas& c) {
    fillWithRim(
        c,
        [](vec2 p) {
            // Taking 4 from the distance grows the star by 4 pixels and rounds its points. The
            // centre sits below the middle because a five-pointed star reaches 58 up but only
            // about 47 down; with the growth it spans roughly y 8 to 121.
            return star(p, {64, 59}, 58, 0.48f, 5) - 4;
        },
        7, 0.8f);
}

void paintHeart(Canvas& c) {
    fillWithRim(
        c,
        [](vec2 p) {
            return heart(p, {64, 66}, 100);
        },
        7, 0.8f);
}

// One outline made of overlapping parts, kept as a function because paintHand needs it twice, once
// grown and once at its true size.
float handShape(vec2 p) {
    float palm = box(p, {66, 42}, {28, 26}, 14);
    float finger = segment(p, {54, 62}, {54, 110}, 11);
    float knuckles = unite(circle(p, {75, 66}, 11), unite(circle(p, {88, 62}, 10), circle(p, {98, 55}, 8)));
    float thumb = segment(p, {42, 44}, {28, 62}, 9);
    return unite(unite(palm, finger), unite(knuckles, thumb));
}

void paintHand(Canvas& c) {
    // The grown copy must come first: the white hand then covers all of it but a dark outline 5
    // pixels wide.
    fill(
        c, [](vec2 p) { return handShape(p) - 5; }, 0.18f);
    fill(c, handShape, 1.0f);
    fill(
        c,
        [](vec2 p) {
            return unite(segment(p, {66, 60}, {66, 68}, 1.5f), segment(p, {82, 56}, {82, 64}, 1.5f));
        },
        0.6f);
    fill(
        c,
        [](vec2 p) {
            return box(p, {68, 12}, {26, 10}, 4);
        },
        0.18f);
    // This box is 4 pixels smaller on every side than the dark one before it, which leaves a
    // border matching the hand's outline.
    fill(
        c,
        [](vec2 p) {
            return box(p, {68, 12}, {22, 6}, 3);
        },
        0.75f);
}

void paintArrow(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            float shaft = box(p, {42, 64}, {32, 13}, 6);
            // The head starts at about x = 60 and the shaft runs to x = 74, so they overlap and no
            // seam shows between them.
            float head = polygon(p, {{64, 102}, {114, 64}, {64, 26}}) - 4;
            return unite(shaft, head);
        },
        1.0f);
}

void paintKnife(Canvas& c) {
    const float tilt = -0.6f;  // lean the knife so it reads as one at a glance
    // Maps a canvas point into the frame of an upright knife, hence the reversed sign: sampling at
    // +0.6 radians makes the knife lean 0.6 radians (about 34 degrees) clockwise. Each part must
    // go through `local`, or it would stay upright and come away from the rest.
    auto local = [tilt](vec2 p) { return rotate(p, kCentre, -tilt); };
    fill(
        c,
        [&](vec2 p) {
            return polygon(local(p), {{54, 60}, {76, 60}, {76, 98}, {66, 114}, {54, 124}}) - 1;
        },
        0.92f);
    fill(
        c,
        [&](vec2 p) {
            return box(local(p), {57, 92}, {3, 30});
        },
        0.75f);
    fill(
        c,
        [&](vec2 p) {
            return box(local(p), {64, 56}, {15, 4}, 2);
        },
        0.7f);
    fill(
        c,
        [&](vec2 p) {
            return box(local(p), {64, 28}, {11, 24}, 8);
        },
        0.42f);
    fill(
        c,
        [&](vec2 p) {
            return unite(circle(local(p), {64, 18}, 3), circle(local(p), {64, 38}, 3));
        },
        0.8f);
}

void paintCup(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            // 84 - p.x is negative to the right of x = 84, so only that side of the ring remains
            // as the handle. The body reaches x = 94 and is painted afterwards, which hides the
            // cut ends.
            return intersect(subtract(circle(p, {92, 62}, 24), circle(p, {92, 62}, 13)), 84 - p.x);
        },
        0.85f);
    fillWithRim(
        c,
        [](vec2 p) {
            return box(p, {56, 58}, {38, 42}, 12);
        },
        6, 0.8f);
    fill(
        c,
        [](vec2 p) {
            return ellipse(p, {56, 94}, {30, 6});
        },
        0.6f);
}

void paintPlate(Canvas& c) {
    // Discs go from largest to smallest, each leaving a ring of the one below: a 4-pixel edge, the
    // lip, a 3-pixel groove and the middle.
    fill(
        c, [](vec2 p) { return circle(p, kCentre, 62); }, 0.75f);
    fill(
        c, [](vec2 p) { return circle(p, kCentre, 58); }, 1.0f);
    fill(
        c, [](vec2 p) { return circle(p, kCentre, 41); }, 0.86f);
    fill(
        c, [](vec2 p) { return circle(p, kCentre, 38); }, 0.97f);
}

void paintBannerFrame(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            return box(p, kCentre, {64, 64}, 40);
        },
        0.72f);
    fill(
        c,
        [](vec2 p) {
            // Half size and corner radius both shrink by 10, so the frame keeps its width of 10
            // round the corners. The inner curve ends 10 + 30 = 40 pixels from the edge, within
            // the 48-pixel border that is not stretched.
            return box(p, kCentre, {54, 54}, 30);
        },
        1.0f);
}

void paintBadge(Canvas& c) {
    fill(
        c, [](vec2 p) { return circle(p, kCentre, 62); }, 0.72f);
    fill(
        c, [](vec2 p) { return circle(p, kCentre, 54); }, 1.0f);
}

void paintMinus(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            return segment(p, {30, 64}, {98, 64}, 13);
        },
        1.0f);
}

// A capsule for tracks and their fills: a shade darker along its lower half and lighter in a
// stripe along the top, so that a tinted fill reads as a rounded tube.
void paintBar(Canvas& c) {
    // The corner radius equals half the height, which makes both ends semicircles. They are 32
    // pixels wide, the same as the recipe's border, so stretching the bar leaves them round.
    auto capsule = [](vec2 p) { return box(p, {64, 32}, {64, 32}, 32); };
    fill(c, capsule, 0.93f);
    fill(
        c, [&](vec2 p) { return intersect(capsule(p) + 5, 26 - p.y); }, 0.82f);
    fill(
        c,
        [](vec2 p) {
            return box(p, {64, 47}, {40, 4}, 4);
        },
        1.0f);
}

float gearShape(vec2 p) {
    const int teeth = 8;
    const float sector = 6.2831853f / teeth;
    vec2 d = p - kCentre;
    float angle = std::atan2(d.y, d.x);
    // Folds the angle to within half a sector of zero, so a single tooth on the x axis serves for
    // all eight. An angle of 1.0 is 1.27 sectors, rounds to 1 and becomes 1.0 - 0.785 = 0.215.
    float folded = angle - sector * std::round(angle / sector);
    vec2 q = glm::length(d) * vec2(std::cos(folded), std::sin(folded));
    // The tooth starts at radius 40, inside the disc of 46, so it is rooted in the disc with no
    // gap.
    float tooth = box(q, {52, 0}, {12, 10}, 3);
    return subtract(unite(circle(p, kCentre, 46), tooth), circle(p, kCentre, 17));
}

void paintGear(Canvas& c) {
    fill(c, gearShape, 1.0f);
    fill(
        c, [](vec2 p) { return subtract(circle(p, kCentre, 32), circle(p, kCentre, 26)); }, 0.8f);
}

void paintPlay(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            return polygon(p, {{42, 30}, {104, 64}, {42, 98}}) - 7;
        },
        1.0f);
}

void paintClose(Canvas& c) {
    fill(
        c, [](vec2 p) { return circle(p, kCentre, 62); }, 1.0f);
    // The cross is erased, not painted, so whatever is drawn behind the sprite shows through it
    // and a tint cannot colour it.
    cut(c, [](vec2 p) { return crossShape(p, 22, 9); });
}

void paintLock(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            // The shackle is a closed loop 11 pixels thick reaching down to y = 46; the body,
            // painted next up to y = 72, hides its lower part.
            return subtract(box(p, {64, 82}, {30, 36}, 30), box(p, {64, 82}, {19, 25}, 19));
        },
        0.78f);
    fillWithRim(
        c,
        [](vec2 p) {
            return box(p, {64, 38}, {44, 34}, 10);
        },
        6, 0.8f);
    fill(
        c,
        [](vec2 p) {
            return unite(circle(p, {64, 44}, 9), segment(p, {64, 44}, {64, 24}, 4));
        },
        0.3f);
}

void paintGift(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            return box(p, {64, 42}, {44, 36}, 6);
        },
        0.85f);
    fill(
        c,
        [](vec2 p) {
            return box(p, {64, 84}, {52, 10}, 5);
        },
        1.0f);
    fill(
        c,
        [](vec2 p) {
            // The ribbon pieces repeat the centres and half heights of the box and lid, so they
            // end flush with them. Moving either means moving its ribbon too.
            return unite(box(p, {64, 42}, {9, 36}), box(p, {64, 84}, {9, 10}));
        },
        0.6f);
    fill(
        c,
        [](vec2 p) {
            float left = subtract(ellipse(p, {46, 106}, {18, 11}), ellipse(p, {46, 106}, {9, 4}));
            float right = subtract(ellipse(p, {82, 106}, {18, 11}), ellipse(p, {82, 106}, {9, 4}));
            return unite(unite(left, right), circle(p, {64, 100}, 8));
        },
        0.6f);
}

void paintCake(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            return box(p, {64, 8}, {62, 5}, 5);
        },
        0.7f);
    fill(
        c,
        [](vec2 p) {
            return box(p, {64, 34}, {52, 22}, 8);
        },
        0.82f);
    fill(
        c,
        [](vec2 p) {
            return box(p, {64, 72}, {38, 18}, 8);
        },
        0.88f);
    fill(
        c,
        [](vec2 p) {
            // Each icing is a band along the top edge of its tier, with circles as drips below it.
            // It is painted after both tiers, since the drips lie over their sides.
            float topIcing = unite(box(p, {64, 86}, {38, 6}, 6), unite(circle(p, {44, 80}, 5), circle(p, {76, 79}, 5)));
            float lowIcing = unite(box(p, {64, 52}, {52, 5}, 5), unite(circle(p, {30, 46}, 5), circle(p, {90, 45}, 5)));
            return unite(topIcing, unite(lowIcing, circle(p, {62, 47}, 5)));
        },
        1.0f);
    fill(
        c,
        [](vec2 p) {
            return box(p, {64, 102}, {4, 11}, 2);
        },
        0.7f);
    fill(
        c,
        [](vec2 p) {
            return ellipse(p, {64, 120}, {5, 7});
        },
        1.0f);
}

float glassShape(vec2 p) { return polygon(p, {{34, 120}, {44, 10}, {84, 10}, {94, 120}}); }

void paintGlass(Canvas& c) {
    fill(c, glassShape, 1.0f, 0.3f);
    fill(
        c, [](vec2 p) { return intersect(glassShape(p) + 5, p.y - 70); }, 0.85f, 0.75f);
    // The absolute value turns the solid glass into a wall: distances from -5 to 0 become zero or
    // less, a band 5 pixels wide just inside the edge. The drink before it is inset by the same 5
    // pixels and so meets the wall.
    fill(
        c, [](vec2 p) { return std::abs(glassShape(p) + 2.5f) - 2.5f; }, 1.0f);
    fill(
        c,
        [](vec2 p) {
            return segment(p, {46, 104}, {51, 28}, 3);
        },
        1.0f, 0.8f);
}

void paintSoftRect(Canvas& c) {
    fillSoft(
        c,
        [](vec2 p) {
            // The fade ends 20 pixels outside the box, at 40 + 20 = 60 from the centre, which
            // leaves 4 clear pixels. A larger box or falloff would be cut off at the canvas edge.
            return box(p, kCentre, {40, 40}, 24);
        },
        1.0f, 1.0f, 20);
}

void paintSoftCircle(Canvas& c) {
    fillSoft(
        c, [](vec2 p) { return circle(p, kCentre, 40); }, 1.0f, 1.0f, 22);
}

// A privacy shield: flat top with a slight arch, sides curving into a point at the bottom.
float shieldShape(vec2 p) {
    std::vector<vec2> outline;
    const int steps = 12;
    for (int i = 0; i <= steps; ++i) {  // right side, top to tip, as a quadratic curve
        float t = float(i) / steps;
        vec2 a{104, 74}, b{102, 30}, tip{64, 8};
        outline.push_back((1 - t) * (1 - t) * a + 2 * (1 - t) * t * b + t * t * tip);
    }
    // Mirrors the curve about x = 64, starting one step before the tip so that the tip is not
    // entered twice and makes no zero-length edge.
    for (int i = steps - 1; i >= 0; --i) outline.push_back({128 - outline[size_t(i)].x, outline[size_t(i)].y});
    outline.push_back({24, 106});
    outline.push_back({64, 118});
    outline.push_back({104, 106});
    return polygon(p, outline) - 3;
}

void paintShield(Canvas& c) {
    fillWithRim(c, shieldShape, 7, 0.78f);
    fill(
        c, [](vec2 p) { return intersect(shieldShape(p) + 7, p.x - 64); }, 0.9f);
    fill(
        c,
        [](vec2 p) {
            return unite(segment(p, {46, 64}, {60, 50}, 6), segment(p, {60, 50}, {84, 80}, 6));
        },
        0.55f);
}

void paintCoin(Canvas& c) {
    fill(
        c, [](vec2 p) { return circle(p, kCentre, 62); }, 0.72f);
    // The face sits 3 pixels above the rim's centre, so the dark rim shows 3 pixels at the top and
    // 9 at the bottom, like a thick coin seen at a slant.
    fill(
        c, [](vec2 p) { return circle(p, kCentre + vec2(0, 3), 56); }, 1.0f);
    fill(
        c, [](vec2 p) { return std::abs(circle(p, kCentre + vec2(0, 3), 42)) - 2.5f; }, 0.8f);
    fill(
        c, [](vec2 p) { return star(p, kCentre + vec2(0, 1), 30, 0.5f, 5) - 2; }, 0.82f);
}

void paintVideo(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            float body = box(p, {50, 64}, {40, 30}, 10);
            float lens = polygon(p, {{86, 64}, {118, 90}, {118, 38}}) - 4;
            return unite(body, lens);
        },
        1.0f);
}

// A circular arrow turning clockwise: the gap sits at the top right, the head points into it.
void paintRestart(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            vec2 d = p - kCentre;
            float angle = std::atan2(d.x, d.y);  // clockwise from the top
            float ring = std::abs(glm::length(d) - 40) - 11;
            // Between 0.25 and 1.15 radians (about 14 to 66 degrees) the distance is replaced by
            // one far outside, which opens the gap. The head is united afterwards, so it is not
            // cut.
            float arc = (angle > 0.25f && angle < 1.15f) ? 100.0f : ring;
            float head = polygon(p, {{60, 123}, {90, 100}, {60, 77}}) - 2;
            return unite(arc, head);
        },
        1.0f);
}

void paintSpeaker(Canvas& c) {
    fill(
        c,
        [](vec2 p) {
            float body = unite(box(p, {28, 64}, {14, 18}, 4), polygon(p, {{36, 46}, {66, 18}, {66, 110}, {36, 82}}) - 3);
            vec2 d = p - vec2(62, 64);
            // Limits the waves to 0.8 radians either side of the x axis: -1 leaves them alone
            // there, and 100 puts everything else far outside.
            float sector = std::abs(std::atan2(d.y, d.x)) < 0.8f ? -1.0f : 100.0f;
            float waves = unite(std::abs(glm::length(d) - 30) - 5, std::abs(glm::length(d) - 52) - 5);
            return unite(body, intersect(waves, sector));
        },
        1.0f);
}

}  // namespace

// The list is built on the first call and the same one is returned from then on. Sprite ids follow
// its order, and "white" must stay first because the atlas builder asserts it. Each painter
// assumes the canvas size given beside it, so changing a size means redrawing the shape. A recipe
// whose two colours keep their defaults gets no colour ramp.
const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> list = {
        {"white", 8, 8, 0, paintWhite},
        {"rounded_rect", 128, 128, 48, paintRoundedRect},
        {"circle", 128, 128, 0, paintCircle},
        {"ring", 128, 128, 0, paintRing},
        {"tick", 128, 128, 0, paintTick},
        {"cross", 128, 128, 0, paintCross},
        {"star", 128, 128, 0, paintStar},
        {"heart", 128, 128, 0, paintHeart},
        {"hand", 128, 128, 0, paintHand},
        {"arrow", 128, 128, 0, paintArrow},
        {"knife", 128, 128, 0, paintKnife},
        {"cup", 128, 128, 0, paintCup},
        {"plate", 128, 128, 0, paintPlate},
        {"banner_frame", 128, 128, 48, paintBannerFrame},
        {"badge", 128, 128, 0, paintBadge},
        {"minus", 128, 128, 0, paintMinus},
        {"bar", 128, 64, 32, paintBar},
        {"gear", 128, 128, 0, paintGear},
        {"play", 128, 128, 0, paintPlay},
        {"close", 128, 128, 0, paintClose},
        {"lock", 128, 128, 0, paintLock},
        {"gift", 128, 128, 0, paintGift},
        {"cake", 128, 128, 0, paintCake},
        {"glass", 128, 128, 0, paintGlass},
        {"shield", 128, 128, 0, paintShield},
        {"coin", 128, 128, 0, paintCoin},
        {"video", 128, 128, 0, paintVideo},
        {"restart", 128, 128, 0, paintRestart},
        {"speaker", 128, 128, 0, paintSpeaker},
        // House-ad pictures of our other games, in their own colours.
        {"ad_cake_party", 128, 128, 0, paintCake, {0.55f, 0.12f, 0.32f}, {1.0f, 0.86f, 0.92f}},
        {"ad_gift_rush", 128, 128, 0, paintGift, {0.28f, 0.10f, 0.62f}, {0.62f, 0.92f, 1.0f}},
        {"ad_coin_tower", 128, 128, 0, paintCoin, {0.62f, 0.32f, 0.0f}, {1.0f, 0.9f, 0.35f}},
        // Soft-edged shapes for drop shadows and glows: the fade spans 20 pixels outside the
        // shape, so draw them that much larger than the thing they shade.
        {"soft_rect", 128, 128, 60, paintSoftRect},
        {"soft_circle", 128, 128, 0, paintSoftCircle},
    };
    return list;
}

}  // namespace engine::sprite
