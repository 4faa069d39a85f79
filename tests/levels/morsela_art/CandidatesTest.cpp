// The scene-1 candidate prefabs: every object as cake and as fake, loaded in one scene from the
// real prefab and material files, checked for what the round relies on, and cut open by
// driving the body's blend weight as the level's handler does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "levels/morsela/BlendFollow.h"
#include "platform/core/Log.h"
#include "tests/support/GameRun.h"

namespace morsela::testing {
namespace {

using engine::DeformableMesh;
using engine::Entity;
using engine::MeshRenderer;

// These names build both the prefab names, in lower case, and the entity names the tests look up,
// such as "LaysCake". A new object belongs here as well as in the prefabs.
const std::vector<std::string> kObjects = {"Lays", "Cake",   "Pringles", "Burger", "TissueRoll",
                                           "Bag",  "Chilli", "Football", "Fridge", "Sofa"};

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The real prefabs and materials, with a scene "0" of our own: each candidate once, plus two
// parts with sources of their own.
std::string makeContent() {
    namespace fs = std::filesystem;
    const fs::path real = MORSELA_SOURCE_DIR "/content";
    // Called from SetUp, so the content is put together anew for each test.
    const fs::path root = tempDir("morsela-art-content");
    for (const char* item : {"sounds.json", "materials.json", "materials", "game.json", "prefabs", "lang"})
        fs::create_symlink(real / item, root / item);
    // A real folder, not a link, so that the scene "0" written below does not touch the real
    // content.
    fs::create_directories(root / "scenes");
    nlohmann::json entities = nlohmann::json::array();
    entities.push_back({{"name", "Camera"}, {"position", {0, 3, -10}}, {"components", {{"Camera", nlohmann::json::object()}}}});
    float x = 0.0f;
    for (const std::string& object : kObjects)
        for (const char* kind : {"cake", "fake"}) {
            // "Lays" and "cake" give "morsela_lays_cake". The 20 candidates stand 3 units apart
            // along x, and as each may reach 1.25 units to a side at most, neighbours stay clear
            // of each other.
            entities.push_back({{"prefab", "morsela_" + lower(object) + "_" + kind}, {"position", {x, 0, 5}}});
            x += 3.0f;
        }
    // A lid that follows a body named by path, and a part that has nothing to follow.
    const nlohmann::json splitMesh = {{"MeshRenderer", {{"shape", "cube"}}}, {"DeformableMesh", {{"deformation", "split"}}}};
    // The box and its lid both have split meshes of their own, so the lid can show that it takes
    // over the box's weight. The loose part names no source and has no parent either.
    entities.push_back({{"name", "TestBox"}, {"components", splitMesh}});
    entities.push_back({{"name", "TestLid"},
                        {"position", {0, 0, 3}},
                        {"components", splitMesh},
                        {"behaviours", {{{"type", "BlendFollow"}, {"source", "/TestBox"}}}}});
    entities.push_back({{"name", "TestLoose"},
                        {"components", {{"MeshRenderer", {{"shape", "sphere"}}}}},
                        {"behaviours", {{{"type", "BlendFollow"}}}}});
    // The temporary stream closes at the end of this statement, so the scene is complete on disk
    // before the run loads it.
    std::ofstream(root / "scenes" / "0.json") << nlohmann::json{{"entities", entities}}.dump(1);
    return root.string();
}

// Starts the game on the made-up scene for each test and collects the engine's warnings from
// before loading until after the run is gone.
class Candidates : public ::testing::Test {
protected:
    void SetUp() override {
        // The type must be registered before the run loads the scene, which names it in its
        // behaviours.
        engine::BehaviourRegistry::add(BlendFollow::Type());
        // Set before the run is built, so that warnings given during loading are caught too. The
        // earlier sink comes back as the result and is restored in TearDown.
        previousWarn = engine::setWarnSink([this](const std::string& line) { warnings.push_back(line); });
        run = std::make_unique<GameRun>(GameRunOptions{.content = makeContent(), .dataDir = tempDir("morsela-art")});
        ASSERT_TRUE(run->ok());
        run->frame();
    }
    void TearDown() override {
        // The run goes first, while the sink can still take its last warnings. The sink must then
        // be replaced, because its lambda holds this fixture's pointer and would outlive it.
        run.reset();
        engine::setWarnSink(previousWarn);
    }

    // Finds inactive candidates too, which matters because they all load inactive. The result is
    // null when there is no such entity.
    Entity* candidate(const std::string& object, const std::string& kind) { return run->find(object + kind); }
    static std::vector<Entity*> children(const Entity& e) {
        std::vector<Entity*> out;
        for (size_t i = 0; i < e.childCount(); ++i) out.push_back(e.child(i));
        return out;
    }
    // Walks depth first and includes the starting entity itself, so a mesh nested at any depth is
    // collected.
    static void meshesUnder(Entity& e, std::vector<Entity*>& out) {
        if (e.get<MeshRenderer>()) out.push_back(&e);
        for (Entity* c : children(e)) meshesUnder(*c, out);
    }

    std::unique_ptr<GameRun> run;
    std::vector<std::string> warnings;
    engine::LogSink previousWarn;
};

// Where a unit shape reaches in its own mesh space (see MeshShape).
glm::vec3 shapeHalfExtent(const MeshRenderer& mesh) {
    // Half sizes along x, y and z before the entity's scale is applied. Shapes not named here fill
    // the whole unit box; a plane has no height, and a torus takes its half height from its
    // thickness.
    if (mesh.shape == "capsule") return {0.25f, 0.5f, 0.25f};
    if (mesh.shape == "torus") return {0.5f, mesh.thickness, 0.5f};
    if (mesh.shape == "plane") return {0.5f, 0.0f, 0.5f};
    return glm::vec3(0.5f);
}

// Points of a unit shape's hull in its own mesh space: the corners of its box, or of a prism's
// polygon (corner 0 on +x), top and bottom.
std::vector<glm::vec3> shapeCorners(const MeshRenderer& mesh) {
    std::vector<glm::vec3> out;
    if (mesh.shape == "prism") {
        for (int k = 0; k < mesh.sides; ++k) {
            // Corners go round in equal angles with z negated: with 4 sides, corner 1 is at 90
            // degrees and lies at z -0.5.
            const float a = 2.0f * 3.14159265f * float(k) / float(mesh.sides);
            for (float y : {-0.5f, 0.5f}) out.push_back({0.5f * std::cos(a), y, -0.5f * std::sin(a)});
        }
        return out;
    }
    const glm::vec3 half = shapeHalfExtent(mesh);
    // The three low bits of the index choose the signs of x, y and z: corner 5, binary 101, is +x,
    // -y, +z. For round shapes the box corners lie outside the surface, so the bounds err on the
    // large side.
    for (int corner = 0; corner < 8; ++corner)
        out.push_back({(corner & 1 ? 1 : -1) * half.x, (corner & 2 ? 1 : -1) * half.y, (corner & 4 ? 1 : -1) * half.z});
    return out;
}

TEST_F(Candidates, EachIsOneInactiveTaggedRootWhoseFirstChildSplits) {
    for (const std::string& object : kObjects)
        for (const std::string kind : {"Cake", "Fake"}) {
            SCOPED_TRACE(object + kind);
            Entity* root = candidate(object, kind);
            ASSERT_NE(root, nullptr);
            // The tag is what the round's verdict is judged by, so it has to spell the answer
            // exactly.
            EXPECT_EQ(root->tag, kind);
            EXPECT_FALSE(root->activeSelf());
            ASSERT_GE(root->childCount(), 2u);
            // The level's handler drives the blend weight of child 0, so the body must stay the
            // first child, with a split mesh that starts closed.
            Entity* body = root->child(0);
            ASSERT_NE(body->get<MeshRenderer>(), nullptr);
            ASSERT_NE(body->get<DeformableMesh>(), nullptr);
            EXPECT_EQ(body->get<DeformableMesh>()->deformation, "split");
            EXPECT_EQ(body->get<DeformableMesh>()->blendWeight, 0.0f);

            // Every part stands on the table inside the space the knife and the camera expect.
            const glm::mat4 toRoot = glm::inverse(root->worldMatrix());
            // Started inside out, so that the first point sets both bounds.
            glm::vec3 lo(1e9f), hi(-1e9f);
            std::vector<Entity*> meshes;
            meshesUnder(*root, meshes);
            for (Entity* part : meshes) {
                // Taken relative to the root, which removes the candidate's own place in the row,
                // so that one set of limits fits them all.
                const glm::mat4 m = toRoot * part->worldMatrix();
                for (const glm::vec3& c : shapeCorners(*part->get<MeshRenderer>())) {
                    const glm::vec3 p = glm::vec3(m * glm::vec4(c, 1.0f));
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
            }
            // The lowest point must lie at the root's height to within 0.02: a larger gap would
            // leave the object floating, and a lower point would sink it into the table.
            EXPECT_NEAR(lo.y, 0.0f, 0.02f);
            EXPECT_LE(hi.y, 2.6f + 0.02f);
            // The farther reach to either side: with lo.x -1.1 and hi.x 0.9 this is 1.1, within
            // the limit of 1.25.
            EXPECT_LE(std::max(-lo.x, hi.x), 1.2f + 0.05f);
            EXPECT_LE(std::max(-lo.z, hi.z), 1.2f + 0.05f);
        }
}

TEST_F(Candidates, TheCakeAndTheFakeOfAnObjectLookTheSameFromOutside) {
    // Lists the root's direct children in order, so two candidates are equal only if their parts
    // also come in the same order. A part without a mesh still gets an entry, with its shape and
    // material left blank.
    auto outside = [](Entity& root) {
        nlohmann::json parts = nlohmann::json::array();
        for (size_t i = 0; i < root.childCount(); ++i) {
            Entity& part = *root.child(i);
            // The filling is the one thing meant to differ; comparing it would make every pair
            // unequal.
            if (part.name == "Inside") continue;
            const MeshRenderer* mesh = part.get<MeshRenderer>();
            parts.push_back({part.name,
                             mesh ? mesh->shape : "",
                             mesh && !mesh->materials.empty() ? mesh->materials[0]->name : "",
                             {part.localPosition.x, part.localPosition.y, part.localPosition.z},
                             {part.localScale.x, part.localScale.y, part.localScale.z}});
        }
        return parts;
    };
    for (const std::string& object : kObjects) {
        SCOPED_TRACE(object);
        Entity* cake = candidate(object, "Cake");
        Entity* fake = candidate(object, "Fake");
        ASSERT_TRUE(cake && fake);
        EXPECT_EQ(outside(*cake), outside(*fake));
        ASSERT_NE(cake->findChild("Inside"), nullptr);
        ASSERT_NE(fake->findChild("Inside"), nullptr);
        // An empty "Inside" would leave nothing to tell the two apart when the body opens.
        EXPECT_GT(cake->findChild("Inside")->childCount(), 0u);
        EXPECT_GT(fake->findChild("Inside")->childCount(), 0u);
    }
}

TEST_F(Candidates, PartsOpenWithTheBodyAndTheInsideStaysPut) {
    // Candidates load inactive, and their followers have to be running before the weights are
    // changed.
    for (const std::string& object : kObjects)
        for (const std::string kind : {"Cake", "Fake"}) candidate(object, kind)->setActive(true);
    run->frame();

    // Counts of the parts really checked. Without them the loops would also pass if no part had a
    // follower.
    int splitting = 0, riding = 0;
    struct Rest {
        Entity* part;
        glm::vec3 position;  // relative to the candidate
    };
    for (const std::string& object : kObjects)
        for (const std::string kind : {"Cake", "Fake"}) {
            SCOPED_TRACE(object + kind);
            Entity* root = candidate(object, kind);
            DeformableMesh* body = root->child(0)->get<DeformableMesh>();
            // Worked out once per candidate, which is enough because the roots do not move in this
            // test.
            const glm::mat4 toRoot = glm::inverse(root->worldMatrix());
            auto local = [&](Entity& e) { return glm::vec3(toRoot * glm::vec4(e.worldPosition(), 1.0f)); };
            std::vector<Rest> followers, inside;
            // Rest places are noted while the body is still closed, as the reference for all three
            // weights below.
            for (Entity* part : children(*root))
                if (part->behaviour<BlendFollow>()) followers.push_back({part, local(*part)});
            std::vector<Entity*> insideMeshes;
            meshesUnder(*root->findChild("Inside"), insideMeshes);
            for (Entity* part : insideMeshes) inside.push_back({part, local(*part)});

            // Ends on 0 so that closing is tested as well: riders must come back to where they
            // started.
            for (float weight : {40.0f, 100.0f, 0.0f}) {
                body->blendWeight = weight;
                run->frame();
                for (const Rest& f : followers) {
                    SCOPED_TRACE(f.part->name + " at " + std::to_string(weight));
                    if (const DeformableMesh* own = f.part->get<DeformableMesh>()) {
                        // Adds 1 only at full weight, so a part is counted once and not once per
                        // weight.
                        splitting += weight == 100.0f;
                        EXPECT_EQ(own->blendWeight, weight);
                        // A part with a split mesh of its own opens by its weight and so must not
                        // be moved as well.
                        EXPECT_NEAR(glm::distance(local(*f.part), f.position), 0.0f, 1e-4f);
                    } else if (weight == 0.0f) {
                        EXPECT_NEAR(glm::distance(local(*f.part), f.position), 0.0f, 1e-4f);
                    } else {
                        // A rider goes out with its half, further the wider the cut.
                        riding += weight == 100.0f;
                        // The cut runs through x = 0, so a growing distance from it means outwards
                        // on either half. A rider must have gone more than 0.04 units at weight 40
                        // and more than 0.1 at 100.
                        const float out = std::abs(local(*f.part).x) - std::abs(f.position.x);
                        EXPECT_GT(out, weight * 0.001f);
                    }
                }
                // Compared exactly, since nothing should touch these parts at all.
                for (const Rest& in : inside) EXPECT_EQ(local(*in.part), in.position) << in.part->name;
            }
        }
    // Totals over all 20 candidates, as lower bounds, so that parts can be added without a change
    // here.
    EXPECT_GT(splitting, 10);
    EXPECT_GT(riding, 100);
}

// A rider keeps its last ride while nothing it rides on changes, so every input must still
// move it: the cut's weight, the body's place, turn and size, and its parent's place and turn.
// Each change undone puts it back to the very bits it had, and a rider moved by other code is
// put back on the next frame.
TEST_F(Candidates, ARiderFollowsEveryChangeOfWhatItRidesOn) {
    Entity* root = candidate("Cake", "Cake");
    root->setActive(true);
    Entity* body = root->child(0);
    DeformableMesh* cut = body->get<DeformableMesh>();
    // Starting partly open means that the rider is already displaced, so a ride that failed to be
    // put back would show.
    cut->blendWeight = 60.0f;
    run->frame();
    Entity* rider = nullptr;
    // A rider is a follower without a split mesh of its own; the last one among the children is
    // used.
    for (Entity* part : children(*root))
        if (part->behaviour<BlendFollow>() && !part->get<DeformableMesh>()) rider = part;
    ASSERT_NE(rider, nullptr);
    auto same = [](const Entity& e, const glm::vec3& p, const glm::quat& q) {
        // Compares bytes, not values, so even the smallest rounding difference counts as a change.
        return std::memcmp(&e.localPosition, &p, sizeof p) == 0 && std::memcmp(&e.localRotation, &q, sizeof q) == 0;
    };
    // One input of the ride, with the way to alter it and the way to restore it.
    struct Change {
        const char* what;
        std::function<void()> apply, undo;
        bool movesLocally;  // a parent's change moves the rider in the world only
    };
    // The undo steps put these saved values back rather than reversing the sum, because adding 0.3
    // and taking it off again need not give the same bits.
    const glm::vec3 bodyAt = body->localPosition, rootAt = root->localPosition;
    const glm::quat bodyTurn = body->localRotation, rootTurn = root->localRotation;
    const glm::vec3 bodySize = body->localScale;
    const Change changes[] = {
        {"the cut opened further", [&] { cut->blendWeight = 90.0f; }, [&] { cut->blendWeight = 60.0f; }, true},
        {"the body moved", [&] { body->localPosition.y += 0.3f; }, [&] { body->localPosition = bodyAt; }, true},
        {"the body turned",
         [&] {
             body->setLocalEuler({0.0f, 0.0f, 20.0f});
         },
         [&] { body->localRotation = bodyTurn; }, true},
        {"the body grew", [&] { body->localScale *= 1.5f; }, [&] { body->localScale = bodySize; }, true},
        {"the parent moved", [&] { root->localPosition.x += 2.0f; }, [&] { root->localPosition = rootAt; }, false},
        {"the parent turned",
         [&] {
             root->setLocalEuler({0.0f, 30.0f, 0.0f});
         },
         [&] { root->localRotation = rootTurn; }, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const glm::vec3 position = rider->localPosition;
        const glm::quat rotation = rider->localRotation;
        // The rider's place in the body's own space. It stays the same when the parent carries
        // body and rider together, although the world position changes.
        const glm::vec3 onBody = glm::vec3(glm::inverse(body->worldMatrix()) * glm::vec4(rider->worldPosition(), 1.0f));
        change.apply();
        run->frame();
        if (change.movesLocally) {
            // A change to the weight or the body must reach the rider's own local transform within
            // one frame.
            EXPECT_FALSE(same(*rider, position, rotation)) << "it kept its old ride";
        } else {
            // Still on the same point of the body, wherever the parent took both.
            const glm::vec3 now = glm::vec3(glm::inverse(body->worldMatrix()) * glm::vec4(rider->worldPosition(), 1.0f));
            EXPECT_LT(glm::distance(now, onBody), 1e-4f);
        }
        change.undo();
        run->frame();
        EXPECT_TRUE(same(*rider, position, rotation)) << "not back to the bits it had";
        // Nothing the rider rides on changes here, so a follower that only watched its inputs
        // would leave it displaced. It has to notice that its own place was altered.
        rider->localPosition += glm::vec3(1.0f);
        rider->localRotation = glm::quat(glm::radians(glm::vec3(40.0f, 0.0f, 0.0f)));
        run->frame();
        EXPECT_TRUE(same(*rider, position, rotation)) << "moved by other code and left there";
    }
}

// A football's black patches are pentagons, twelve round the ball (it stands on hexagons), each
// flat on the sphere (its own axis along the ball's radius, its face at the surface) and each
// wholly on one side of the cut, so that it rides out whole with its half.
TEST_F(Candidates, TheFootballsPatchesArePentagonsFlatOnTheBallEachOnOneHalf) {
    for (const std::string kind : {"Cake", "Fake"}) {
        SCOPED_TRACE(kind);
        Entity* root = candidate("Football", kind);
        ASSERT_NE(root, nullptr);
        const Entity* ball = root->child(0);
        const glm::mat4 toRoot = glm::inverse(root->worldMatrix());
        const glm::vec3 centre = glm::vec3(toRoot * glm::vec4(ball->worldPosition(), 1.0f));
        // The unit sphere has a radius of 0.5, so half the scale is the ball's radius.
        const float radius = 0.5f * ball->localScale.x;
        int patches = 0;
        for (Entity* part : children(*root)) {
            // rfind with start 0 looks only at the beginning, so this keeps the parts whose names
            // start with "Patch".
            if (part->name.rfind("Patch", 0) != 0) continue;
            SCOPED_TRACE(part->name);
            ++patches;
            const MeshRenderer* mesh = part->get<MeshRenderer>();
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->shape, "prism");
            EXPECT_EQ(mesh->sides, 5);
            const glm::mat4 m = toRoot * part->worldMatrix();
            // Column 3 of the matrix is the patch's centre, and column 1 is its y axis, the one a
            // prism stands along.
            const glm::vec3 at = glm::vec3(m[3]);
            const glm::vec3 axis = glm::normalize(glm::vec3(m[1]));
            // A cosine above 0.9999 allows the axis to lean by about 0.8 degrees from the radius.
            EXPECT_GT(glm::dot(axis, glm::normalize(at - centre)), 0.9999f) << "not flat on the sphere";
            // The prism reaches from y -0.5 to 0.5 in its own space, so this is the middle of its
            // outer face.
            const glm::vec3 face = glm::vec3(m * glm::vec4(0.0f, 0.5f, 0.0f, 1.0f));
            EXPECT_NEAR(glm::distance(face, centre), radius, 0.01f) << "its face is off the surface";
            for (int k = 0; k < 5; ++k) {
                // The same corner formula as in shapeCorners, for five sides.
                const float a = 2.0f * 3.14159265f * float(k) / 5.0f;
                for (float y : {-0.5f, 0.5f}) {
                    const glm::vec3 corner = glm::vec3(m * glm::vec4(0.5f * std::cos(a), y, -0.5f * std::sin(a), 1.0f));
                    // The product is positive only if corner and centre lie on the same side of x
                    // = 0. A centre at -0.3 with a corner at 0.05 gives -0.015 and fails.
                    EXPECT_GT(corner.x * at.x, 0.0f) << "corner " << k << " lies across the cut";
                }
            }
        }
        EXPECT_EQ(patches, 12);
    }
}

TEST_F(Candidates, ANamedSourceIsFollowedAndAMissingOneIsReported) {
    run->find("TestBox")->get<DeformableMesh>()->blendWeight = 70.0f;
    // One frame is enough for the lid to take over the new weight.
    run->frame();
    EXPECT_EQ(run->find("TestLid")->get<DeformableMesh>()->blendWeight, 70.0f);
    // The scene gives this part no position, so it must still be at the origin: with no source it
    // stays where it is.
    const glm::vec3 loose = run->find("TestLoose")->localPosition;
    EXPECT_EQ(loose, glm::vec3(0.0f));
    // The warning must name the entity as well as the cause, so that the part at fault can be
    // found in a scene.
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
        return w.find("/TestLoose") != std::string::npos && w.find("no source") != std::string::npos;
    }));
}

}  // namespace
}  // namespace morsela::testing
