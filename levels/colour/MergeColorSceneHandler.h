// MergeColorSceneHandler: scene "6". Two coloured spheres stand side by side; the player picks
// the colour that mixing them gives, then drags one sphere into the other (DragScript). At the
// first contact the spheres glide together, shrink away amid magic effects, and a sphere of
// the mixed colour grows in their place; 2 s later `Check` celebrates a right pick with a hop
// and a wobble, then `SceneComplete` judges (ColourRound.h).
// Progress key "ColorMerge": seven variants, one record of each list per variant.
//
// Timeline from the contact: the spheres meet at 1 s, have shrunk by 3 s, the mixed sphere has
// grown by 5 s, `Check` runs at 7 s, `SceneComplete` at 7 s (wrong pick) or 8 s (right pick),
// and the hand-off 3 s later.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace morsela {

class MergeColorSceneHandler : public engine::Behaviour {
public:
    // Colour records of the first sphere, the second, and their mix; entry i of mat3 is the
    // mix of entries i of mat1 and mat2.
    struct MaterialsClass1 {
        engine::MaterialRef mat1;
        std::string colorName;
        static const std::vector<engine::FieldInfo>& Fields();
    };
    struct MaterialsClass2 {
        engine::MaterialRef mat2;
        std::string colorName;
        static const std::vector<engine::FieldInfo>& Fields();
    };
    struct MaterialsClass3 {
        engine::MaterialRef mat3;
        std::string colorName;
        static const std::vector<engine::FieldInfo>& Fields();
    };

    static constexpr int kVariants = 7;

    std::vector<MaterialsClass1> mat1;  // at least kVariants each
    std::vector<MaterialsClass2> mat2;
    std::vector<MaterialsClass3> mat3;
    int mainMat = 0;                      // variant in play
    engine::Ref<engine::Entity> sphere1;  // the two draggable spheres
    engine::Ref<engine::Entity> sphere2;
    engine::Ref<engine::Entity> finalSphere;  // the mix, grown at the end
    std::string correctName;
    std::string userSelected;
    std::vector<engine::Ref<engine::ParticleEffect>> magicFx;  // where the spheres meet
    engine::Ref<engine::ParticleEffect> ConfettiFx;
    std::vector<engine::Ref<engine::Entity>> correct;
    std::vector<engine::Ref<engine::Entity>> nonCorrect;
    engine::Ref<engine::Entity> LeftButton;
    engine::Ref<engine::Entity> RightButton;
    int rand = 0;
    int temp = 0;
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> loseFx;
    engine::Ref<engine::SoundSource> magicSfx;   // with the meeting effects
    engine::Ref<engine::SoundSource> magicSfx1;  // as the mixed sphere starts to grow
    engine::Ref<engine::Entity> tick;
    engine::Ref<engine::Entity> tick1;
    engine::Ref<engine::Entity> cross;
    engine::Ref<engine::Entity> cross1;
    engine::Ref<engine::Entity> left;
    engine::Ref<engine::Entity> right;
    engine::Ref<engine::Entity> Merge;  // the hint, animated from the pick to the merge
    int counter = 0;                    // merges asked for; only the first acts

    void start() override;

    void SetMaterial();
    void SwapButtonNames();
    void NonCorrectRandomizer();
    void OnColorButtonClicked(const std::string& name);
    void ColliderOn();
    void PlayAnimation();
    void PlayMagic();
    void Check();
    void SceneComplete();
    void Win();
    void Lose();
    void SceneReload();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    int variants() const;
    void shrinkSpheres();
    void growMix();
};

// DragScript: a sphere of the merge level that follows the pointer while held, inside its
// bounds, springs back to where it stood when let go, and starts the merge when it touches a
// collider tagged "Player".
class DragScript : public engine::Behaviour {
public:
    engine::Ref<MergeColorSceneHandler> h;  // the scene's handler, found at start
    float minX = 0.0f, maxX = 0.0f;         // world bounds while dragged
    float minZ = 0.0f, maxZ = 0.0f;
    float minY = 0.0f, maxY = 0.0f;
    glm::vec3 screenPoint{0.0f};  // at the press: screen x, y and view depth
    glm::vec3 offset{0.0f};       // from the pointer's world point to the sphere
    glm::vec3 pos{0.0f};          // the last clamped position
    glm::vec3 startPos{0.0f};     // world position at start
    bool canDrag = false;

    void start() override;
    void onPointerDown() override;
    void onPointerDrag() override;
    void onPointerUp() override;
    void onTriggerEnter(engine::Entity& other) override;

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }

private:
    glm::vec3 pointerWorld() const;  // the pointer at the press's depth
};

}  // namespace morsela
