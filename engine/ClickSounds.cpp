/*
 * Loads a whole WAVE resource into memory and refuses it when it holds fewer frames than the
 * caller needs.
 */
#include "ClickSounds.h"

#include "engine/rhythm/Wave.h"
#include "platform/Exceptions.h"

namespace engine {

TClickSound::TClickSound(const std::string& resourceName, uint32_t clickFrames) {
    file_ = rhythm::LoadWaveResource(resourceName);
    if (Frames() < clickFrames)
        throw platform::Exception("Resource " + resourceName + " is shorter than one buffer");
}

} // namespace engine
