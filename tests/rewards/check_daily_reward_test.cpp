/*
 * Runs the daily reward component in a real engine, with the device date and the store keys as
 * inputs and the store, object visibility and logged errors as results. Calendar builds the scene
 * hidden; a test seeds the store, calls Open so that one frame runs the start-up, and then claims.
 * To reach another day it calls Close and Today, then checks again. RewardDayNo,
 * DailyRewardAvailable and CurrentDayNo are static, so their values outlive a Calendar and pass
 * into the next case or test.
 */
#include "rewards/check_daily_reward.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store_keys.h"
#include "helpers/temp_dir.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/store/progress_store.h"
#include "platform/ui/scale_tween.h"
#include "platform/ui/ui_test_support.h"

namespace {

using engine::GameObject;
using engine::LocalDate;
using C = Check_Daily_Reward;

// The menu scene's daily reward panel: hidden at load, its two buttons carrying their pulses,
// and a claimed mark and a highlight for each of the first `days` days. No menu or garage
// controller exists, so the coins go straight into the store.
class Calendar {
  public:
    // The date is set before the component exists, so no check can run on another day. `days`
    // indexes straight into the day arrays and must not exceed kDays; with fewer, the remaining
    // references stay empty.
    explicit Calendar(LocalDate today, bool withClosePanel = true, size_t days = 7) {
        e.device().SetDate(today);
        panel = &scene.CreateObject("DailRewardPanel");
        // Hidden before the component is added, so its start-up waits for Open and a test can seed
        // the store first.
        panel->SetActive(false);
        back = &Button("BackButton");
        claim = &Button("claimbtn");
        reward = &panel->AddComponent<C>();
        reward->BackButton = back;
        reward->claimbtn = claim;
        if (withClosePanel) {
            closePanel = &scene.CreateObject("closepanelBtn", &panel->transform());
            closePanel->SetActive(false);
            reward->closepanelBtn = closePanel;
        }
        for (size_t i = 0; i < days; ++i) {
            GameObject& day = scene.CreateObject("Day" + std::to_string(i), &panel->transform());
            reward->DayWiseData.receivedIcon[i] = &scene.CreateObject("Tick", &day.transform());
            reward->DayWiseData.Glow[i] = &scene.CreateObject("Glow", &day.transform());
        }
    }

    engine::ProgressStore& store() { return e.store(); }
    void Today(LocalDate date) { e.device().SetDate(date); }
    // The menu shows the panel; its first frame runs the calendar's start-up.
    void Open() {
        // Showing the panel is not enough by itself: the frame is what lets start-up run, so tests
        // look at marks and highlights only after it.
        panel->SetActive(true);
        e.Frame(0.02);
    }
    void Close() { panel->SetActive(false); }

    // Works only for objects made by Button, since the ScaleTween is used without a null check.
    bool Pulsing(GameObject* button) {
        return button->GetComponent<engine::ScaleTween>()->enabled();
    }
    bool Mark(size_t i) { return Shown(reward->DayWiseData.receivedIcon[i]); }
    bool Glow(size_t i) { return Shown(reward->DayWiseData.Glow[i]); }
    // Which days show their mark, and which their highlight.
    std::vector<size_t> Marked() { return Which(&Calendar::Mark); }
    std::vector<size_t> Glowing() { return Which(&Calendar::Glow); }
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const engine::LogLine& line : e.log().Lines())
            if (line.level == engine::LogLevel::Error) out.push_back(line.text);
        return out;
    }

    // Declared before the engine because the engine's options take its path. Members are destroyed
    // in reverse order, so the engine is gone before the directory object is.
    test_helpers::TempDir dir;
    engine::Engine e{engine::Engine::Options{
        .dataDir = dir.path(), .assetsDir = {}, .seed = 1, .openStore = true}};
    // Initialised before the constructor body runs, which is why that body can create objects in
    // it at once.
    engine::Scene& scene = e.CreateEmptyScene("t");
    GameObject* panel = nullptr;
    GameObject* back = nullptr;
    GameObject* claim = nullptr;
    GameObject* closePanel = nullptr;
    C* reward = nullptr;

  private:
    // An empty reference counts as not shown, so a three-day calendar can still be asked about all
    // kDays entries.
    static bool Shown(const engine::Ref<GameObject>& o) { return o && o->activeSelf(); }
    GameObject& Button(const char* name) {
        GameObject& b = scene.CreateObject(name, &panel->transform());
        b.AddComponent<engine::ScaleTween>();
        return b;
    }
    // Takes Mark or Glow as a member pointer, so both lists come from one loop and are in
    // ascending order, ready to compare with a literal vector.
    std::vector<size_t> Which(bool (Calendar::*shown)(size_t)) {
        std::vector<size_t> out;
        for (size_t i = 0; i < DailyRewardData::kDays; ++i)
            if ((this->*shown)(i)) out.push_back(i);
        return out;
    }
};

// 31 + 28 + 31 + 10 = 100, so this is day 100 of a year that is not a leap year.
constexpr LocalDate kDay100{2026, 4, 10};

// With no stored claim day, the check writes yesterday's number, which makes today due: 10 April
// stores 99 against 100. 1 January stores 0 against 1, so the year's first day needs no step back
// into December.
TEST(CheckDailyReward, TheFirstCheckCountsYesterdayAsClaimed) {
    for (const LocalDate today : {kDay100, LocalDate{2026, 1, 1}}) {
        SCOPED_TRACE(today.ToString());
        Calendar cal(today);
        // The flag is static and the previous pass leaves it true, so it is cleared here to prove
        // that this check sets it.
        C::DailyRewardAvailable = false;
        cal.reward->checkreward();
        EXPECT_EQ(cal.store().GetInt(keys::MyDailyReward), today.DayOfYear() - 1);
        EXPECT_EQ(cal.reward->OldDayNo, today.DayOfYear() - 1);
        EXPECT_EQ(C::CurrentDayNo, today.DayOfYear());
        EXPECT_TRUE(C::DailyRewardAvailable);
        // The second check of the day finds the written key and agrees.
        cal.reward->checkreward();
        EXPECT_TRUE(C::DailyRewardAvailable);
    }
}

// Only the day-of-year number decides, so a year's absence lands on a day that looks claimed.
TEST(CheckDailyReward, ARewardIsDueOnAnyDayWhoseNumberDiffersFromTheClaimDay) {
    struct Case {
        const char* what;
        LocalDate claimed, later;
        bool due;
    } cases[] = {
        {"new year's day after a claim on 31 December", {2025, 12, 31}, {2026, 1, 1}, true},
        {"the same day one year later", {2025, 4, 10}, {2026, 4, 10}, false},
        {"the day after that", {2025, 4, 10}, {2026, 4, 11}, true},
        {"later on the day of the claim", kDay100, kDay100, false},
    };
    // The stored number is compared for difference, not order. After a claim on 31 December 2025
    // the store holds 365, and 1 January gives 1, which differs and is due although it is smaller.
    // 10 April gives 100 in both years, so nothing is due.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calendar cal(c.claimed);
        cal.Open();
        cal.reward->ClaimReward();
        EXPECT_EQ(cal.store().GetInt(keys::MyDailyReward), c.claimed.DayOfYear());
        cal.Close();
        cal.Today(c.later);
        // Called directly because the panel stays closed here: the check must reach its answer
        // from the store and the new date alone.
        cal.reward->checkreward();
        EXPECT_EQ(C::DailyRewardAvailable, c.due);
        EXPECT_EQ(cal.reward->OldDayNo, c.claimed.DayOfYear());
    }
}

// Covers the seven-day cycle, with days stored as 0 to 6. Day 3 pays 4000 and stores 4; day 6 pays
// 10000 and stores 0. A stored value outside the range becomes 0 and is not reduced modulo seven:
// 9 pays the 500 of day 0, where 9 % 7 would have chosen day 2.
TEST(CheckDailyReward, AClaimPaysTheDayOfTheCycleAndMovesTheCycleOn) {
    struct Case {
        const char* what;
        std::optional<int> dayno;
        int shownDay, coins, nextDayno;
    } cases[] = {
        {"a fresh calendar", std::nullopt, 0, 500, 1},
        {"the fourth day", 3, 3, 4000, 4},
        {"the last day wraps round", 6, 6, 10000, 0},
        {"above the cycle", 9, 0, 500, 1},
        {"below the cycle", -2, 0, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calendar cal(kDay100);
        // A balance other than zero shows that the claim adds to the purse and does not overwrite
        // it: 10 becomes 4010 on the fourth day.
        cal.store().SetInt(keys::cash, 10);
        // The fresh case leaves the key unwritten, so it tests an absent day and not a stored 0.
        if (c.dayno) cal.store().SetInt(keys::dayno, *c.dayno);
        cal.Open();
        // These checks come before the claim because opening alone must correct the day and write
        // it back; the claim then starts from a valid index.
        EXPECT_EQ(C::RewardDayNo, c.shownDay);
        EXPECT_EQ(cal.store().GetInt(keys::dayno), c.shownDay) << "normalised in the store";
        EXPECT_EQ(cal.Glowing(), std::vector<size_t>{size_t(c.shownDay)});

        cal.reward->ClaimReward();
        EXPECT_EQ(cal.store().GetInt(keys::cash), 10 + c.coins);
        EXPECT_EQ(cal.store().GetInt(keys::dayno), c.nextDayno);
        EXPECT_EQ(cal.store().GetInt(keys::MyDailyReward), kDay100.DayOfYear());
        EXPECT_FALSE(C::DailyRewardAvailable);
        EXPECT_TRUE(cal.Mark(c.shownDay));
        EXPECT_TRUE(cal.Glowing().empty());
        EXPECT_EQ(C::RewardDayNo, c.shownDay) << "kept until the panel opens again";
        EXPECT_TRUE(cal.Errors().empty());
    }
}

// The purse starts without a key, so 2000 is exactly one payment for day 2, and a stored day of 3
// shows that the cycle moved once. Running it without a close button proves that this reference is
// optional: the pulse still moves to the back button and no error is logged.
TEST(CheckDailyReward, ASecondClaimPaysNothingAndPointsAtTheBackButton) {
    for (const bool withClosePanel : {true, false}) {
        SCOPED_TRACE(withClosePanel ? "with a close button" : "without a close button");
        Calendar cal(kDay100, withClosePanel);
        cal.store().SetInt(keys::dayno, 2);
        cal.Open();
        EXPECT_TRUE(cal.Pulsing(cal.claim));
        EXPECT_FALSE(cal.Pulsing(cal.back));

        cal.reward->ClaimReward();
        cal.reward->ClaimReward();
        EXPECT_EQ(cal.store().GetInt(keys::cash), 2000);
        EXPECT_EQ(cal.store().GetInt(keys::dayno), 3);
        EXPECT_FALSE(cal.Pulsing(cal.claim));
        EXPECT_TRUE(cal.Pulsing(cal.back));
        if (withClosePanel) {
            EXPECT_TRUE(cal.closePanel->activeSelf());
        }
        EXPECT_TRUE(cal.Errors().empty());
    }
}

TEST(CheckDailyReward, OpeningThePanelMarksTheClaimedDaysAndHighlightsTheDueOne) {
    Calendar cal(kDay100);
    cal.store().SetInt(keys::dayno, 3);
    // Turned on beforehand so that finding it off after Open proves that opening hides it.
    cal.closePanel->SetActive(true);
    cal.Open();
    EXPECT_TRUE(cal.back->activeSelf());
    // The stored day is both the count of claimed days and the index of the due one: 3 marks days
    // 0 to 2 and highlights day 3.
    EXPECT_EQ(cal.Marked(), (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(cal.Glowing(), std::vector<size_t>{3});
    EXPECT_TRUE(cal.Pulsing(cal.claim));
    EXPECT_FALSE(cal.Pulsing(cal.back));
    EXPECT_FALSE(cal.closePanel->activeSelf());

    cal.reward->ClaimReward();
    cal.Close();
    // Closing the panel takes the back button down too, so the reopening below has to bring it
    // back.
    EXPECT_FALSE(cal.back->activeSelf());

    // Reopened on the day of the claim: the new mark shows, nothing is highlighted, and the
    // player is pointed at the way out.
    cal.Open();
    EXPECT_TRUE(cal.back->activeSelf());
    // The claim stored 4 but left RewardDayNo at 3; this opening is what loads the new value. Day
    // 4 gets no highlight yet because today's number still equals the claimed one.
    EXPECT_EQ(C::RewardDayNo, 4);
    EXPECT_EQ(cal.Marked(), (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_TRUE(cal.Glowing().empty());
    EXPECT_FALSE(cal.Pulsing(cal.claim));
    EXPECT_TRUE(cal.Pulsing(cal.back));

    // Next day, the menu checks again and the panel highlights day 4.
    cal.Close();
    // This is day 101 against a stored claim day of 100, so the check finds a reward due.
    cal.Today({2026, 4, 11});
    cal.reward->checkreward();
    cal.Open();
    EXPECT_EQ(cal.Glowing(), std::vector<size_t>{4});
    EXPECT_TRUE(cal.Errors().empty());
}

// A scene with marks for only three days: the calendar reports the missing objects, touches
// nothing past what it has, and still pays.
TEST(CheckDailyReward, MissingDayObjectsAreReportedAndSkipped) {
    Calendar cal(kDay100, true, 3);
    // Day 5 lies beyond the three days that have objects. Opening needs marks for days 0 to 4 and
    // the highlight of day 5, and the claim then needs the mark of day 5, so both paths meet an
    // empty reference.
    cal.store().SetInt(keys::dayno, 5);
    cal.Open();
    cal.reward->ClaimReward();
    EXPECT_EQ(cal.store().GetInt(keys::cash), 8000);
    EXPECT_EQ(cal.store().GetInt(keys::dayno), 6);
    const std::vector<std::string> errors = cal.Errors();
    // Searches for these messages and does not compare the whole list, so other reports, such as
    // one for another absent mark, do not fail the test.
    for (const char* expected :
         {"DayWiseData.receivedIcon[3] is missing", "DayWiseData.Glow[5] is missing",
          "DayWiseData.receivedIcon[5] is missing"})
        EXPECT_NE(std::find(errors.begin(), errors.end(),
                            std::string("Check_Daily_Reward 'DailRewardPanel': ") + expected),
                  errors.end())
            << expected;
    EXPECT_EQ(cal.Marked(), (std::vector<size_t>{0, 1, 2}));
}

// RewardDayNo is class-wide and can be written from outside; the claim never indexes with it
// unchecked.
TEST(CheckDailyReward, AnOutOfCycleDayIndexIsPaidAsTheFirstDay) {
    Calendar cal(kDay100);
    cal.store().SetInt(keys::dayno, 2);
    cal.Open();
    // Written after Open, because opening loads the index from the store and would replace the 40
    // with 2.
    C::RewardDayNo = 40;
    cal.reward->ClaimReward();
    // 500 is the pay of day 0, where the stored day 2 would have paid 2000. The next day follows
    // from the index actually paid, so 1 is stored and not 3.
    EXPECT_EQ(cal.store().GetInt(keys::cash), 500);
    EXPECT_EQ(cal.store().GetInt(keys::dayno), 1);
    EXPECT_EQ(cal.Errors(),
              std::vector<std::string>{"Check_Daily_Reward 'DailRewardPanel': RewardDayNo 40 is "
                                       "outside the cycle; paying day 0"});
}

TEST(CheckDailyReward, ARewardOnAFullPurseStopsAtTheTop) {
    Calendar cal(kDay100);
    // Only 100 below the limit, so adding the first day's 500 would overflow an int; the balance
    // has to stop at INT_MAX.
    cal.store().SetInt(keys::cash, INT_MAX - 100);
    cal.Open();
    cal.reward->ClaimReward();
    EXPECT_EQ(cal.store().GetInt(keys::cash), INT_MAX);
}

// The search goes by car number from 1 and not from the highest car owned: with 2 and 3 owned, car
// 1 is given.
TEST(CheckDailyReward, UnlockOneCarGivesTheFirstCarNotYetOwned) {
    struct Case {
        const char* what;
        std::set<int> owned;
        std::optional<int> given;
    } cases[] = {
        {"cars 1 and 2 owned", {1, 2}, 3},
        {"a gap before owned cars", {2, 3}, 1},
        {"all eleven owned", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calendar cal(kDay100);
        for (int car : c.owned) cal.store().SetInt(keys::OwnedCar(car), 1);
        int writes = 0;
        // Installed after the owned cars are seeded, so it counts only what UnlockOneCar writes:
        // one key when a car is given, none when all eleven are owned.
        cal.store().SetWriteObserver(
            [&](const std::string&, const engine::StoreValue&) { ++writes; });
        cal.reward->UnlockOneCar();
        EXPECT_EQ(writes, c.given ? 1 : 0);
        // Goes through all the cars, so unlocking the wrong one or clearing an owned one fails as
        // well. An empty `given` equals no car number.
        for (int car = 1; car <= 11; ++car)
            EXPECT_EQ(cal.store().GetInt(keys::OwnedCar(car)),
                      c.owned.count(car) || c.given == car ? 1 : 0)
                << "ch" << car;
    }
}

TEST(CheckDailyReward, ScenesWriteTheDayObjectsAsOneRecord) {
    Calendar cal(kDay100);
    engine::ui_test::SceneResolver resolver(cal.scene);
    const engine::FieldInfo* field =
        engine::TypeRegistry::Global().Find("Check_Daily_Reward")->FindField("DayWiseData");
    ASSERT_NE(field, nullptr);
    nlohmann::json ticks = nlohmann::json::array(), glows = nlohmann::json::array();
    for (int i = 6; i >= 0; --i) {  // reversed, so the order is seen to come from the data
        // The doubled braces make each entry a one-key object, the form that SceneResolver accepts
        // as a reference.
        ticks.push_back({{"ref", "DailRewardPanel/Day" + std::to_string(i) + "/Tick"}});
        glows.push_back({{"ref", "DailRewardPanel/Day" + std::to_string(i) + "/Glow"}});
    }
    field->Set(cal.reward, {{"receivedIcon", ticks}, {"Glow", glows}}, resolver);
    // Every day's object is called Tick, so the parent's name is what tells them apart. The
    // reversed list puts Day6 at index 0 and Day0 at index 6.
    EXPECT_EQ(cal.reward->DayWiseData.receivedIcon[0]->transform().parent()->gameObject().name(),
              "Day6");
    EXPECT_EQ(cal.reward->DayWiseData.Glow[6]->Path(), "DailRewardPanel/Day0/Glow");
    // Read back as a record of objects, so a path can step into a day's object.
    const engine::FieldNode shown = field->Get(cal.reward);
    const engine::FieldNode* ticksShown = shown.Member("receivedIcon");
    ASSERT_NE(ticksShown, nullptr);
    EXPECT_EQ(ticksShown->items[1].object->Path(), "DailRewardPanel/Day5/Tick");
    ASSERT_NE(shown.Member("Glow"), nullptr);
    EXPECT_EQ(shown.Member("Glow")->items.size(), 7u);

    // A bad record is refused with the key that is wrong, and the field keeps what it had.
    struct Bad {
        nlohmann::json data;
        const char* message;
    } bad[] = {
        {{{"Glows", glows}}, "unknown key 'Glows' (expected receivedIcon, Glow)"},
        {nlohmann::json::parse(R"({"Glow": [{"ref": "Nowhere"}]})"),
         "Glow: [0]: no object 'Nowhere'"},
        {nlohmann::json::parse(
             R"({"receivedIcon": [null, null, null, null, null, null, null, null]})"),
         "receivedIcon: expected a list of at most 7"},
        {ticks, "expected an object with receivedIcon and Glow"},
    };
    // The cases fail at different depths: an unknown key, a reference that finds nothing, a list
    // of eight for seven places, and a bare list where an object is expected. The nested failure
    // must name both the list and the index.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.data.dump());
        try {
            field->Set(cal.reward, b.data, resolver);
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
        // Checked after each refusal. The second case supplies a Glow list of its own, so this
        // also shows that a failed write leaves the old list in place.
        EXPECT_EQ(cal.reward->DayWiseData.Glow[6]->Path(), "DailRewardPanel/Day0/Glow");
    }
}

// Scene data, buttons and scenario scripts name these; a renamed one silently drops a value.
TEST(CheckDailyReward, IsRegisteredUnderItsDataNames) {
    const engine::TypeDescriptor* d = engine::TypeRegistry::Global().Find("Check_Daily_Reward");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->creatable());
    // The null test comes first so that an absent field fails the check without being
    // dereferenced. These fields belong to one component; the group below must be static, as the
    // code shares them across the class.
    for (const char* name : {"OldDayNo", "DayWiseData", "BackButton", "claimbtn", "closepanelBtn"})
        EXPECT_FALSE(d->FindField(name) == nullptr || d->FindField(name)->isStatic()) << name;
    for (const char* name : {"RewardDayNo", "DailyRewardAvailable", "CurrentDayNo"})
        EXPECT_TRUE(d->FindField(name) && d->FindField(name)->isStatic()) << name;
    for (const char* name : {"checkreward", "ClaimReward", "UnlockOneCar"}) {
        ASSERT_NE(d->FindOperation(name), nullptr) << name;
        EXPECT_STREQ(d->FindOperation(name)->argumentKind(), "") << name;
    }
}

}  // namespace
