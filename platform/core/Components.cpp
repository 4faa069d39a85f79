/*
 * Passes a sound component's controls to the active world's sound service, and turns scene-data
 * JSON into colours and readable type names. The component keeps just a voice id, 0 meaning none,
 * so play has to store an id before pause or isPlaying can reach the service. With no active world
 * or no service, isPlaying answers false.
 */
#include "platform/core/Components.h"

#include <cstdio>

#include "platform/core/Fields.h"
#include "platform/core/World.h"

namespace engine {

// ---- sound sources: state lives in the sound service, so isPlaying follows its clock -------

static SoundService* soundService() { return World::hasActive() ? World::active().services.sound : nullptr; }

void SoundSource::play() {
    SoundService* s = soundService();
    if (!s) return;
    // A paused sound resumes where it was; a loop that is going keeps going.
    voice = s->play(voice, sound, volume, pitch, loop);
}

void SoundSource::stop() {
    if (SoundService* s = soundService(); s && voice) s->stop(voice);
    // Cleared even without a service, so later calls no longer address the old voice; pause keeps
    // the id instead.
    voice = 0;
}

void SoundSource::pause() {
    if (SoundService* s = soundService(); s && voice) s->pause(voice);
}

bool SoundSource::isPlaying() const {
    SoundService* s = soundService();
    return s && voice && s->isPlaying(voice);
}

void SoundSource::setPitch(float p) {
    // Stored first, so that a later play uses it when there is no voice now.
    pitch = p;
    if (SoundService* s = soundService(); s && voice) s->setPitch(voice, p);
}

// ---- JSON helpers shared by the field readers ---------------------------------------------

std::string jsonTypeName(const nlohmann::json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return j.get<bool>() ? "true" : "false";
    if (j.is_number_integer()) return "the number " + j.dump();
    if (j.is_number()) return "the number " + j.dump();
    if (j.is_string()) return "the text " + j.dump();
    if (j.is_array()) return "a list";
    return "an object";
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseColor(const nlohmann::json& j, glm::vec4& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        glm::vec4 c{1.0f};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!floatFrom(j[i], c[int(i)])) return false;
        }
        // Written once every element has been read, so a failed parse leaves the caller's colour
        // as it was.
        out = c;
        return true;
    }
    if (!j.is_string()) return false;
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Alpha stays 1 when the text has six digits. "#FF8000" gives 255/255, (8 * 16 + 0)/255, about
    // 0.5, and 0.
    glm::vec4 c{1.0f};
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[int(k)] = float(hi * 16 + lo) / 255.0f;
    }
    out = c;
    return true;
}

}  // namespace engine
