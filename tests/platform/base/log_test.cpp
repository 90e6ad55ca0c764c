// The engine log's history is bounded, while its sinks still hear every line.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/log.h"

namespace engine {
namespace {

TEST(LogHistory, KeepsTheNewestLinesAndSinksSeeEveryOne) {
    Log log(3);
    int heard = 0;
    log.AddSink([&](const LogLine&) { ++heard; });
    for (int i = 1; i <= 5; ++i) log.Info("line " + std::to_string(i));

    EXPECT_EQ(heard, 5);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.front().text, "line 3");
    EXPECT_EQ(lines.back().text, "line 5");
    EXPECT_EQ(log.droppedLines(), 2u);
    EXPECT_FALSE(log.Contains("line 2"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "line 4"));
}

TEST(LogHistory, ALongSessionStaysWithinTheDefaultBound) {
    Log log;
    // Writing 100 more than the bound makes the expected dropped count exactly 100.
    for (size_t i = 0; i < Log::kHistoryLines + 100; ++i) log.Debug("frame");
    EXPECT_EQ(log.Lines().size(), Log::kHistoryLines);
    EXPECT_EQ(log.droppedLines(), 100u);
}

}  // namespace
}  // namespace engine
