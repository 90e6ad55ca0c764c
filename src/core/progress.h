#pragma once

#include "platform/engine/engine.h"
#include "platform/store/progress_store.h"

// The running game's progress store.
inline engine::ProgressStore& Progress() {
    return engine::Engine::Current().store();
}
