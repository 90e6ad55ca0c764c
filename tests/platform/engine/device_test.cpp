/*
 * Checks the device layer's plain value rules and its replaceable answers. Dates are parsed
 * strictly and counted within the year, and links are filtered before they reach the opener
 * callback. Values set by the test stand in for the system's own date, memory and network state,
 * so the results don't depend on the machine running it.
 */
#include "platform/engine/device.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(LocalDateTest, ParseAcceptsOnlyRealCalendarDays) {
    struct Case {
        const char* text;
        std::optional<LocalDate> expected;
    };
    // The form is fixed at four, two and two digits with dashes between them, so signs, spaces and
    // missing zeros fail even where a lenient number parser would accept them. The day is then
    // checked against the month and the leap year rule: 1900 has no 29 February, 2000 does.
    const Case cases[] = {
        {"2024-02-29", LocalDate{2024, 2, 29}},  // leap year
        {"2000-02-29", LocalDate{2000, 2, 29}},  // divisible by 400
        {"2023-02-29", std::nullopt},
        {"1900-02-29", std::nullopt},  // divisible by 100
        {"2023-02-28", LocalDate{2023, 2, 28}},
        {"2023-04-31", std::nullopt},
        {"2023-12-31", LocalDate{2023, 12, 31}},
        {"2023-01-32", std::nullopt},
        {"2023-00-10", std::nullopt},
        {"2023-13-10", std::nullopt},
        {"2023-06-00", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"0001-01-01", LocalDate{1, 1, 1}},
        {"", std::nullopt},
        {"2023-6-1", std::nullopt},
        {"2023/06/01", std::nullopt},
        {"2023-06-01 ", std::nullopt},
        {"2023-06-01x", std::nullopt},
        {"2023-06-0x", std::nullopt},
        {"20230601", std::nullopt},
        {"+023-06-01", std::nullopt},
        {" 023-06-01", std::nullopt},
        {"2023-+6-01", std::nullopt},
        {"2023--6-01", std::nullopt},
        {"2023-06- 1", std::nullopt},
        {"2023-06-+1", std::nullopt},
        {"abcd-ef-gh", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<LocalDate> got = LocalDate::Parse(c.text);
        EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
        if (got) {
            // Accepted text must survive the round trip, so year 1 has to be written as 0001
            // again.
            EXPECT_EQ(got->ToString(), c.text);
        }
    }
}

TEST(LocalDateTest, DayOfYearCountsLeapDays) {
    struct Case {
        LocalDate date;
        int day;
    };
    // In 2023, 1 March is 31 + 28 + 1 = 60; a leap year adds one and gives 61. 1900 counts as a
    // common year.
    for (const Case& c :
         {Case{{2023, 1, 1}, 1}, Case{{2023, 2, 1}, 32}, Case{{2023, 3, 1}, 60},
          Case{{2024, 3, 1}, 61}, Case{{2023, 12, 31}, 365}, Case{{2024, 12, 31}, 366},
          Case{{1900, 3, 1}, 60}, Case{{2000, 3, 1}, 61}})
        EXPECT_EQ(c.date.DayOfYear(), c.day) << c.date.ToString();
}

TEST(DeviceServicesTest, OnlyPlainWebLinksCanBeOpened) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme is matched without regard to case and something must follow it. Spaces and
    // control characters are refused anywhere, including a leading space.
    const Case cases[] = {
        {"https://example.com/app?id=1&x=2", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"https://x", true},
        {"https://", false},
        {"http://", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com", false},
        {"market://details?id=x", false},
        {"https://x y", false},
        {"https://x\ty", false},
        {"https://x\ny", false},
        {"https://x\x7f", false},
        {" https://x", false},
        {"-https://x", false},
        {"http:/x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceServices::IsOpenableUrl(c.url), c.openable) << c.url;
    EXPECT_FALSE(DeviceServices::IsOpenableUrl(std::string("https://x\0y", 11)));
}

TEST(DeviceServicesTest, OpenUrlHandsOnlyAcceptedLinksToTheOpener) {
    DeviceServices device;
    std::vector<std::string> opened;
    bool openerResult = true;
    // The lambda captures by reference, so changing openerResult later changes what the opener
    // answers.
    device.SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return openerResult;
    });
    EXPECT_TRUE(device.OpenURL("https://example.com/rate"));
    EXPECT_FALSE(device.OpenURL("javascript:alert(1)"));
    EXPECT_FALSE(device.OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(device.OpenURL("https://x; rm -rf ~"));
    openerResult = false;
    EXPECT_FALSE(device.OpenURL("http://example.com/fails")) << "the opener's answer is passed on";
    // The failed link is listed because it did reach the opener; the refused ones never did. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.com/rate", "http://example.com/fails"}));
}

TEST(DeviceServicesTest, ChosenValuesReplaceTheSystemsAnswers) {
    DeviceServices device;
    device.SetDate(LocalDate{2024, 2, 29});
    device.SetSystemMemoryMB(512);
    device.SetNetworkReachable(false);
    EXPECT_EQ(device.Today(), (LocalDate{2024, 2, 29}));
    EXPECT_EQ(device.SystemMemoryMB(), 512);
    EXPECT_FALSE(device.NetworkReachable());
    // Setting both answers in turn shows that the latest choice counts, whatever the real network
    // state is.
    device.SetNetworkReachable(true);
    EXPECT_TRUE(device.NetworkReachable());
}

}  // namespace
}  // namespace engine
