// Scene files that are broken or hostile: each is refused with one message naming file,
// entity path and key, and nothing of it is left in the world. None may crash the loader.
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/Scene.h"

using namespace engine;

namespace {

// Root folder given to each SceneLoader below. Cases name prefabs such as button, tower and loop_a
// without a path, and the expected entity paths depend on what those prefabs contain.
const std::string kContent = MORSELA_SOURCE_DIR "/tests/fixtures/content";

// `levels` entities, each the only child of the one before, every one named `name`.
std::string nestedEntities(int levels, const std::string& name, const std::string& innermost = "") {
    // Writes all the openers, then `innermost`, then as many closers. With levels 2 and name n the
    // result is {"entities": [{"name": "n", "children": [{"name": "n", "children": []}]}]}. Each
    // entity costs two levels of JSON nesting, its object and its children list, and the last one
    // still has an empty list.
    std::string text = R"({"entities": [)";
    for (int i = 0; i < levels; ++i) text += R"({"name": ")" + name + R"(", "children": [)";
    text += innermost;
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

// Balanced brackets, so 3 gives [[[]]]: valid JSON whose only fault can be its depth.
std::string nestedLists(int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); }

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// Leaving out `prefixOnly` demands the exact message, so rewording a loader error breaks these
// cases.
struct Case {
    std::string text;
    std::string expected;  // the whole message, or its start when `prefixOnly`
    bool prefixOnly = false;
};

// The world is new for each case while the loader is shared, so a refusal must also leave the
// loader fit for the next text. The ASSERT returns from this helper only, and the caller's loop
// goes on to its next case.
void expectRefused(SceneLoader& loader, const Case& c) {
    World world;
    SceneLoadReport r = loader.loadText(world, c.text, "test.json", "t");
    // Cut short because the deepest texts run to millions of characters.
    const std::string shown = c.text.substr(0, 120);
    EXPECT_FALSE(r.ok) << shown;
    ASSERT_EQ(r.errors.size(), 1u) << shown << "\n" << (r.errors.empty() ? "" : r.errors[0] + "\n" + r.errors.back());
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    if (c.prefixOnly) EXPECT_EQ(r.errors[0].rfind(c.expected, 0), 0u) << r.errors[0];
    else EXPECT_EQ(r.errors[0], c.expected);
    EXPECT_EQ(world.entityCount(), 0u) << "a refused scene leaves nothing behind";
    EXPECT_TRUE(world.currentScene().empty());
}

}  // namespace

// 1e400 is past the largest double, about 1.8e308, so the text fails as JSON before any key is
// checked. 1e300 does fit, and is refused later by the field's own range.
TEST(SceneHostileInput, ANumberTooLargeForADoubleIsOneFault) {
    SceneLoader loader(kContent);
    for (const char* text : {R"({"look":{"ambient":1e400}})", R"({"entities": [{"name": "A", "scale": -1e400}]})", "1e400"}) {
        World world;
        SceneLoadReport r = loader.loadText(world, text, "test.json", "t");
        EXPECT_FALSE(r.ok) << text;
        ASSERT_EQ(r.errors.size(), 1u) << text;
        EXPECT_EQ(r.errors[0].rfind("test.json: not valid JSON: ", 0), 0u) << r.errors[0];
        EXPECT_NE(r.errors[0].find("1e400"), std::string::npos) << r.errors[0];
    }
}

// A path of "/" marks a fault in the scene itself, outside any entity. Wrong length and wrong
// element type are told apart: [0, 1] is asked for 3 numbers, while ["a", 0, 0] has the right
// length and is asked for numbers.
TEST(SceneHostileInput, TheLookBlockIsTypeCheckedAndKnowsItsKeys) {
    SceneLoader loader(kContent);
    const Case cases[] = {
        {R"({"look": {"lightDirection": ["a", 0, 0]}})", "test.json: /: look.lightDirection: expected numbers in the array"},
        {R"({"look": {"lightDirection": [0, 1]}})",
         "test.json: /: look.lightDirection: expected an array of 3 numbers, found a list"},
        {R"({"look": {"ambient": "bright"}})", "test.json: /: look.ambient: expected a number, found the text \"bright\""},
        {R"({"look": {"ambient": 1e300}})",
         "test.json: /: look.ambient: expected a number from -3.4e38 to 3.4e38, found the number 1e+300"},
        {R"({"look": {"backgroundTop": 7}})",
         "test.json: /: look.backgroundTop: expected an array of 4 numbers, found the number 7"},
        {R"({"look": {"fog": 1}})",
         "test.json: /: look.fog: unknown key (backgroundTop, backgroundBottom, lightDirection, ambient)"},
        {R"({"look": [1, 2]})", "test.json: /: look: expected an object, found a list"},
        {R"({"materials": 5})", "test.json: /: materials: expected an object of name: material, found the number 5"},
    };
    for (const Case& c : cases) expectRefused(loader, c);

    // The same keys with good values must load, which shows that the refusals above come from the
    // values.
    World world;
    SceneLoadReport ok = loader.loadText(
        world, R"({"look": {"backgroundTop": "#102030", "ambient": 0.25, "lightDirection": [0, -1, 0]}})", "test.json", "t");
    ASSERT_TRUE(ok.ok) << ok.errors[0];
    EXPECT_FLOAT_EQ(world.look.ambient, 0.25f);
    EXPECT_EQ(world.look.lightDirection, glm::vec3(0, -1, 0));
    // Blue is the third pair of #102030: 0x30 is 48, and 48 / 255 is about 0.188.
    EXPECT_FLOAT_EQ(world.look.backgroundTop.b, 0x30 / 255.0f);
}

// The path leads to the entity where the chain closes, and the chain starts at the prefab that
// comes round again. For loop_a, Top uses it, B brings in loop_b, and Back asks for loop_a once
// more. With loop_base the fault stays at /Top, without a step to a child.
TEST(SceneHostileInput, APrefabThatContainsItselfIsRefusedNamingTheChain) {
    SceneLoader loader(kContent);
    const Case cases[] = {
        {R"({"entities": [{"name": "Top", "prefab": "loop_self"}]})",
         "test.json: /Top/Again: prefab: the prefab \"loop_self\" contains itself: loop_self > loop_self"},
        {R"({"entities": [{"name": "Top", "prefab": "loop_a"}]})",
         "test.json: /Top/B/Back: prefab: the prefab \"loop_a\" contains itself: loop_a > loop_b > loop_a"},
        {R"({"entities": [{"name": "Top", "children": [{"name": "Mid", "prefab": "loop_b"}]}]})",
         "test.json: /Top/Mid/Back/?: prefab: the prefab \"loop_b\" contains itself: loop_b > loop_a > loop_b"},
        {R"({"entities": [{"name": "Top", "prefab": "loop_base"}]})",
         "test.json: /Top: prefab: the prefab \"loop_base\" contains itself: loop_base > loop_derived > loop_base"},
    };
    for (const Case& c : cases) expectRefused(loader, c);

    // The same prefab side by side, or one inside another that is not itself, is no cycle.
    World world;
    // R repeats L's prefab as a sibling, so only prefabs still open above an entity may count
    // towards a cycle, not every one used so far.
    SceneLoadReport ok = loader.loadText(world, R"({"entities": [
        {"name": "L", "prefab": "button", "children": [{"name": "In", "prefab": "tower"}]},
        {"name": "R", "prefab": "button"}]})",
                                         "test.json", "t");
    ASSERT_TRUE(ok.ok) << ok.errors[0];
    // Also shows that a child written in the scene is added to an entity that comes from a prefab.
    EXPECT_NE(world.findByPath("/L/In/U/V/W"), nullptr);
    EXPECT_NE(world.findByPath("/R/Label"), nullptr);
}

// Two limits apply: 64 levels of entities and 256 levels of JSON nesting. 65 entities make only
// about 130 JSON levels, so they reach the entity limit.
TEST(SceneHostileInput, NestingIsBoundedWithOneFaultAtAnyDepth) {
    SceneLoader loader(kContent);
    const std::string path64 = repeated("/n", 64);
    // Entities from prefabs count too: after 61 of n, P is level 62, U 63 and V 64, so W would be
    // the 65th and the fault names V's children.
    const Case cases[] = {
        {nestedEntities(65, "n"), "test.json: " + path64 + ": children: entities nest deeper than 64 levels"},
        {nestedEntities(61, "n", R"({"name": "P", "prefab": "tower"})"),
         "test.json: " + repeated("/n", 61) + "/P/U/V: children: entities nest deeper than 64 levels"},
        // Far past what the stack would survive if anything walked it by recursion.
        {nestedEntities(100000, "n"), "test.json: /n/n/n/n", true},
        {R"({"entities": [{"name": "A", "behaviours": [{"type": "Lamp", "speed": )" + nestedLists(100000) + "}]}]}",
         "test.json: /A: behaviours: nested deeper than 256 levels"},
        {R"({"entities": [{"name": "A", "prefab": "button", "overrides": {"Label": )" + nestedLists(100000) + "}}]}",
         "test.json: /A: overrides: nested deeper than 256 levels"},
        {R"({"look": )" + nestedLists(300) + "}", "test.json: /: look: nested deeper than 256 levels"},
        {nestedLists(100000), "test.json: /: nested deeper than 256 levels"},
    };
    for (const Case& c : cases) expectRefused(loader, c);

    // The prefix case above leaves the reason open. Here 100000 entities must trip the JSON limit,
    // not the entity one.
    World deepest;
    SceneLoadReport r = loader.loadText(deepest, nestedEntities(100000, "n"), "test.json", "t");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(": children: nested deeper than 256 levels"), std::string::npos) << r.errors[0].substr(0, 80);

    // The 64th entity has an empty children list, which must not count as a 65th level.
    World full;
    SceneLoadReport ok = loader.loadText(full, nestedEntities(64, "n"), "test.json", "t");
    ASSERT_TRUE(ok.ok) << ok.errors[0];
    EXPECT_NE(full.findByPath(path64), nullptr) << "64 levels are still a scene";
}

// These numbers all parse, but don't fit the field: 1e39 exceeds a float and 3000000000 a 32-bit
// int. 18446744073709551615 is the largest unsigned 64-bit value, which would turn into -1 if
// simply narrowed. In the colour case the list itself is refused, so its 1e100 is never mentioned.
TEST(SceneHostileInput, NumbersOutsideTheirFieldsRangeAreFaults) {
    SceneLoader loader(kContent);
    const Case cases[] = {
        {R"({"entities": [{"name": "A", "scale": 1e39}]})",
         "test.json: /A: scale: expected a number from -3.4e38 to 3.4e38, found the number 1e+39"},
        {R"({"entities": [{"name": "A", "position": [0, -1e300, 0]}]})",
         "test.json: /A: position: expected numbers from -3.4e38 to 3.4e38 in the array"},
        {R"({"entities": [{"name": "A", "components": {"Canvas": {"order": 3000000000}}}]})",
         "test.json: /A: Canvas.order: expected a whole number from -2147483648 to 2147483647, found the number 3000000000"},
        {R"({"entities": [{"name": "A", "components": {"Canvas": {"order": 18446744073709551615}}}]})",
         "test.json: /A: Canvas.order: expected a whole number from -2147483648 to 2147483647, found the number "
         "18446744073709551615"},
        {R"({"materials": {"M": {"smoothness": 1e100}}})",
         "test.json: /: materials.M.smoothness: expected a number from -3.4e38 to 3.4e38, found the number 1e+100"},
        {R"({"materials": {"M": {"color": [1e100, 0, 0]}}})",
         "test.json: /: materials.M.color: expected a colour like \"#FFC83D\", found a list"},
    };
    for (const Case& c : cases) expectRefused(loader, c);
}
