#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/engine/device.h"

namespace engine {

// The kinds of ad the mobile ads SDK serves. Each has its own fill setting and its own request
// counts; a banner view is a medium rectangle when it is 300 × 250 and a banner otherwise.
enum class AdFormat : int { Banner = 0, MediumRectangle, Interstitial, Rewarded, AppOpen };
inline constexpr std::array<AdFormat, 5> kAdFormats = {AdFormat::Banner, AdFormat::MediumRectangle,
                                                       AdFormat::Interstitial, AdFormat::Rewarded,
                                                       AdFormat::AppOpen};
// The name the settings use: "banner", "mediumRectangle", "interstitial", "rewarded", "appOpen".
const char* ToString(AdFormat format);

// Why a load or a show failed. The first four are the load-error numbers mobile SDKs report.
enum class AdErrorCode : int {
    Internal = 0,
    InvalidRequest = 1,
    Network = 2,
    NoFill = 3,
    AlreadyShown = 4,      // a full-screen ad is good for one showing
    AnotherAdShowing = 5,  // one full-screen ad at a time
    Destroyed = 6,
};

struct AdError {
    AdErrorCode code = AdErrorCode::Internal;
    std::string message;
    // "Code 3: No ad to show.", what the game writes to its log.
    std::string ToString() const;
};

// What the game asks for. A non-personalised request carries the extra "npa" = "1", as the
// real networks expect it; other extras pass through untouched.
struct AdRequest {
    static constexpr const char* kNonPersonalisedExtra = "npa";

    std::map<std::string, std::string> extras;

    static AdRequest NonPersonalised();
    bool nonPersonalised() const;
};

// How many requests of each kind the SDK has seen for one format.
struct RequestCounts {
    int personalised = 0;
    int nonPersonalised = 0;
    int total() const { return personalised + nonPersonalised; }
};

// What an impression earned, in millionths of the currency unit.
struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
};

// What a rewarded ad grants once it has been watched to the end.
struct Reward {
    std::string type;
    double amount = 0.0;
};

// ---------------------------------------------------------------- initialisation

enum class AdapterState : int { NotReady = 0, Ready = 1 };

struct AdapterStatus {
    AdapterState state = AdapterState::NotReady;
    std::string description;
};

// Per mediation adapter, by class name. The SDK's own adapter is "MobileAds".
struct InitializationStatus {
    static constexpr const char* kSdkAdapter = "MobileAds";
    std::map<std::string, AdapterStatus> adapters;
};

// ---------------------------------------------------------------- banner geometry

// Where a banner view sits, with the numbers the game's ad code uses for them.
enum class AdPosition : int {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
    Custom = -1,  // at a point chosen in screen pixels, from the top-left corner
};

// A banner's size in screen pixels. An anchored adaptive banner takes the width it is given
// (kFullWidth: the screen's, when it is laid out) and a height of its own for that width.
struct AdSize {
    static constexpr int kFullWidth = -1;

    int width = 320;
    int height = 50;
    bool adaptive = false;

    static AdSize Banner() { return {320, 50, false}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
    static AdSize AnchoredAdaptive(int width) { return {width, 0, true}; }

    bool isMediumRectangle() const { return !adaptive && width == 300 && height == 250; }
    // The size on a screen. An adaptive banner is as high as a 320 × 50 banner scaled to its
    // width, kept from 50 to 90 pixels and, above 50, to 15 % of the screen's height.
    AdSize On(ScreenSize screen) const;
};

// What a renderer needs to draw one banner view.
struct BannerLayout {
    bool visible = false;  // shown, holding a creative, not destroyed
    int x = 0;             // top-left corner, screen pixels
    int y = 0;
    int width = 0;
    int height = 0;
    std::string label;  // "Test ad 320x50"
};

}  // namespace engine
