#pragma once

#include <array>
#include <map>
#include <string>

#include "platform/base/log.h"
#include "platform/config/settings.h"
#include "platform/sdk/mobile_ads_types.h"

namespace engine {

// Where the SDK raises its callbacks and ad events: on a thread of its own, as a real mobile
// SDK does, or on the thread that drives it (the game's main thread), at the same moments.
enum class CallbackThread { Sdk, Caller };

// How the stand-in behaves: what the "mobileAds" settings block says, changeable at run time.
struct MobileAdsBehaviour {
    std::array<bool, kAdFormats.size()> fill = {true, true, true, true, true};
    double latencySeconds = 0.3;  // real seconds before a load or initialisation answers
    CallbackThread callbackThread = CallbackThread::Sdk;
    bool failToShow = false;     // every show fails; the ad stays showable
    bool adapterReady = true;    // the "MobileAds" adapter at the next initialisation
    bool offline = false;        // every load fails with a network error
    double adSeconds = 5.0;      // real seconds a full-screen ad runs
    bool closesByItself = true;  // headless: a full-screen ad closes when it has run
    double bannerRefreshSeconds = 60.0;
    Reward reward = {"Reward", 10.0};
    AdValue impressionValue = {1000, "USD"};
    std::map<std::string, bool> otherAdapters;  // mediation adapters beside "MobileAds"

    bool fills(AdFormat format) const { return fill[static_cast<size_t>(format)]; }
};

// The application and ad-unit identifiers from the settings. Never write one to a log in
// full: MaskIdentifier keeps only its last four characters.
struct MobileAdsIdentifiers {
    std::string applicationId;
    std::array<std::string, kAdFormats.size()> adUnits;
    std::array<std::string, kAdFormats.size()> testAdUnits;

    const std::string& adUnit(AdFormat format, bool test) const {
        return (test ? testAdUnits : adUnits)[static_cast<size_t>(format)];
    }
};

// Reads the "mobileAds" block. A value of the wrong kind or out of range is written to the
// engine log as an error and its default is used.
MobileAdsBehaviour ReadMobileAdsBehaviour(const Settings& settings, Log& log);
MobileAdsIdentifiers ReadMobileAdsIdentifiers(const Settings& settings);

// Every character but the last four becomes a star ("********6834"); a short one is hidden whole.
std::string MaskIdentifier(const std::string& id);

}  // namespace engine
