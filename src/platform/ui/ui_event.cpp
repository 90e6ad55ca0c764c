/*
 * Logs a failed listener for the UiEvent template, out of line so that ui_event.h needs only a
 * forward declaration of Component.
 */
#include "platform/ui/ui_event.h"

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine {
namespace detail {

void ReportListenerFailure(const Component& owner, const char* event, const char* what) {
    owner.engine().log().Error(owner.TypeName() + " '" + owner.gameObject().Path() + "' " + event +
                               ": a listener failed: " + what);
}

}  // namespace detail
}  // namespace engine
