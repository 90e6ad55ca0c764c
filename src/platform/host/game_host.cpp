/*
 * Puts a playable game together: it chooses the data and assets folders, creates the engine, adds
 * the services and reads the list of scenes. After construction, Start loads the first scene and
 * the caller then drives the game by calling Frame.
 */
#include "platform/host/game_host.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/assets/asset_system.h"
#include "platform/assets/data_scene_source.h"
#include "platform/config/settings.h"
#include "platform/engine/quality_levels.h"
#include "platform/host/stop_signals.h"
#include "platform/physics/physics_world.h"
#include "platform/reflection/class_state.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/mobile_ads_sdk.h"

namespace engine {

namespace {
// The error_code overload makes a folder that cannot be examined count as having no list instead
// of throwing.
bool HasBuildList(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "scenes" / "build.json", ec);
}
}  // namespace

std::filesystem::path GameHost::DefaultDataDir() {
    // A relative XDG_DATA_HOME is ignored, as is an empty one, and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "stuntdrive";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "stuntdrive";
    return std::filesystem::current_path() / "stuntdrive-data";
}

std::filesystem::path GameHost::FindAssetsDir() {
    // An explicit setting is returned without looking for a build list in it.
    if (const char* env = std::getenv("STUNTDRIVE_ASSETS"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Walks up from the executable: for /opt/game/bin/app it tries /opt/game/bin, /opt/game
        // and /opt, each with both layouts. The root itself is not tried.
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (HasBuildList(dir / "assets")) return dir / "assets";
            if (HasBuildList(dir / "share" / "stuntdrive" / "assets"))
                return dir / "share" / "stuntdrive" / "assets";
        }
    }
    return STUNTDRIVE_SOURCE_ASSETS;
}

GameHost::GameHost(Options options) {
    // A host starts as a process does, whatever ran before it in this one. A host made while
    // another engine runs (one inside the other) leaves that engine's class-wide state alone.
    if (!Engine::TryCurrent()) ClassWideState::RestoreAll();
    Engine::Options e;
    e.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    e.assetsDir = options.assetsDir.empty() ? FindAssetsDir() : options.assetsDir;
    e.seed = options.seed;
    std::error_code ec;
    // A failure here is not reported; construction goes on with the chosen path.
    std::filesystem::create_directories(e.dataDir, ec);
    engine_ = std::make_unique<Engine>(e);
    if (options.date) engine_->device().SetDate(*options.date);
    engine_->device().PinQualityLevel(ReadPinnedQuality(
        engine_->settings(), static_cast<int>(ReadQualityLevels(engine_->settings()).size())));

    // Added first because the code below depends on it: its parser feeds the scene source and its
    // file source reads the scene list.
    auto& assets = engine_->AddService<AssetSystem>(
        *engine_, std::make_unique<FileAssetSource>(e.assetsDir.string()));
    engine_->AddService<PhysicsWorld>(*engine_);
    engine_->AddService<AnalyticsSdk>(*engine_);
    engine_->AddService<ConsentSdk>(*engine_);
    engine_->AddService<MobileAdsSdk>(*engine_);
    engine_->SetSceneSource(std::make_unique<DataSceneSource>(assets.parser(), engine_->log()));
    try {
        engine_->SetBuildScenes(ReadBuildScenes(assets.source()));
    } catch (const std::exception& err) {
        // The error is logged rather than passed on, so the host still exists and Start returns
        // false if the list is empty.
        engine_->log().Error(std::string("The game's scene list cannot be read: ") + err.what());
    }
}

GameHost::~GameHost() = default;

void GameHost::PinQualityLevel(int level) {
    const int levels = static_cast<int>(ReadQualityLevels(engine_->settings()).size());
    // With three levels, 0 to 2 are accepted; 3 is logged and leaves the current pin as it was.
    if (level < 0 || level >= levels) {
        engine_->log().Error("--quality " + std::to_string(level) + " is not a level from 0 to " +
                             std::to_string(levels - 1) + "; the game chooses");
        return;
    }
    engine_->device().PinQualityLevel(level);
}

bool GameHost::Start() {
    if (engine_->buildScenes().empty()) return false;
    return engine_->LoadSceneNow(0);
}

void GameHost::Frame(double realSeconds) {
    engine_->Frame(realSeconds);
    // Checked after the engine's frame, so a stop signal lets the frame in progress finish before
    // quitting is requested.
    if (StopSignals::Received()) engine_->device().Quit();
}

}  // namespace engine
