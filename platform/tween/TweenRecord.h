// Insides of the tween engine: one record per tween and the maths that turns progress into
// a value. Not for use outside platform/tween.
#pragma once

#include "platform/tween/Tween.h"

#include <variant>

namespace engine {

using AnyChannel =
    std::variant<FloatChannel, Vec2Channel, Vec3Channel, ColorChannel, RotationChannel>;

// How progress becomes a value. `from` and `to` are filled when the tween starts; every value
// kind is held in a vec4 (a quaternion as x, y, z, w) so one record fits all.
enum class TweenShape : std::uint8_t {
    Lerp,          // from -> to
    Slerp,         // quaternion from -> to, the short way
    EulerLerp,     // Euler degrees from -> to, literally; written as a quaternion
    LocalTurn,     // quaternion from, turned by the Euler degrees in `to` about its own axes
    Punch,         // from + to * decaying swing
    Jump           // from -> to with hops of height shapeParam along y
};

struct TweenRecord {
    AnyChannel channel;
    std::function<void()> onComplete;
    glm::vec4 goal{0.0f};     // what the caller asked for; becomes `to` at start
    glm::vec4 from{0.0f};
    glm::vec4 to{0.0f};
    float shapeParam = 0.0f;  // punch elasticity or jump height
    int shapeCount = 0;       // punch swings or jump hops
    float duration = 0.0f;    // seconds, one loop
    double delayLeft = 0.0;   // seconds; double so long tweens keep frame-exact timing
    double elapsed = 0.0;     // seconds into the current loop
    double clock = 0.0;       // game time up to which this tween has counted its time
    int loops = 1;            // -1 = forever
    std::int64_t loopsDone = 0;    // wide, so a forever loop much shorter than a frame never wraps
    std::uint32_t slot = 0;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    TweenShape shape = TweenShape::Lerp;
    bool started = false;
    bool paused = false;
    bool retired = false;     // killed or finished; removed after the update pass
};

std::uint64_t targetOf(const TweenRecord& record);
bool isTargetAlive(const TweenRecord& record);

// Reads the start value through the channel and fills from / to.
void startRecord(TweenRecord& record);
// Value at progress `loopT` (0..1 in time) of the current loop, yoyo direction included.
glm::vec4 sampleRecord(const TweenRecord& record, float loopT);
void writeRecord(TweenRecord& record, const glm::vec4& value);
// Moves from / to on by `loops` changes, for Incremental loops.
void shiftIncrementalLoops(TweenRecord& record, std::int64_t loops);

}  // namespace engine
