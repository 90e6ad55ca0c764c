#pragma once

#include <string>

// Where the track props ask for a one-shot sound. There is no audio engine yet, so this does
// nothing; when one arrives, only this function changes and the props keep calling it.
void PlayPropSoundOnce(const std::string& clip);
