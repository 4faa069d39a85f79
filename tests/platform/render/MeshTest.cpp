// Procedural meshes and blend shapes, checked on the CPU.
#include "platform/render/Render.h"
#include "platform/render/RenderGeometry.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Measures generated geometry against values worked out by hand: bounds, area, normals and winding
// first, then blend shapes, contact shadows and the choice of segments. generateMesh supplies the
// meshes, makeBlendMesh turns one into a base and a target with matching vertices, and blendFactor
// maps a weight to the mix between them. faceNormal and surfaceArea are the measuring tools used
// along the way. The tests share only constant tables, so they can run in any order.
constexpr float kPi = 3.14159265358979f;

struct ShapeCase {
    MeshKey key;
    glm::vec3 min, max;  // expected bounds
};

// Fields left out of a key take the shape's defaults. The second number is the segments, or a
// prism's sides, and a torus's third is its tube radius: 0.2 gives y bounds of 0.2. The default
// prism has the bounds of a hexagon, sin(60 deg) / 2 = 0.4330 in z, and the three-sided one
// reaches only cos(120 deg) / 2 = -0.25 on -x.
const ShapeCase kShapes[] = {
    {{MeshShape::Cube}, glm::vec3(-0.5f), glm::vec3(0.5f)},
    {{MeshShape::RoundedBox}, glm::vec3(-0.5f), glm::vec3(0.5f)},
    {{MeshShape::RoundedBox, 2, 0.3f}, glm::vec3(-0.5f), glm::vec3(0.5f)},
    {{MeshShape::Sphere}, glm::vec3(-0.5f), glm::vec3(0.5f)},
    {{MeshShape::Sphere, 8}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {{MeshShape::Cylinder}, glm::vec3(-0.5f), glm::vec3(0.5f)},
    {{MeshShape::Cone}, glm::vec3(-0.5f), glm::vec3(0.5f)},
    {{MeshShape::Capsule}, {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}},
    {{MeshShape::Torus}, {-0.5f, -0.15f, -0.5f}, {0.5f, 0.15f, 0.5f}},
    {{MeshShape::Torus, 24, 0.2f}, {-0.5f, -0.2f, -0.5f}, {0.5f, 0.2f, 0.5f}},
    {{MeshShape::Plane}, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}},
    // A prism's corner 0 is on +x: a pentagon reaches cos(144 deg) / 2 on -x, sin(72 deg) / 2 in z.
    {{MeshShape::Prism}, {-0.5f, -0.5f, -0.4330f}, {0.5f, 0.5f, 0.4330f}},
    {{MeshShape::Prism, 5}, {-0.4045f, -0.5f, -0.4755f}, {0.5f, 0.5f, 0.4755f}},
    {{MeshShape::Prism, 3}, {-0.25f, -0.5f, -0.4330f}, {0.5f, 0.5f, 0.4330f}},
};

// Takes the position of a triangle's first index, not the triangle's number. The result is not
// normalised: its direction comes from the winding and its length is twice the triangle's area,
// which surfaceArea relies on.
glm::vec3 faceNormal(const MeshData& mesh, std::size_t t) {
    const glm::vec3 a = mesh.vertices[mesh.indices[t]].position;
    const glm::vec3 b = mesh.vertices[mesh.indices[t + 1]].position;
    const glm::vec3 c = mesh.vertices[mesh.indices[t + 2]].position;
    return glm::cross(b - a, c - a);
}

// Needs a whole number of triangles, because each pass reads three indices.
float surfaceArea(const MeshData& mesh) {
    float area = 0.0f;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) area += 0.5f * glm::length(faceNormal(mesh, t));
    return area;
}

TEST(MeshTest, EveryShapeFitsItsUnitBoundsWithUnitNormalsAndOutwardWinding) {
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(int(shape.key.shape));
        const MeshData mesh = generateMesh(shape.key);
        ASSERT_FALSE(mesh.indices.empty());
        // ASSERT, because the loops below read the indices in threes.
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(mesh.boundsMin[axis], shape.min[axis], 2e-3f) << "axis " << axis;
            EXPECT_NEAR(mesh.boundsMax[axis], shape.max[axis], 2e-3f) << "axis " << axis;
        }
        for (const MeshVertex& v : mesh.vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            // The farthest legitimate vertex is a cube's corner, at sqrt(0.75) = 0.866 from the
            // centre.
            EXPECT_LE(glm::length(v.position), 0.9f);  // no stray vertex outside the shape
        }
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            // Checked before faceNormal uses the indices, so that a bad one stops the test instead
            // of reading past the vertices.
            ASSERT_LT(
                *std::max_element(mesh.indices.begin() + std::ptrdiff_t(t), mesh.indices.begin() + std::ptrdiff_t(t + 3)),
                mesh.vertices.size());
            const glm::vec3 n = faceNormal(mesh, t);
            // The sum of the three vertex normals stands for outwards. The comparison is strict,
            // so a triangle with no area, whose cross product is zero, fails along with one wound
            // the wrong way.
            const glm::vec3 smooth = mesh.vertices[mesh.indices[t]].normal + mesh.vertices[mesh.indices[t + 1]].normal +
                                     mesh.vertices[mesh.indices[t + 2]].normal;
            EXPECT_GT(glm::dot(n, smooth), 0.0f) << "triangle " << t / 3 << " faces inwards";
        }
    }
}

// A box that never bends takes one cell across each flat face: the same surface (bounds, area,
// the same vertices) from half the triangles or fewer.
TEST(MeshTest, ABoxThatNeverBendsDrawsTheSameSurfaceFromFewerTriangles) {
    for (const MeshKey key :
         {MeshKey{MeshShape::Cube}, MeshKey{MeshShape::RoundedBox, 0, 0.16f}, MeshKey{MeshShape::RoundedBox, 0, 0.45f}}) {
        SCOPED_TRACE(int(key.shape));
        // Passing false asks for the version that never bends; left out, the argument gives the
        // finer mesh that deformations need.
        const MeshData bending = generateMesh(key), still = generateMesh(key, false);
        EXPECT_LE(still.indices.size() * 2, bending.indices.size());
        EXPECT_EQ(still.boundsMin, bending.boundsMin);
        EXPECT_EQ(still.boundsMax, bending.boundsMax);
        EXPECT_NEAR(surfaceArea(still), surfaceArea(bending), 1e-4f);
        for (const MeshVertex& v : still.vertices) {
            // The two meshes number their vertices differently, so each is searched for by
            // position and normal together. Position alone would accept a corner that belongs to a
            // neighbouring face.
            const bool onBending = std::any_of(bending.vertices.begin(), bending.vertices.end(), [&](const MeshVertex& b) {
                return glm::length(b.position - v.position) < 1e-6f && glm::length(b.normal - v.normal) < 1e-6f;
            });
            EXPECT_TRUE(onBending) << "a vertex the bending box does not have";
        }
    }
    // Round shapes are the same either way.
    EXPECT_EQ(generateMesh({MeshShape::Sphere, 16}, false).indices, generateMesh({MeshShape::Sphere, 16}).indices);
}

TEST(MeshTest, SphereAreaApproachesTheTrueSurface) {
    const float exact = kPi * 1.0f;  // 4 pi r^2 with r = 0.5
    // Flat facets only approximate the ball, hence the 1 percent. The cube's six unit faces have
    // no such error and are held to 1e-4.
    EXPECT_NEAR(surfaceArea(generateMesh({MeshShape::Sphere, 48})), exact, exact * 0.01f);
    EXPECT_NEAR(surfaceArea(generateMesh({MeshShape::Cube})), 6.0f, 1e-4f);
}

// A prism is flat all round: its area is its two polygons and its flat sides (a cylinder's would
// be larger), and every side triangle is shaded with the one normal of its face.
TEST(MeshTest, APrismHasFlatSidesBetweenItsCorners) {
    for (int sides : {3, 5, 8}) {
        SCOPED_TRACE(sides);
        const MeshData mesh = generateMesh({MeshShape::Prism, sides});
        const float r = 0.5f, n = float(sides);
        // The polygon is n triangles from the centre, each 0.5 r^2 sin(2 pi / n), and a side is a
        // chord of 2 r sin(pi / n) times a height of 1. For three sides that is 2 * 0.3248 + 2.598
        // = 3.248.
        const float polygon = 0.5f * n * r * r * std::sin(2.0f * kPi / n);
        const float wall = n * 2.0f * r * std::sin(kPi / n);
        EXPECT_NEAR(surfaceArea(mesh), 2.0f * polygon + wall, 1e-4f);
        int sideTriangles = 0;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const glm::vec3 face = glm::normalize(faceNormal(mesh, t));
            // Caps have a face normal of y = 1 or -1 and sides have 0, so 0.5 parts them cleanly.
            if (std::abs(face.y) > 0.5f) continue;  // a cap
            ++sideTriangles;
            // Both vectors are of unit length, so a dot product of 1 means the same direction.
            // Normals smoothed round a three-sided prism would be 60 degrees off at the corners
            // and give 0.5.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(glm::dot(mesh.vertices[mesh.indices[t + k]].normal, face), 1.0f, 1e-4f);
        }
        EXPECT_EQ(sideTriangles, sides * 8);  // four rows of two triangles a side
    }
    MeshShape shape;
    EXPECT_TRUE(meshShapeFromName("prism", &shape));
    EXPECT_EQ(shape, MeshShape::Prism);
}

TEST(MeshTest, NamesRoundTrip) {
    for (const char* name : {"none", "squash", "split", "pressin", "stretch", "bend", "pop"}) {
        Deformation deformation;
        ASSERT_TRUE(deformationFromName(name, &deformation)) << name;
        EXPECT_STREQ(deformationName(deformation), name);
    }
    Deformation ignored;
    // The capital and the trailing space are not forgiven: a name has to be given as the table
    // above spells it.
    EXPECT_FALSE(deformationFromName("Squash ", &ignored));
    MeshShape shape;
    EXPECT_TRUE(meshShapeFromName("roundedbox", &shape));
    EXPECT_EQ(shape, MeshShape::RoundedBox);
    EXPECT_FALSE(meshShapeFromName("teapot", &shape));
    ParticleKind kind;
    // A second name for a kind: "spray" maps to Splash.
    EXPECT_TRUE(particleKindFromName("spray", &kind));
    EXPECT_EQ(kind, ParticleKind::Splash);
}

// ---------------------------------------------------------------------------------------------
// Blend shapes

const Deformation kDeformations[] = {Deformation::Squash,  Deformation::Split, Deformation::PressIn,
                                     Deformation::Stretch, Deformation::Bend,  Deformation::Pop};

TEST(BlendMeshTest, WeightZeroIsTheBaseAndTargetsKeepTheLayout) {
    const MeshData sphere = generateMesh({MeshShape::Sphere, 16});
    for (Deformation deformation : kDeformations) {
        SCOPED_TRACE(deformationName(deformation));
        // Exactly zero, not nearly, so that an undeformed mesh is drawn as its base without drift.
        EXPECT_EQ(blendFactor(deformation, 0.0f), 0.0f);
        const BlendMesh blend = makeBlendMesh(sphere, deformation);
        // Blending pairs vertex i of the base with vertex i of the target, so the counts must
        // match, and the loop below indexes both by one counter.
        ASSERT_EQ(blend.base.vertices.size(), blend.target.vertices.size());
        EXPECT_EQ(blend.base.indices, blend.target.indices);
        // Split is left out because cutting the mesh may add vertices, after which its indices no
        // longer line up with the sphere's. The area check below covers it instead.
        if (deformation != Deformation::Split) {
            ASSERT_EQ(blend.base.vertices.size(), sphere.vertices.size());
            for (std::size_t i = 0; i < sphere.vertices.size(); ++i)
                ASSERT_EQ(blend.base.vertices[i].position, sphere.vertices[i].position);
        }
        // The split base is the same surface, only cut in two.
        EXPECT_NEAR(surfaceArea(blend.base), surfaceArea(sphere), 1e-3f);
        // Tracks the largest distance a vertex travels, so that a target which merely copies its
        // base is caught.
        float moved = 0.0f;
        for (std::size_t i = 0; i < blend.target.vertices.size(); ++i) {
            EXPECT_NEAR(glm::length(blend.target.vertices[i].normal), 1.0f, 1e-3f);
            moved = std::max(moved, glm::distance(blend.base.vertices[i].position, blend.target.vertices[i].position));
        }
        EXPECT_GT(moved, 0.1f);
    }
}

TEST(BlendMeshTest, EachDeformationHasItsShape) {
    const MeshData cube = generateMesh({MeshShape::Cube});
    // Returns the whole target mesh, the shape at a blend factor of 1; the checks below read its
    // bounds.
    auto bounds = [&](Deformation d) { return makeBlendMesh(cube, d).target; };
    const MeshData squash = bounds(Deformation::Squash), stretch = bounds(Deformation::Stretch);
    EXPECT_NEAR(squash.boundsMin.y, -0.5f, 1e-4f);  // stands where it stood
    // The plain cube's top is at 0.5, so the squash takes off more than 0.4 of its height while
    // the sides bulge past 0.5.
    EXPECT_LT(squash.boundsMax.y, 0.1f);
    EXPECT_GT(squash.boundsMax.x, 0.6f);
    EXPECT_GT(stretch.boundsMax.y, 0.9f);
    EXPECT_LT(stretch.boundsMax.x, 0.45f);
    const MeshData bent = bounds(Deformation::Bend);
    EXPECT_GT(bent.boundsMax.x, 0.6f);  // leans towards +x, so it stands lower
    EXPECT_LT(bent.boundsMax.y, 0.75f);
    EXPECT_NEAR(bent.boundsMin.y, -0.5f, 1e-4f);

    // Split: no triangle spans both halves, and the halves move apart.
    const BlendMesh split = makeBlendMesh(cube, Deformation::Split);
    for (std::size_t t = 0; t < split.base.indices.size(); t += 3) {
        float lo = 1, hi = -1;
        for (int k = 0; k < 3; ++k) {
            // Positions come from the target but indices from the base, which works because both
            // share one index list.
            const float x = split.target.vertices[split.base.indices[t + std::size_t(k)]].position.x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        // A triangle across the cut would have corners on both sides and fail both tests. Passing
        // leaves a gap of at least 0.1 between the halves.
        EXPECT_TRUE(lo >= 0.05f || hi <= -0.05f) << "triangle " << t / 3 << " bridges the cut";
    }

    // Press in: the top centre sinks, the bottom stays.
    const MeshData sphere = generateMesh({MeshShape::Sphere, 32});
    const BlendMesh pressed = makeBlendMesh(sphere, Deformation::PressIn);
    for (std::size_t i = 0; i < sphere.vertices.size(); ++i) {
        // The sphere and the target can be compared by index because pressing in keeps the base's
        // vertices and their order.
        const glm::vec3 p = sphere.vertices[i].position, q = pressed.target.vertices[i].position;
        if (p.y > 0.49f) {
            // The top starts at about 0.5, so it has to sink by more than 0.24.
            EXPECT_LT(q.y, 0.25f);
        } else if (p.y < -0.49f) {
            EXPECT_NEAR(q.y, p.y, 1e-3f);
        }
    }
}

TEST(BlendMeshTest, PopSwellsThenShrinksAway) {
    EXPECT_NEAR(blendFactor(Deformation::Pop, 60.0f), 1.0f, 1e-5f);  // the 1.5x target
    // Weight 30 is half way to the peak at 60, yet more than half of the swelling is done: the
    // growth is quick at first and then eases.
    EXPECT_GT(blendFactor(Deformation::Pop, 30.0f), 0.5f);
    const float end = blendFactor(Deformation::Pop, 100.0f);
    // The size is 1 + 0.5 * factor, so 0.05 needs a factor of -1.9. Pop therefore runs below zero,
    // past the base and away from the target, and its factor must not be clamped to 0..1.
    EXPECT_NEAR(1.0f + 0.5f * end, 0.05f, 1e-4f);               // 5% of the base size
    EXPECT_EQ(blendFactor(Deformation::Squash, 150.0f), 1.0f);  // weights clamp
    EXPECT_EQ(blendFactor(Deformation::Squash, -5.0f), 0.0f);
    // Unlike Pop, a bend follows its weight in a straight line.
    EXPECT_FLOAT_EQ(blendFactor(Deformation::Bend, 25.0f), 0.25f);
}

// ---------------------------------------------------------------------------------------------
// Contact shadow placement

TEST(ContactShadowTest, LowestPointFollowsRotationAndScale) {
    struct Case {
        MeshShape shape;
        glm::mat4 model;
        float lowest;
    };
    const glm::mat4 up = glm::translate(glm::mat4(1.0f), {0, 2, 0});
    const float halfDiagonal = 0.5f * std::sqrt(2.0f);
    // All cases are lifted by 2. The rotations multiply on the right, so they turn the shape
    // before it is moved: the cube on its edge reaches 2 - 0.707 = 1.293, the ball scaled by 3
    // reaches 2 - 1.5 = 0.5, and the capsule on its side reaches 2 - 0.25 = 1.75.
    const Case cases[] = {
        {MeshShape::Cube, up, 1.5f},
        {MeshShape::Cube, glm::rotate(up, 0.25f * kPi, glm::vec3(0, 0, 1)), 2.0f - halfDiagonal},
        {MeshShape::Sphere, glm::rotate(glm::scale(up, glm::vec3(3)), 0.7f, glm::vec3(1, 0, 1)), 0.5f},
        {MeshShape::Cylinder, glm::rotate(up, 0.5f * kPi, glm::vec3(0, 0, 1)), 1.5f},
        {MeshShape::Capsule, glm::rotate(up, 0.5f * kPi, glm::vec3(1, 0, 0)), 1.75f},
    };
    for (const Case& c : cases) {
        const MeshData mesh = generateMesh({c.shape});
        // A second opinion by brute force over the transformed vertices, which also confirms the
        // expected numbers in the table.
        float lowestVertex = 1e9f;
        for (const MeshVertex& v : mesh.vertices)
            lowestVertex = std::min(lowestVertex, (c.model * glm::vec4(v.position, 1)).y);
        EXPECT_NEAR(lowestPoint(c.shape, 0.0f, c.model, mesh.boundsMin, mesh.boundsMax), c.lowest, 1e-3f) << int(c.shape);
        // Looser than the check above, since a faceted round shape need not have a vertex exactly
        // at its lowest point.
        EXPECT_NEAR(lowestVertex, c.lowest, 0.01f) << int(c.shape);
    }
}

TEST(ContactShadowTest, ShadowsLieOnTheFloorAndFadeWithHeight) {
    MeshDraw draw;
    draw.mesh = {MeshShape::Sphere};
    draw.castsShadow = true;
    Shadows shadows;
    shadows.floorY = 0.0f;
    const glm::vec3 light(0, 1, 0);
    // Starts above the first shadow's opacity so that the first comparison passes; after that each
    // shadow must be fainter than the one before.
    float previous = 2.0f;
    // Heights of the centre of a ball of radius 0.5, so its underside is 0, 0.3, 0.6 and 2 above
    // the floor. The third still casts a shadow and the last does not.
    for (float height : {0.5f, 0.8f, 1.1f, 2.5f}) {
        draw.model = glm::translate(glm::mat4(1.0f), {3, height, -1});
        // The bounds of a unit ball are given by hand, so no mesh has to be generated.
        const auto quad = contactShadow(draw, glm::vec3(-0.5f), glm::vec3(0.5f), shadows, light);
        if (height >= 2.5f) {
            EXPECT_FALSE(quad.has_value()) << "a shadow a radius and more above its floor is gone";
            continue;
        }
        ASSERT_TRUE(quad.has_value());
        EXPECT_LT(quad->opacity, previous);
        previous = quad->opacity;
        // The average of the four corners, a quarter of each.
        glm::vec3 middle(0.0f);
        for (const glm::vec3& corner : quad->corners) {
            EXPECT_FLOAT_EQ(corner.y, 0.0f);
            middle += 0.25f * corner;
        }
        EXPECT_NEAR(middle.x, 3.0f, 1e-4f);  // straight under it with the light overhead
        EXPECT_NEAR(middle.z, -1.0f, 1e-4f);
        EXPECT_EQ(quad->roundness, 1.0f);
    }
    // Back to touching the floor, where height takes nothing off, so the material's alpha of 0.5
    // is the only thing that lowers the opacity.
    draw.model = glm::translate(glm::mat4(1.0f), {0, 0.5f, 0});
    draw.material.color.a = 0.5f;
    const auto halfSeen = contactShadow(draw, glm::vec3(-0.5f), glm::vec3(0.5f), shadows, light);
    ASSERT_TRUE(halfSeen.has_value());
    EXPECT_NEAR(halfSeen->opacity, 0.5f * shadows.opacity, 1e-4f);
}

}  // namespace

// Round shapes get the segments their size on screen needs: never more than half a pixel
// from a true circle, never fewer than the floor, and the default beyond what 32 can hold.
TEST(MeshDetail, SegmentsKeepTheOutlineWithinHalfAPixel) {
    // The values sit in pairs on either side of each switch. With 16 segments the outline strays
    // by r * (1 - cos(pi / 16)) = 0.0192 r, which reaches half a pixel at a radius of about 26.02,
    // so 26 keeps 16 and 27 moves to 24.
    const struct {
        float pixels;
        int segments;
    } cases[] = {{2, 16}, {26, 16}, {27, 24}, {58, 24}, {59, 32}, {103, 32}, {104, 48}, {400, 48}};
    for (const auto& c : cases) EXPECT_EQ(segmentsForRadius(c.pixels), c.segments) << c.pixels << " px";
    // Stops at 110 because the bound holds only while 48 segments suffice, up to a radius of about
    // 233 px; beyond that the default is used regardless.
    for (float r = 1.0f; r < 110.0f; r += 0.5f) {
        const int n = segmentsForRadius(r);
        EXPECT_LE(r * (1.0f - std::cos(kPi / float(n))), 0.5f) << r << " px with " << n;
    }
}

TEST(MeshDetail, OnlyDefaultRoundShapesChangeAndByTheirSizeOnScreen) {
    ViewCamera camera;
    camera.view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
    camera.projection = glm::perspective(glm::radians(45.0f), 540.0f / 960.0f, 0.1f, 100.0f);
    // Puts one shape on the camera's axis and returns the segments chosen for it, where 0 means
    // the default is left alone. The eye is at z = 10, so z = 0 is 10 away and z = -20 is 30 away.
    auto at = [&](MeshShape shape, float scale, float z, int segments = 0) {
        MeshDraw draw;
        draw.mesh = {shape, segments};
        draw.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, z}), glm::vec3(scale));
        return detailFor(draw, camera, 960).segments;
    };
    // 960 px over 45 degrees: a ball 0.8 across, 10 away, is about 97 px across (its near side
    // counts), and a unit one about 122.
    EXPECT_EQ(at(MeshShape::Sphere, 0.8f, 0.0f), 24);
    // The scale is 480 / tan(22.5 deg), about 1159 px, and the near side is 9.5 away: 1159 * 0.5 /
    // 9.5 = 61 px of radius, in the 59 to 103 band for 32.
    EXPECT_EQ(at(MeshShape::Sphere, 1.0f, 0.0f), 32);
    EXPECT_EQ(at(MeshShape::Sphere, 0.3f, -20.0f), 16) << "small and far";
    EXPECT_EQ(at(MeshShape::Sphere, 6.0f, 0.0f), 0) << "big: the default 48";
    // The centre is 0.2 from the eye and the radius is 0.5, so the eye is inside the ball and
    // there is no near side to measure from.
    EXPECT_EQ(at(MeshShape::Sphere, 1.0f, 9.8f), 0) << "around the eye: the default";
    EXPECT_EQ(at(MeshShape::Torus, 0.3f, -20.0f), 16);
    // The same small, distant ball gets 16 above when its segments are left at 0.
    EXPECT_EQ(at(MeshShape::Sphere, 0.3f, -20.0f, 40), 40) << "chosen segments stay";
    EXPECT_EQ(at(MeshShape::Cube, 0.3f, -20.0f), 0) << "boxes stay";
}
