/*
 * Plays one-shot clips for the running game: a path is looked up in the clip library and the clip
 * handed to the mixer, which the attached output pulls from, while the engine's master volume is
 * passed on at construction and again between frames.
 */
#include "platform/audio/sound_service.h"

#include "platform/host/game_host.h"

namespace engine {

namespace {
std::filesystem::path ClipRoot(const Engine& engine, std::filesystem::path given) {
    if (!given.empty()) return given;
    if (!engine.options().assetsDir.empty()) return engine.options().assetsDir;
    return GameHost::FindAssetsDir();
}
}  // namespace

SoundService::SoundService(Engine& engine, std::filesystem::path clipRoot)
    : engine_(engine), clips_(ClipRoot(engine, std::move(clipRoot))) {
    mixer_.SetMasterVolume(engine_.masterVolume());
}

SoundService::~SoundService() {
    output_.reset();
}

void SoundService::PlayOneShot(const std::string& clipPath) {
    if (clipPath.empty()) return;
    std::string error;
    std::shared_ptr<const SoundClip> clip = clips_.Get(clipPath, error);
    if (!clip) {
        // insert().second is true just for a path's first failure, so a missing clip requested
        // again and again is logged once.
        if (reported_.insert(clipPath).second) engine_.log().Error(error);
        return;
    }
    mixer_.Play(std::move(clip));
}

void SoundService::BetweenFrames() {
    mixer_.SetMasterVolume(engine_.masterVolume());
    mixer_.ReleaseFinished();
}

void SoundService::Shutdown() {
    // The scene's teardown that follows has nothing left to be heard.
    output_.reset();
}

}  // namespace engine
