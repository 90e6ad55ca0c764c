/*
 * Looks a link's name up under "/links/" in the settings and passes the address to the device,
 * returning false at the first step that fails.
 */
#include "core/outward_links.h"

#include <string>

#include "platform/config/settings.h"
#include "platform/engine/engine.h"

bool OpenOutwardLink(std::string_view name) {
    engine::Engine& e = engine::Engine::Current();
    const std::string setting(name);
    // The empty default sends an absent setting and a blank one down the same error path.
    const std::string url = e.settings().Get<std::string>("/links/" + setting, "");
    if (url.empty()) {
        e.log().Error("No link is set for " + setting);
        return false;
    }
    if (!e.device().OpenURL(url)) {
        e.log().Error("The link for " + setting + " cannot be opened: " + url);
        return false;
    }
    return true;
}
