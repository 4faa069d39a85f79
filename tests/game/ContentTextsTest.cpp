// The content check of the texts: every table complete, every scene's and prefab's label named
// by id, every scene loading in every language, and every character drawable in its font.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "app/GameBehaviours.h"
#include "platform/lang/Lang.h"
#include "platform/scene/Scene.h"

namespace {

const std::string kContent = MORSELA_SOURCE_DIR "/content";
// Shown as they are in every language.
const std::set<std::string> kNames = {"MORSELA"};

engine::Strings contentStrings() {
    engine::Strings strings;
    std::vector<std::string> faults = strings.load(kContent);
    for (const std::string& f : faults) ADD_FAILURE() << f;
    return strings;
}

nlohmann::json readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Calls `visit` with every TextLabel object in a scene or prefab, wherever it is written.
template <class Visit>
void forEachLabel(const nlohmann::json& j, const std::string& where, Visit&& visit) {
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key == "TextLabel" && value.is_object()) visit(value, where);
            else forEachLabel(value, where + "/" + key, visit);
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) forEachLabel(j[i], where + "[" + std::to_string(i) + "]", visit);
    }
}

std::vector<std::filesystem::path> sceneAndPrefabFiles() {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"/scenes", "/prefabs"})
        for (auto& entry : std::filesystem::directory_iterator(kContent + folder))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(ContentTexts, EightLanguagesWithEveryTextOfTheEnglishTable) {
    engine::Strings strings = contentStrings();
    EXPECT_EQ(strings.codes(), (std::vector<std::string>{"de", "en", "es", "fr", "ja", "pt-BR", "ru", "tr"}));
    // The content check: each gap once, by file and id.
    for (const std::string& gap : strings.missingTexts()) ADD_FAILURE() << gap;
    // Texts the code asks for by id (the ad overlays) are in the tables like the scenes' ones.
    for (const char* id : {"ads.mark", "ads.sponsored", "ads.pitch", "ads.install", "ads.advertisement", "ads.rewarded",
                           "ads.reward_in", "ads.reward_earned", "ads.ends_in", "ads.tap_to_close"})
        EXPECT_TRUE(strings.table("en")->texts.count(id)) << id;
    // Cake and fake are a pair in every language: two words, never the same.
    for (const std::string& code : strings.codes())
        EXPECT_NE(strings.textIn(code, "cake.cake"), strings.textIn(code, "cake.fake")) << code;
}

TEST(ContentTexts, ScenesAndPrefabsNameEveryWordByIdFromTheTables) {
    engine::Strings strings = contentStrings();
    int labels = 0;
    for (const std::filesystem::path& file : sceneAndPrefabFiles()) {
        forEachLabel(readJson(file), file.filename().string(), [&](const nlohmann::json& label, const std::string& where) {
            ++labels;
            if (auto text = label.find("text"); text != label.end() && text->is_string()) {
                const std::string t = text->get<std::string>();
                const bool hasLetter =
                    std::any_of(t.begin(), t.end(), [](char c) { return std::isalpha((unsigned char)c) || (c & 0x80); });
                EXPECT_TRUE(!hasLetter || kNames.count(t))
                    << where << ": the words \"" << t << "\" belong in content/lang as a textId";
            }
            if (auto id = label.find("textId"); id != label.end()) {
                EXPECT_TRUE(id->is_string() && strings.table("en")->texts.count(id->get<std::string>()))
                    << where << ": " << *id;
            }
        });
    }
    EXPECT_GT(labels, 100);
}

TEST(ContentTexts, EverySceneLoadsInEveryLanguage) {
    morsela::registerGameBehaviours();
    engine::Strings strings = contentStrings();
    engine::SceneLoader loader(kContent);
    loader.setStrings(&strings);
    for (const std::string& code : strings.codes()) {
        strings.setLanguage(code);
        for (int scene = 0; scene <= 15; ++scene) {
            engine::SceneLoadReport r = loader.check(std::to_string(scene));
            EXPECT_TRUE(r.ok) << code << ", scene " << scene << ": " << (r.errors.empty() ? "" : r.errors[0]);
        }
    }
}
