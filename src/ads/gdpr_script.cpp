#include "ads/gdpr_script.h"

#include <string>
#include <utility>

#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/assets/registry.h"
#include "platform/engine/engine.h"

namespace {

engine::Log& EngineLog() {
    return engine::Engine::Current().log();
}

engine::ConsentSdk* Sdk() {
    return engine::Engine::Current().service<engine::ConsentSdk>();
}

// The SDK answers later; by then a scene load may have taken this script away.
template <class Step>
auto WhileAlive(GDPRScript* script, Step step) {
    return [self = engine::Ref<GDPRScript>(script), step](auto&&... args) {
        if (GDPRScript* s = self.get()) (s->*step)(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace

void GDPRScript::Awake() {
    GetGDPR_Consent();
}

void GDPRScript::GetGDPR_Consent() {
    engine::Engine& e = engine::Engine::Current();
    engine::ConsentSdk* sdk = Sdk();
    if (!sdk) {
        e.log().Error("GDPRScript: no consent SDK is running; consent is not asked for");
        return;
    }
    // Testing as if in the EEA on the one registered test device makes the form appear there.
    engine::ConsentRequestParameters request;
    request.debugSettings.debugGeography = engine::DebugGeography::EEA;
    const std::string testDevice = e.settings().Get<std::string>("/consent/testDeviceId", "");
    if (!testDevice.empty()) request.debugSettings.testDeviceHashedIds.push_back(testDevice);
    request.tagForUnderAgeOfConsent = false;

    e.log().Info("Call ConsentInfoUpdate");
    sdk->RequestConsentInfoUpdate(request, WhileAlive(this, &GDPRScript::OnConsentInfoUpdated));
}

void GDPRScript::OnConsentInfoUpdated(std::optional<engine::FormError> error) {
    engine::Log& log = EngineLog();
    if (error) {
        log.Info("Error On OnConsentInfoUpdated");
        log.Info(error->message);
        log.Error(error->message);
        return;
    }
    log.Info("OnConsentInfoUpdated run");
    engine::ConsentSdk* sdk = Sdk();
    if (sdk && sdk->IsConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    EngineLog().Info("OnLoading call ConsentForm");
    if (engine::ConsentSdk* sdk = Sdk())
        sdk->LoadConsentForm(WhileAlive(this, &GDPRScript::OnLoadConsentForm));
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> consentForm,
                                   std::optional<engine::FormError> error) {
    engine::Log& log = EngineLog();
    if (error) {
        log.Info("Error On OnLoadConsentForm");
        log.Error(error->message);
        return;
    }
    log.Info("OnLoadConsentForm run");
    _consentForm = std::move(consentForm);
    engine::ConsentSdk* sdk = Sdk();
    if (!sdk) return;
    // The status is asked afresh for each test, as the SDK may have moved on in between.
    if (sdk->consentStatus() == engine::ConsentStatus::Required && _consentForm)
        _consentForm->Show(WhileAlive(this, &GDPRScript::OnShowForm));
    if (sdk->consentStatus() == engine::ConsentStatus::Obtained) {
        Progress().SetInt(keys::GDPRConsentAd, 1);
        log.Info(" Consent Obtained ///");
    }
    // A device that needs no consent, or cannot tell, is left for the ad manager to settle.
}

void GDPRScript::OnShowForm(std::optional<engine::FormError> error) {
    engine::Log& log = EngineLog();
    if (error) {
        log.Info("Error On OnShowForm");
        log.Error(error->message);
        return;
    }
    log.Info("OnShowForm run");
    // A fresh form: while consent stays required it is shown again.
    LoadConsentForm();
}

STUNTDRIVE_REGISTER_COMPONENT(GDPRScript, [](engine::TypeInfo<GDPRScript>&) {});
