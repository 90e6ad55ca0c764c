/*
 * Turns the "mobileAds" settings block into plain structs that the rest of the SDK can copy and
 * pass between threads. Each read starts from the defaults in the struct and replaces them field
 * by field, so a rejected duration, thread name or adapter entry does not spoil the other values.
 * Keys are JSON pointers built by Key(), and per-format values are stored at the format's numeric
 * index.
 */
#include "platform/sdk/mobile_ads_behaviour.h"

#include <cmath>

namespace engine {

namespace {

constexpr const char* kBlock = "/mobileAds/";

// Key("latencySeconds") gives "/mobileAds/latencySeconds". A slash inside the name steps into a
// nested object, as in "reward/type".
std::string Key(const std::string& name) {
    return kBlock + name;
}

// Seconds of real time: a number, 0 or more.
double Seconds(const Settings& settings, Log& log, const char* name, double fallback) {
    const double value = settings.Get<double>(Key(name), fallback);
    // The finite check also turns away NaN and infinity, which would give the timed queue a
    // meaningless due time. Zero passes: as a latency it means no delay, as a refresh interval it
    // turns refreshing off.
    if (std::isfinite(value) && value >= 0.0) return value;
    log.Error("Setting " + Key(name) + " must be a number of seconds, 0 or more, found " +
              std::to_string(value) + "; its default is used");
    return fallback;
}

CallbackThread Thread(const Settings& settings, Log& log, CallbackThread fallback) {
    const std::string name = settings.Get<std::string>(Key("callbackThread"), "");
    // An empty name takes the fallback without an error. The names below must match exactly, so
    // "SDK" is reported.
    if (name.empty()) return fallback;
    if (name == "sdk") return CallbackThread::Sdk;
    if (name == "caller") return CallbackThread::Caller;
    log.Error("Setting " + Key("callbackThread") + " must be \"sdk\" or \"caller\", found \"" +
              name + "\"; its default is used");
    return fallback;
}

std::map<std::string, bool> OtherAdapters(const Settings& settings, Log& log) {
    std::map<std::string, bool> adapters;
    // Works on the raw JSON because the adapter names are the keys themselves and are not known
    // beforehand.
    const nlohmann::json& data = settings.data();
    const nlohmann::json::json_pointer pointer(Key("otherAdapters"));
    // A missing block is normal and gives an empty map; at() would throw on it.
    if (!data.contains(pointer)) return adapters;
    const nlohmann::json& block = data.at(pointer);
    if (!block.is_object()) {
        log.Error("Setting " + Key("otherAdapters") +
                  " must be an object of adapter names and true or false, found " + block.dump() +
                  "; no other adapters are reported");
        return adapters;
    }
    for (const auto& [name, ready] : block.items()) {
        // Entries are judged one by one: of {"A": true, "B": 1}, A is kept and B is logged. The
        // SDK's own adapter is refused here because "adapterReady" governs it.
        if (ready.is_boolean() && name != InitializationStatus::kSdkAdapter)
            adapters[name] = ready.get<bool>();
        else
            log.Error("Setting " + Key("otherAdapters/") + name +
                      " must be true or false for an adapter other than MobileAds, found " +
                      ready.dump() + "; it is left out");
    }
    return adapters;
}

}  // namespace

MobileAdsBehaviour ReadMobileAdsBehaviour(const Settings& settings, Log& log) {
    // A fresh struct on each read, and each field serves as its own fallback. A setting that has
    // been removed therefore returns to its default, not to the value of an earlier read.
    MobileAdsBehaviour b;
    for (AdFormat format : kAdFormats) {
        bool& fill = b.fill[static_cast<size_t>(format)];
        fill = settings.Get<bool>(Key("fill/") + ToString(format), fill);
    }
    b.latencySeconds = Seconds(settings, log, "latencySeconds", b.latencySeconds);
    b.callbackThread = Thread(settings, log, b.callbackThread);
    b.failToShow = settings.Get<bool>(Key("failToShow"), b.failToShow);
    b.adapterReady = settings.Get<bool>(Key("adapterReady"), b.adapterReady);
    b.offline = settings.Get<bool>(Key("offline"), b.offline);
    b.adSeconds = Seconds(settings, log, "adSeconds", b.adSeconds);
    b.closesByItself = settings.Get<bool>(Key("closesByItself"), b.closesByItself);
    b.bannerRefreshSeconds = Seconds(settings, log, "bannerRefreshSeconds", b.bannerRefreshSeconds);
    b.reward.type = settings.Get<std::string>(Key("reward/type"), b.reward.type);
    b.reward.amount = settings.Get<double>(Key("reward/amount"), b.reward.amount);
    b.impressionValue.valueMicros =
        settings.Get<std::int64_t>(Key("impressionValue/micros"), b.impressionValue.valueMicros);
    b.impressionValue.currencyCode =
        settings.Get<std::string>(Key("impressionValue/currency"), b.impressionValue.currencyCode);
    b.otherAdapters = OtherAdapters(settings, log);
    return b;
}

MobileAdsIdentifiers ReadMobileAdsIdentifiers(const Settings& settings) {
    MobileAdsIdentifiers ids;
    ids.applicationId = settings.Get<std::string>(Key("applicationId"), "");
    for (AdFormat format : kAdFormats) {
        // The same index that MobileAdsIdentifiers::adUnit() looks up, so the format values must
        // stay within the size of kAdFormats.
        const size_t i = static_cast<size_t>(format);
        ids.adUnits[i] = settings.Get<std::string>(Key("adUnits/") + ToString(format), "");
        ids.testAdUnits[i] = settings.Get<std::string>(Key("testAdUnits/") + ToString(format), "");
    }
    return ids;
}

std::string MaskIdentifier(const std::string& id) {
    constexpr size_t kShown = 4;
    // Without this check the subtraction below would wrap around for an id under four characters.
    // The length is kept either way: "abcdef" becomes "**cdef" and "abcd" becomes "****".
    if (id.size() <= kShown) return std::string(id.size(), '*');
    return std::string(id.size() - kShown, '*') + id.substr(id.size() - kShown);
}

}  // namespace engine
