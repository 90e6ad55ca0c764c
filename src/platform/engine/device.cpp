/*
 * Answers questions about the device: the date, its memory, whether a network is up, and the
 * opening of web links. A value or opener that has been set takes precedence over the system's own
 * answer. Where the system gives none, callers get a plain fallback (4096 MB, not reachable, not
 * opened) and no error. LocalDate's parsing and day count rest on the same month-length helper.
 */
#include "platform/engine/device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace engine {

namespace {
bool IsLeap(int y) {
    // 2000 is a leap year, 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
}  // namespace

// 1 March gives 1 + 31 + 29 = 61 in 2024 and 60 in 2023.
int LocalDate::DayOfYear() const {
    int n = day;
    for (int m = 1; m < month; ++m) n += DaysInMonth(year, m);
    return n;
}

std::optional<LocalDate> LocalDate::Parse(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Digits only: sscanf alone would also take signs and spaces ("2023-+6- 1").
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    // The month is checked before DaysInMonth is reached, which keeps the table index in range.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
    return LocalDate{y, m, d};
}

std::string LocalDate::ToString() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

LocalDate DeviceServices::Today() const {
    if (date_) return *date_;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int DeviceServices::SystemMemoryMB() const {
    if (memoryMB_) return *memoryMB_;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long kb = 0;
    while (meminfo >> key >> kb) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        // Drops the rest of the line, such as the unit, so the next read starts at a key.
        meminfo.ignore(256, '\n');
    }
    return 4096;
}

bool DeviceServices::NetworkReachable() const {
    // Negative means ask the system, 0 and 1 are forced answers. It is read once, so both tests
    // see the same value.
    const int chosen = network_.load();
    if (chosen >= 0) return chosen == 1;
    // Reachable when some interface other than loopback is up, as a phone reports it.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
            !(a->ifa_flags & IFF_LOOPBACK)) {
            up = true;
            break;
        }
    }
    // Reached after the early break too, so the list is freed whichever way the loop ends.
    freeifaddrs(list);
    return up;
}

void DeviceServices::SetNetworkReachable(std::optional<bool> reachable) {
    network_.store(reachable ? (*reachable ? 1 : 0) : -1);
}

bool DeviceServices::IsOpenableUrl(const std::string& url) {
    const auto lower = [&](size_t n) {
        std::string s = url.substr(0, n);
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const bool scheme =
        (url.size() > 7 && lower(7) == "http://") || (url.size() > 8 && lower(8) == "https://");
    if (!scheme) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

// The URL check comes before a custom opener as well. With the desktop's opener, true means only
// that its process was started, not that a page appeared.
bool DeviceServices::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) return false;
    if (opener_) return opener_(url);
    // The link is one argument of the desktop's opener; no shell ever sees it.
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reaped off the main thread, so the frame never waits on the desktop.
    std::thread([pid] {
        // Without this wait a finished opener would linger as a zombie process. The pid is
        // captured by value because the thread can outlive this call.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace engine
