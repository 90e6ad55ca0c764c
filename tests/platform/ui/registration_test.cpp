/*
 * Looks up UI types by name in the global type registry and checks, for each table row, whether
 * the type can be created from data and whether its fields are found. No scene or component is
 * built; only the descriptors are read. The check runs one way, so a newly registered field is
 * covered only once its name is added to the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/registry.h"

namespace engine {
namespace {

// Data files and scenario scripts name these; a renamed field silently drops a scene's value.
TEST(UiRegistration, EveryElementAndFieldIsFoundByItsDataName) {
    // The fields color and raycastTarget appear under Graphic, which cannot be created, and again
    // under Text, because data names the concrete type and the lookup has to succeed there too.
    struct Case {
        const char* type;
        bool creatable;
        std::vector<std::string> fields;
    } cases[] = {
        {"Canvas", true, {"referenceResolution", "sortingOrder"}},
        {"RectTransform",
         true,
         {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}},
        {"Graphic", false, {"color", "raycastTarget"}},
        {"Text", true, {"text", "fontSize", "color", "alignment", "raycastTarget"}},
        {"Image",
         true,
         {"sprite", "color", "fillAmount", "fillMethod", "type", "fillOrigin", "fillClockwise"}},
        {"Selectable", false, {"interactable"}},
        {"Button", true, {"interactable", "onClick"}},
        {"Toggle", true, {"interactable", "isOn"}},
        {"Slider", true, {"interactable", "minValue", "maxValue", "wholeNumbers", "value"}},
        {"Scrollbar", true, {"interactable", "value", "size", "numberOfSteps"}},
        {"ScrollRect",
         true,
         {"content", "horizontal", "vertical", "horizontalNormalizedPosition",
          "verticalNormalizedPosition"}},
        {"InputField", true, {"interactable", "text", "characterLimit", "contentType"}},
        {"Animator", true, {"bools", "triggers", "speed"}},
    };
    for (const Case& c : cases) {
        const TypeDescriptor* d = TypeRegistry::Global().Find(c.type);
        // A missing type ends the test here, as d is dereferenced next; a missing field is only
        // recorded, so one run lists all of them for the types it reaches.
        ASSERT_NE(d, nullptr) << c.type;
        EXPECT_EQ(d->creatable(), c.creatable) << c.type;
        for (const std::string& field : c.fields)
            EXPECT_NE(d->FindField(field), nullptr) << c.type << "." << field;
    }
}

}  // namespace
}  // namespace engine
