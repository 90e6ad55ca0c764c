/*
 * Converts the calendar's two reference lists to and from one JSON record. Read checks the shape
 * and the keys, passes each list to the array codec, and replaces the target only once both lists
 * have been read.
 */
#include "rewards/daily_reward_data.h"

#include <string>
#include <utility>

namespace {

using Objects = DailyRewardData::Objects;

void ReadDays(const nlohmann::json& record, const char* key, Objects& out,
              engine::ReferenceResolver& r) {
    auto it = record.find(key);
    // A key left out gives default references, not the field's former ones, because Read passes in
    // a fresh record.
    if (it == record.end()) return;
    try {
        engine::FieldCodec<Objects>::Read(*it, out, r);
    } catch (const engine::DataError& e) {
        // The key is put in front so the message tells which of the two lists failed.
        throw engine::DataError(std::string(key) + ": " + e.what());
    }
}

}  // namespace

void engine::FieldCodec<DailyRewardData>::Read(const nlohmann::json& v, DailyRewardData& out,
                                               ReferenceResolver& r) {
    if (!v.is_object()) detail::Expected("an object with receivedIcon and Glow", v);
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "receivedIcon" && it.key() != "Glow")
            throw DataError("unknown key '" + it.key() + "' (expected receivedIcon, Glow)");
    // Into a fresh record first, so a bad entry leaves the field as it was.
    DailyRewardData read;
    ReadDays(v, "receivedIcon", read.receivedIcon, r);
    ReadDays(v, "Glow", read.Glow, r);
    out = std::move(read);
}

engine::FieldNode engine::FieldCodec<DailyRewardData>::Node(const DailyRewardData& v) {
    return FieldNode::OfRecord({{"receivedIcon", FieldCodec<Objects>::Node(v.receivedIcon)},
                                {"Glow", FieldCodec<Objects>::Node(v.Glow)}});
}
