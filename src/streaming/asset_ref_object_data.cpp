/*
 * Publishes the scene's holder through `instance`, then checks each frame whether the first
 * environment object is there and latches `dataSend` when it is.
 */
#include "streaming/asset_ref_object_data.h"

#include "platform/assets/registry.h"

engine::Ref<AssetRefObjectData> AssetRefObjectData::instance;

void AssetRefObjectData::Awake() {
    // LoadAssetAtPosition::Start finds its holder through this handle; a holder that wakes later
    // replaces an earlier one.
    instance = this;
}

void AssetRefObjectData::Update() {
    // The flag is tested first, so once it is set the list is not looked at again.
    if (!dataSend && GetEnviornment()) dataSend = true;
}

engine::Ref<engine::GameObject> AssetRefObjectData::GetEnviornment() const {
    // front() on an empty vector is undefined, so an empty list answers with an empty handle.
    if (_completedEnviornment.empty()) return {};
    return _completedEnviornment.front();
}

STUNTDRIVE_REGISTER_COMPONENT(AssetRefObjectData, [](engine::TypeInfo<AssetRefObjectData>& t) {
    using D = AssetRefObjectData;
    t.Field("forestEnviornmnet", &D::forestEnviornmnet)
        .Field("hillEnviornmnet", &D::hillEnviornmnet)
        .Field("_referencesEnviornment", &D::_referencesEnviornment)
        .Field("_completedEnviornment", &D::_completedEnviornment)
        .Field("loadAssetAtPositions", &D::loadAssetAtPositions)
        .Field("loadAssetAtRefindex", &D::loadAssetAtRefindex)
        .Static("instance", &D::instance)
        .Field("dataSend", &D::dataSend);
});
