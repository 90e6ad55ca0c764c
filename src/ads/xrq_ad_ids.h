#pragma once

// Which ad formats the game uses at all. Every switch starts on and nothing changes them while
// the game runs; they exist so a build can leave a format out in one place.
struct XRQ_AdIDs {
    static inline bool IfUseSmallBanner = true;
    static inline bool IfUseMRec = true;
    static inline bool IfUseInetstitial = true;
    static inline bool IfUseInterinsidegameplay = true;
    static inline bool UseCrossPermotion = true;
    // The medium rectangle the menu's video-reward panel brings back when it closes.
    static inline bool IfUseMRecinsidegameplay = true;
};
