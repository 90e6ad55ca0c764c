/*
 * Registers the label's fields for loading, on top of those of Graphic.
 */
#include "platform/ui/text.h"

#include "platform/assets/registry.h"

namespace engine {

STUNTDRIVE_REGISTER_COMPONENT(Text, [](TypeInfo<Text>& t) {
    t.Base<Graphic>().Field("text", &Text::text);
    AddProperty(
        t, "fontSize", [](const Text& x) { return x.fontSize; },
        [](Text& x, int size) {
            // Only loading checks this; fontSize is a public field, so code that assigns it
            // directly gets no such check.
            if (size < 1)
                throw DataError("expected a font size of 1 or more, found " + std::to_string(size));
            x.fontSize = size;
        });
    AddEnumField(t, "alignment", &Text::alignment, TextAlignment::LowerRight);
});

}  // namespace engine
