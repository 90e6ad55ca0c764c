// The player's settings override (<data-dir>/settings.json), merged over the shipped settings as
// the engine starts, then read the way the game reads it: every value it looks up, and the
// consent stand-in's whole flow, which answers from the "consent" block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "platform/config/settings.h"
#include "platform/sdk/consent_sdk.h"

namespace {

// Long enough for the shipped half-second answers; a fuzzed latency may stay unanswered.
constexpr int kFrames = 8;

void ReadLikeTheGame(const engine::Settings& settings) {
    settings.Get("/analytics/answerFrames", 2);
    settings.Get("/analytics/available", true);
    for (const char* link : {"privacyPolicy", "rateUs", "moreApps"})
        settings.Get<std::string>(std::string("/links/") + link, "");
    settings.Get<std::string>("/consent/testDeviceId", "");
    // Lookups of the other kinds, and pointers that are no plain path.
    settings.Get("/consent/latencySeconds", 0.5f);
    settings.Get<std::uint8_t>("/consent/closesBeforeChoice", 0);
    settings.Get<std::string>("/links", "");
    settings.Get<std::string>("links", "");
    settings.Get("/links/~2", 0);
    settings.Get("", 0);
}

void RunConsent(engine::Engine& engine, engine::ConsentSdk& consent) {
    engine::ConsentRequestParameters parameters;
    parameters.debugSettings.testDeviceHashedIds = {
        engine.settings().Get<std::string>("/consent/testDeviceId", "")};
    consent.RequestConsentInfoUpdate(parameters, [&](std::optional<engine::FormError> error) {
        if (error || !consent.IsConsentFormAvailable()) return;
        consent.LoadConsentForm([](std::shared_ptr<engine::ConsentForm> form,
                                   std::optional<engine::FormError> loadError) {
            if (form && !loadError) form->Show([](std::optional<engine::FormError>) {});
        });
    });
    for (int i = 0; i < kFrames; ++i) engine.Frame(1.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::ScratchDir();
    fuzz::WriteFile(dir / "settings.json", fuzz::AsText(data, size));
    engine::Engine engine(
        {.dataDir = dir, .assetsDir = STUNTDRIVE_SOURCE_ASSETS, .seed = 0, .openStore = false});
    fuzz::MakeDeterministic(engine);
    ReadLikeTheGame(engine.settings());
    RunConsent(engine, engine.AddService<engine::ConsentSdk>(engine));
    return 0;
}
