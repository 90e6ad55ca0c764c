#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct LocalDate {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31

    int DayOfYear() const;                                           // 1 to 366
    static std::optional<LocalDate> Parse(const std::string& text);  // "YYYY-MM-DD", checked
    std::string ToString() const;
    bool operator==(const LocalDate&) const = default;
};

struct ScreenSize {
    int width = 1280;
    int height = 720;
};

// What the game asks of the device it runs on. Every answer can be chosen from outside, so that
// tests and scenario scripts decide the date, the network and the memory.
class DeviceServices {
  public:
    using UrlOpener = std::function<bool(const std::string& url)>;

    LocalDate Today() const;
    void SetDate(std::optional<LocalDate> date) { date_ = date; }

    int SystemMemoryMB() const;
    void SetSystemMemoryMB(std::optional<int> mb) { memoryMB_ = mb; }

    // Thread-safe: SDK stand-ins ask from their own threads.
    bool NetworkReachable() const;
    void SetNetworkReachable(std::optional<bool> reachable);

    ScreenSize screen() const { return screen_; }
    void SetScreen(ScreenSize size) { screen_ = size; }

    // The graphics quality level in force: the pinned one when the player or a setting fixed
    // it (--quality, "quality"/"level"), else the game's own latest choice.
    int qualityLevel() const { return pinnedQuality_.value_or(qualityLevel_); }
    void SetQualityLevel(int level) { qualityLevel_ = level; }
    void PinQualityLevel(std::optional<int> level) { pinnedQuality_ = level; }
    bool qualityPinned() const { return pinnedQuality_.has_value(); }

    // Opens an http or https link outside the game, started without a shell. Anything else is
    // refused and reported false, so a stored or configured value can never run a command.
    bool OpenURL(const std::string& url);
    void SetUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    static bool IsOpenableUrl(const std::string& url);

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

  private:
    std::optional<LocalDate> date_;
    std::optional<int> memoryMB_;
    std::atomic<int> network_{-1};  // -1 ask the system, 0 off, 1 on
    ScreenSize screen_;
    int qualityLevel_ = 2;
    std::optional<int> pinnedQuality_;
    UrlOpener opener_;
    bool quitRequested_ = false;
};

}  // namespace engine
