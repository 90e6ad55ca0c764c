/*
 * Registers MyAssetManager with its `Levels` list as the one field.
 */
#include "streaming/my_asset_manager.h"

#include "platform/assets/registry.h"

STUNTDRIVE_REGISTER_COMPONENT(MyAssetManager, [](engine::TypeInfo<MyAssetManager>& t) {
    t.Field("Levels", &MyAssetManager::Levels);
});
