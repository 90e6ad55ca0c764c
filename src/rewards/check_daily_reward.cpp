/*
 * Runs the daily reward panel from two stored numbers: the day of the year of the last claim and
 * the cycle index of the next reward. checkreward compares the first with today's date to decide
 * whether a claim is due. OnEnable draws the marks and the highlight from the second, and
 * ClaimReward marks the day, stores both numbers and pays. OnEnable and ClaimReward only read the
 * outcome of checkreward, so it has to run again before a new date counts.
 */
#include "rewards/check_daily_reward.h"

#include <cstdint>
#include <string>

#include "core/coins.h"
#include "core/progress.h"
#include "core/store_keys.h"
#include "garage/vro_main_menu.h"
#include "menu/vro_hci.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"
#include "platform/ui/scale_tween.h"

std::int32_t Check_Daily_Reward::RewardDayNo = 0;
bool Check_Daily_Reward::DailyRewardAvailable = true;
std::int32_t Check_Daily_Reward::CurrentDayNo = 0;

STUNTDRIVE_REGISTER_COMPONENT(Check_Daily_Reward, [](engine::TypeInfo<Check_Daily_Reward>& t) {
    using C = Check_Daily_Reward;
    t.Field("OldDayNo", &C::OldDayNo)
        .Field("DayWiseData", &C::DayWiseData)
        .Field("BackButton", &C::BackButton)
        .Field("claimbtn", &C::claimbtn)
        .Field("closepanelBtn", &C::closepanelBtn)
        .Static("RewardDayNo", &C::RewardDayNo)
        .Static("DailyRewardAvailable", &C::DailyRewardAvailable)
        .Static("CurrentDayNo", &C::CurrentDayNo)
        .Operation("checkreward", &C::checkreward)
        .Operation("ClaimReward", &C::ClaimReward)
        .Operation("UnlockOneCar", &C::UnlockOneCar);
});

namespace {

// A signed copy of the array length, so that stored day numbers, which can be negative, are
// compared as signed values.
constexpr std::int32_t kDays = static_cast<std::int32_t>(DailyRewardData::kDays);

bool InCycle(std::int32_t day) {
    return day >= 0 && day < kDays;
}

void ComeBackLater() {
    if (VRO_HCI* menu = VRO_HCI::inst.get()) menu->laterfun();
}

}  // namespace

void Check_Daily_Reward::Awake() {
    checkreward();
}

void Check_Daily_Reward::checkreward() {
    CurrentDayNo = engine::Engine::Current().device().Today().DayOfYear();
    engine::ProgressStore& store = Progress();
    if (store.HasKey(keys::MyDailyReward)) {
        OldDayNo = store.GetInt(keys::MyDailyReward);
        // Any difference makes a reward due, not just a larger number: a last claim on day 365
        // followed by a check on day 1 of the new year still counts as a new day.
        DailyRewardAvailable = OldDayNo != CurrentDayNo;
    } else {
        // A first run counts as having claimed yesterday, so today's reward is due at once.
        OldDayNo = CurrentDayNo - 1;
        // Later checks on the same day take the branch above and still find the reward due, until
        // ClaimReward writes today's number over this one.
        store.SetInt(keys::MyDailyReward, OldDayNo);
        DailyRewardAvailable = true;
    }
}

void Check_Daily_Reward::Start() {
    RewardDayNo = NormalisedDayNo();
    ShowReceivedMarks();
}

void Check_Daily_Reward::OnEnable() {
    Show(BackButton, "BackButton", true);
    // Read again at each opening, because a claim moves the stored index on but leaves RewardDayNo
    // at the day just claimed.
    RewardDayNo = NormalisedDayNo();
    ShowReceivedMarks();
    // All highlights go off first, since the one lit at an earlier opening may belong to another
    // day.
    for (size_t i = 0; i < DailyRewardData::kDays; ++i)
        Show(DayWiseData.Glow[i], "DayWiseData.Glow[" + std::to_string(i) + "]", false);
    if (!DailyRewardAvailable) {
        ComeBackLater();
        PointAtBackButton();
        return;
    }
    // NormalisedDayNo has just returned an index within 0..6, so it can be used on the array
    // without a further check.
    Show(DayWiseData.Glow[RewardDayNo], "DayWiseData.Glow[" + std::to_string(RewardDayNo) + "]",
         true);
    SetTween(claimbtn, "claimbtn", true);
    SetTween(BackButton, "BackButton", false);
    if (engine::GameObject* extra = closepanelBtn.get()) extra->SetActive(false);
}

void Check_Daily_Reward::OnDisable() {
    // Quietly: a missing back button was reported when the panel opened, and on a scene
    // unload it may already be gone.
    if (engine::GameObject* back = BackButton.get()) back->SetActive(false);
}

void Check_Daily_Reward::ClaimReward() {
    if (!DailyRewardAvailable) {
        if (engine::GameObject* extra = closepanelBtn.get()) {
            ComeBackLater();
            extra->SetActive(true);
        }
        PointAtBackButton();
        return;
    }
    // Cleared before anything is paid, so a second press ends in the refusal above instead of
    // paying again.
    DailyRewardAvailable = false;
    // The panel keeps RewardDayNo in the cycle; a value written from outside is taken as the
    // cycle's first day, as an out-of-cycle "dayno" is, so the player still gets a reward.
    std::int32_t day = RewardDayNo;
    if (!InCycle(day)) {
        engine::Engine::Current().log().Error("Check_Daily_Reward '" + gameObject().Path() +
                                              "': RewardDayNo " + std::to_string(day) +
                                              " is outside the cycle; paying day 0");
        day = 0;
    }
    const std::string index = "[" + std::to_string(day) + "]";
    // The mark is set directly because ShowReceivedMarks stops short of RewardDayNo, which is
    // still the day being claimed.
    Show(DayWiseData.receivedIcon[day], "DayWiseData.receivedIcon" + index, true);
    Show(DayWiseData.Glow[day], "DayWiseData.Glow" + index, false);
    engine::ProgressStore& store = Progress();
    // Stores the date of the last checkreward, not a fresh reading: a panel left open past
    // midnight claims for the day it was checked on, and the next check finds the new day due.
    store.SetInt(keys::MyDailyReward, CurrentDayNo);
    // Claiming day 2 pays 2000 and stores 3; claiming day 6 pays 10000 and wraps to 0, which
    // starts the cycle over.
    store.SetInt(keys::dayno, day + 1 < kDays ? day + 1 : 0);
    Pay(kCoins[day]);
}

void Check_Daily_Reward::UnlockOneCar() {
    engine::ProgressStore& store = Progress();
    // Each car has its own store key, where any value but 0 means owned. The return after the
    // first grant limits a call to one car; when all are owned the loop runs out and nothing
    // changes.
    for (int car = keys::kFirstOwnableCar; car <= keys::kLastCar; ++car) {
        const std::string key = keys::OwnedCar(car);
        if (store.GetInt(key) != 0) continue;
        store.SetInt(key, 1);
        if (VRO_MainMenu* garage = VRO_MainMenu::inst.get()) garage->carcheck();
        return;
    }
}

std::int32_t Check_Daily_Reward::NormalisedDayNo() {
    engine::ProgressStore& store = Progress();
    if (!store.HasKey(keys::dayno) || !InCycle(store.GetInt(keys::dayno)))
        store.SetInt(keys::dayno, 0);
    return store.GetInt(keys::dayno);
}

void Check_Daily_Reward::ShowReceivedMarks() {
    // With RewardDayNo 3 the marks of days 0 to 2 show and those of days 3 to 6 are hidden. At 0
    // all are hidden, so a new cycle opens on an unmarked calendar.
    for (std::int32_t i = 0; i < kDays; ++i)
        Show(DayWiseData.receivedIcon[i], "DayWiseData.receivedIcon[" + std::to_string(i) + "]",
             i < RewardDayNo);
}

void Check_Daily_Reward::PointAtBackButton() {
    // The reverse of the claimable state in OnEnable: with nothing left to claim, the tween runs
    // on the way out instead.
    SetTween(claimbtn, "claimbtn", false);
    SetTween(BackButton, "BackButton", true);
}

void Check_Daily_Reward::SetTween(const Object& button, const char* field, bool on) {
    engine::GameObject* object = button.get();
    // A missing object or tween is logged and skipped, so a gap in the panel's data does not stop
    // a claim halfway. The field name serves only the message.
    if (!object) {
        engine::Engine::Current().log().Error("Check_Daily_Reward '" + gameObject().Path() +
                                              "': " + field + " is missing");
        return;
    }
    engine::ScaleTween* tween = object->GetComponent<engine::ScaleTween>();
    if (!tween) {
        engine::Engine::Current().log().Error("Check_Daily_Reward '" + gameObject().Path() +
                                              "': " + field + " '" + object->Path() +
                                              "' has no ScaleTween");
        return;
    }
    tween->SetEnabled(on);
}

void Check_Daily_Reward::Show(const Object& object, const std::string& field, bool shown) {
    if (engine::GameObject* o = object.get()) {
        o->SetActive(shown);
        return;
    }
    engine::Engine::Current().log().Error("Check_Daily_Reward '" + gameObject().Path() +
                                          "': " + field + " is missing");
}

void Check_Daily_Reward::Pay(std::int32_t coins) {
    // The garage refreshes its balance text as it pays; without it (the panel opened before
    // the garage exists) the coins go straight into the balance.
    if (VRO_MainMenu* garage = VRO_MainMenu::inst.get()) {
        garage->AddCoin(coins);
        return;
    }
    engine::ProgressStore& store = Progress();
    store.SetInt(keys::cash, AddCoins(store.GetInt(keys::cash), coins));
}
