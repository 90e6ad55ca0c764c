#pragma once

#include <array>
#include <string>
#include <string_view>

// Every key the game keeps in the progress store. Keys are case-sensitive: "cash" and "Cash"
// are two different keys with two different meanings.
namespace keys {

inline constexpr const char* SetUser = "SetUser";              // int: 1 once the menu has run
inline constexpr const char* cash = "cash";                    // int: coin balance
inline constexpr const char* level_number = "level_number";    // int: level index to play next
inline constexpr const char* compare = "compare";              // int: highest unlocked level index
inline constexpr const char* Env = "Env";                      // int: chosen mode 0 to 2
inline constexpr const char* CheckEnv = "CheckEnv";            // int: modes unlocked 0 to 2
inline constexpr const char* MMum = "MMum";                    // int: selected car 0 to 11
inline constexpr const char* control = "control";              // int: control scheme 0 to 2
inline constexpr const char* name = "name";                    // string: profile name
inline constexpr const char* age = "age";                      // string: profile age as typed
inline constexpr const char* MyDailyReward = "MyDailyReward";  // int: day of year last claimed
inline constexpr const char* dayno = "dayno";                  // int: next daily reward 0 to 6
inline constexpr const char* GDPRConsentAd = "GDPRConsentAd";  // int: 1 once consent is settled
inline constexpr const char* Showing2XRewarded = "Showing2XRewarded";  // int: video offer waits
inline constexpr const char* Cash = "Cash";              // int: base of the menu's video reward
inline constexpr const char* TotalCash = "TotalCash";    // int: menu video-reward running total
inline constexpr const char* TotalCoins = "TotalCoins";  // int: overlay reward running total
inline constexpr const char* cashin = "cashin";          // int: finish-bar running total
inline constexpr const char* AvgFPS = "AvgFPS";          // float: measured frame rate

inline constexpr int kFirstOwnableCar = 1;
inline constexpr int kLastCar = 11;
inline constexpr int kLastMode = 2;  // "Env": green hills, city, desert
inline constexpr int kLevelCount = 20;

// "ch1" to "ch11": car n is owned when its key holds 1. Car 0 is always owned and has no key.
std::string OwnedCar(int carIndex);

enum class KeyType { Int, Float, String };

struct KeySpec {
    std::string_view key;
    KeyType type;
};

// The fixed keys with their types (the eleven "ch" keys are built by OwnedCar).
inline constexpr std::array<KeySpec, 19> kAll{{
    {SetUser, KeyType::Int},       {cash, KeyType::Int},
    {level_number, KeyType::Int},  {compare, KeyType::Int},
    {Env, KeyType::Int},           {CheckEnv, KeyType::Int},
    {MMum, KeyType::Int},          {control, KeyType::Int},
    {name, KeyType::String},       {age, KeyType::String},
    {MyDailyReward, KeyType::Int}, {dayno, KeyType::Int},
    {GDPRConsentAd, KeyType::Int}, {Showing2XRewarded, KeyType::Int},
    {Cash, KeyType::Int},          {TotalCash, KeyType::Int},
    {TotalCoins, KeyType::Int},    {cashin, KeyType::Int},
    {AvgFPS, KeyType::Float},
}};

}  // namespace keys
