// CatchTheGlassHandler: scene "2", a timing level. A glass sweeps left and right at a constant
// 5 units a second under a straw; the drop button drops the straw. If the straw's trigger
// touched anything on its way down (StrawCollision), there is a splash, glass and straw glide
// together to the centre and the level is won; otherwise the straw stands beside the glass and
// the level is lost. The glass wears a new colour set on every play ("CatchTheGlass"), and
// 3 s after the result the level hands off to scene "3".
#pragma once

#include <vector>

#include "platform/core/World.h"

namespace morsela {

class CatchTheGlassHandler : public engine::Behaviour {
public:
    // One colour set: a material per glass part, index-aligned with GlassParts.
    struct GlassMaterial {
        std::vector<engine::MaterialRef> mats;
        static const std::vector<engine::FieldInfo>& Fields();
    };

    std::vector<engine::Ref<engine::Entity>> GlassParts;
    engine::Ref<engine::ParticleEffect> Confetti;
    engine::Ref<engine::Entity> Glass;  // sweeps along its local X
    engine::Ref<engine::Entity> Straw;  // drops along its local Y; carries StrawCollision
    engine::Ref<engine::UIButton> mainButton;
    bool isCollided = false;                       // something entered the straw's trigger
    engine::Ref<engine::ParticleEffect> splashFx;  // with the splash sound on its entity
    engine::Ref<engine::SoundSource> winSfx;
    engine::Ref<engine::SoundSource> loseSfx;
    std::vector<GlassMaterial> mats;  // the colour sets, in cycle order
    int mymats = 0;                   // this play's colour set

    void start() override;

    void ChangeMaterial();
    void GlassAnimation();
    void OnButtonClicked();
    void ContinueGame();
    void Win();
    void Lose();
    void SceneReload();
    engine::Routine SceneComplete();

    static const engine::BehaviourType& Type();
    const engine::BehaviourType& type() const override { return Type(); }
};

}  // namespace morsela
