#pragma once

#include <cstdint>
#include <string>

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "rewards/daily_reward_data.h"

// The seven-day reward calendar on the menu's daily reward panel: whether today's reward is
// still due, the claimed marks and the highlight of the claimable day, and the payout. A day is
// new when its day-of-year number differs from the one stored at the last claim, so days
// without a claim never break the cycle.
class Check_Daily_Reward : public engine::Component {
  public:
    using Object = engine::Ref<engine::GameObject>;

    std::int32_t OldDayNo = 0;
    DailyRewardData DayWiseData;
    Object BackButton;
    Object claimbtn;
    Object closepanelBtn;  // optional: shown when a claim is refused

    // Class-wide, for the whole process: the cycle index the panel shows, whether a reward can
    // be claimed now, and today's day of the year as of the last check.
    static std::int32_t RewardDayNo;
    static bool DailyRewardAvailable;
    static std::int32_t CurrentDayNo;

    // The coins of each day of the cycle.
    static constexpr std::int32_t kCoins[DailyRewardData::kDays] = {500,  1000, 2000, 4000,
                                                                    6000, 8000, 10000};

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Recomputes DailyRewardAvailable from the store and today's date; the menu asks before it
    // decides whether to open the panel.
    void checkreward();
    void ClaimReward();
    // Gives the first car not yet owned.
    void UnlockOneCar();

  private:
    // "dayno" as the cycle index, writing 0 over a value that is absent or out of the cycle.
    static std::int32_t NormalisedDayNo();
    void ShowReceivedMarks();
    void PointAtBackButton();
    void SetTween(const Object& button, const char* field, bool on);
    void Show(const Object& object, const std::string& field, bool shown);
    void Pay(std::int32_t coins);
};
