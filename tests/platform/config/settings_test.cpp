/*
 * Starts engines on hostile or mistyped settings and checks both what a read returns and what the
 * log says about it. Values come in either from a settings.json in the data folder or through
 * Merge, and are read back by path with a fallback. The fallback's type decides which stored
 * values are acceptable, and the error count shows whether a fallback was used quietly or with a
 * report.
 */
#include "platform/config/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/temp_dir.h"
#include "platform/engine/engine.h"

namespace {

int ErrorsMentioning(engine::Engine& e, const std::string& text) {
    int n = 0;
    for (const engine::LogLine& line : e.log().Lines())
        if (line.level == engine::LogLevel::Error && line.text.find(text) != std::string::npos) ++n;
    return n;
}

TEST(Settings, AFileNestedEightyThousandDeepIsRefusedAndTheShippedSettingsStay) {
    test_helpers::TempDir data;
    std::string deep;
    for (int i = 0; i < 80000; ++i) deep += R"({"a":)";
    // The braces balance, so the text is well-formed JSON and only its depth can be the reason for
    // refusal.
    deep += "1" + std::string(80000, '}');
    data.Write("settings.json", deep);
    engine::Engine e({.dataDir = data.path(),
                      .assetsDir = STUNTDRIVE_SOURCE_ASSETS,
                      .seed = 0,
                      .openStore = false});
    EXPECT_EQ(ErrorsMentioning(e, (data / "settings.json").string() + " is refused"), 1);
    // The fallback is false, so true can only come from a stored setting.
    EXPECT_TRUE(e.settings().Get("/analytics/available", false));
}

TEST(Settings, AMistypedOrOutOfRangeValueReadsAsTheFallbackWithOneError) {
    struct Case {
        nlohmann::json value;
        const char* found;
    } cases[] = {
        {1e300, "1e+300"},
        {3000000000u, "3000000000"},
        {-3000000000ll, "-3000000000"},
        {2.5, "2.5"},
        {"3", "\"3\""},
        {true, "true"},
    };
    // Each case gets its own engine, so the error counts start afresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        engine::Engine e({});
        e.settings().Merge({{"analytics", {{"answerFrames", c.value}}}});
        // For 2.5 the result alone proves little, since truncation would give 2 as well; the
        // logged error tells the two apart.
        EXPECT_EQ(e.settings().Get("/analytics/answerFrames", 2), 2);
        EXPECT_EQ(e.settings().Get("/analytics/answerFrames", 2), 2);  // reported once
        EXPECT_EQ(
            ErrorsMentioning(e, std::string("Setting /analytics/answerFrames must be an "
                                            "integer from -2147483648 to 2147483647, found ") +
                                    c.found + "; its default is used"),
            1);
        EXPECT_EQ(ErrorsMentioning(e, "Setting "), 1);
    }

    engine::Engine e({});
    e.settings().Merge({{"a", {{"whole", 7.0}, {"small", 7}, {"huge", 1e300}, {"flag", 1}}}});
    EXPECT_EQ(e.settings().Get("/a/whole", 0), 7);
    EXPECT_EQ(e.settings().Get<std::uint8_t>("/a/small", 0), 7);
    EXPECT_EQ(e.settings().Get("/a/small", 0.0), 7.0);
    EXPECT_EQ(e.settings().Get("/a/huge", 1.0f), 1.0f);
    EXPECT_EQ(e.settings().Get("/a/huge", 1e300), 1e300);
    EXPECT_FALSE(e.settings().Get("/a/flag", false));
    EXPECT_EQ(e.settings().Get<std::string>("/a/small", "x"), "x");
    EXPECT_EQ(e.settings().Get("/a/missing", 5), 5);
    // The three errors are 1e300 read as float, 1 read as bool and 7 read as string. The missing
    // key returns its fallback without a report, and 7.0 passes as a whole number.
    EXPECT_EQ(ErrorsMentioning(e, "Setting "), 3);
}

}  // namespace
