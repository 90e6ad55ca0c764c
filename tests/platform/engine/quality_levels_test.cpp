/*
 * Checks how the quality level in force comes about: from the list of levels in the settings, an
 * optional pinned index, and the rule between that pin and the game's own choice. Unusable
 * settings are replaced by a fallback and reported in the engine's log, so the tests compare both
 * the value read and the number of error lines.
 */
#include "platform/engine/quality_levels.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/config/settings.h"
#include "platform/engine/engine.h"

namespace engine {
namespace {

size_t Errors(const Log& log) {
    size_t n = 0;
    for (const LogLine& line : log.Lines()) n += line.level == LogLevel::Error;
    return n;
}

TEST(QualityLevels, TheSettingsGiveTheLevelsAndABrokenOneFallsBackToItsBuiltInLevel) {
    Engine e({});
    EXPECT_EQ(ReadQualityLevels(e.settings()).size(), 4u) << "built in without settings";

    // The list sets the number of levels, three here instead of four, and an entry's position
    // picks the built-in level behind it: the bare string at index 2 becomes "High".
    e.settings().Merge({{"quality",
                         {{"levels",
                           {{{"name", "Tiny"}, {"renderScale", 0.5}, {"msaaSamples", 0}},
                            {{"name", "Broken"}, {"renderScale", 7}},
                            "not a level"}}}}});
    const std::vector<QualityLevel> levels = ReadQualityLevels(e.settings());
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].name, "Tiny");
    EXPECT_FLOAT_EQ(levels[0].renderScale, 0.5f);
    EXPECT_EQ(levels[0].shadowMapSize, 0) << "unset fields keep the built-in level's";
    EXPECT_EQ(levels[1].name, "Medium") << "out of range: the built-in level 1";
    EXPECT_EQ(levels[2].name, "High");
    // One error each for the bad scale and the string; the fields "Tiny" leaves out cost none.
    EXPECT_EQ(Errors(e.log()), 2u);
}

TEST(QualityLevels, APinnedLevelMustExist) {
    struct Case {
        nlohmann::json level;
        std::optional<int> pinned;
        size_t errors;
    };
    // With 4 levels the valid indices are 0 to 3, so 4 is one past the end. Null means no pin and
    // no error, and 1.5 is refused, not cut down to 1.
    for (const Case& c :
         {Case{nullptr, std::nullopt, 0}, Case{2, 2, 0}, Case{0, 0, 0}, Case{4, std::nullopt, 1},
          Case{-1, std::nullopt, 1}, Case{"high", std::nullopt, 1}, Case{1.5, std::nullopt, 1}}) {
        SCOPED_TRACE(c.level.dump());
        // A new engine for each case, so that neither settings nor logged errors carry over.
        Engine e({});
        e.settings().Merge({{"quality", {{"level", c.level}}}});
        EXPECT_EQ(ReadPinnedQuality(e.settings(), 4), c.pinned);
        EXPECT_EQ(Errors(e.log()), c.errors);
    }
}

TEST(QualityLevels, APinBeatsTheGamesOwnChoiceUntilLifted) {
    DeviceServices device;
    device.SetQualityLevel(1);
    device.PinQualityLevel(3);
    device.SetQualityLevel(0);
    EXPECT_EQ(device.qualityLevel(), 3);
    EXPECT_TRUE(device.qualityPinned());
    device.PinQualityLevel(std::nullopt);
    EXPECT_EQ(device.qualityLevel(), 0) << "the game's latest choice";
}

}  // namespace
}  // namespace engine
