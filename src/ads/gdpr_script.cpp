/*
 * Starts the consent flow on Awake and registers the component without fields.
 */
#include "ads/gdpr_script.h"

#include "platform/assets/registry.h"

void GDPRScript::Awake() {
    GetGDPR_Consent();
}

STUNTDRIVE_REGISTER_COMPONENT(GDPRScript, [](engine::TypeInfo<GDPRScript>&) {});
