#pragma once

#include <array>
#include <cstddef>

#include "platform/assets/registry.h"
#include "platform/base/ref.h"
#include "platform/engine/game_object.h"

// The calendar panel's per-day objects: the mark on each day already claimed this cycle and the
// highlight on the day that can be claimed now.
struct DailyRewardData {
    static constexpr std::size_t kDays = 7;
    using Objects = std::array<engine::Ref<engine::GameObject>, kDays>;

    Objects receivedIcon;
    Objects Glow;
};

// {"receivedIcon": [{"ref": "..."}, ...], "Glow": [{"ref": "..."}, ...]}: up to seven
// references each (null for a day without one); either key may be left out. Unknown keys are
// refused so that a misspelt one does not leave the panel without its marks.
template <>
struct engine::FieldCodec<DailyRewardData> {
    static void Read(const nlohmann::json& v, DailyRewardData& out, ReferenceResolver& r);
    static FieldNode Node(const DailyRewardData& v);
};
