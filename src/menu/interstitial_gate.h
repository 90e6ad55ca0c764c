#pragma once

#include "platform/engine/sequence.h"

// The ad break of the menu: banners up, an interstitial if one is ready (after a wait),
// otherwise a reload, a wait and one more try. The caller opens its next panel once the gate
// is over; without an ad manager the gate is over at once.
struct MenuGateWaits {
    float ready;        // an interstitial was ready: before it is shown
    float afterShow;    // after showing it
    float notReady;     // none was ready: before looking again
    float afterReload;  // after asking for a new one
    float afterRetry;   // after the second try
    int closingHides;   // how often the medium rectangle is hidden at the end
};

// All waits in scaled time.
engine::Sequence MenuInterstitialGate(MenuGateWaits waits);
