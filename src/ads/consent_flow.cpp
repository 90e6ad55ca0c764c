/*
 * Drives consent as a chain of SDK callbacks: refresh the consent information, load a form if one
 * is available, show it when consent is required, then load again to read the new status. A
 * settled status is stored as 1 under GDPRConsentAd. An error at any step is logged and ends the
 * chain until GetGDPR_Consent is called again.
 */
#include "ads/consent_flow.h"

#include <string>
#include <utility>

#include "core/progress.h"
#include "core/store_keys.h"
#include "platform/config/settings.h"
#include "platform/engine/engine.h"

namespace {

engine::Log& EngineLog() {
    return engine::Engine::Current().log();
}

engine::ConsentSdk* Sdk() {
    return engine::Engine::Current().service<engine::ConsentSdk>();
}

}  // namespace

// Wraps a member function as an SDK callback that forwards its arguments unchanged. If the owner
// is gone, the answer is dropped and `self` is never dereferenced.
template <class Step>
auto ConsentFlow::WhileOwnerLives(Step step) {
    // The flow lives inside its owner, so the owner's being alive means the flow is too.
    return [owner = owner_, self = this, step](auto&&... args) {
        if (owner.get()) (self->*step)(std::forward<decltype(args)>(args)...);
    };
}

void ConsentFlow::GetGDPR_Consent() {
    engine::Engine& e = engine::Engine::Current();
    engine::ConsentSdk* sdk = Sdk();
    if (!sdk) {
        e.log().Error(owner_->TypeName() + ": no consent SDK is running; consent is not asked for");
        return;
    }
    // Testing as if in the EEA on the one registered test device makes the form appear there.
    engine::ConsentRequestParameters request;
    request.debugSettings.debugGeography = engine::DebugGeography::EEA;
    const std::string testDevice = e.settings().Get<std::string>("/consent/testDeviceId", "");
    if (!testDevice.empty()) request.debugSettings.testDeviceHashedIds.push_back(testDevice);
    request.tagForUnderAgeOfConsent = false;

    e.log().Info("Call ConsentInfoUpdate");
    sdk->RequestConsentInfoUpdate(request, WhileOwnerLives(&ConsentFlow::OnConsentInfoUpdated));
}

void ConsentFlow::OnConsentInfoUpdated(std::optional<engine::FormError> error) {
    engine::Log& log = EngineLog();
    if (error) {
        log.Info("Error On OnConsentInfoUpdated");
        log.Info(error->message);
        log.Error(error->message);
        return;
    }
    log.Info("OnConsentInfoUpdated run");
    engine::ConsentSdk* sdk = Sdk();
    // With no form available the chain ends here and the stored consent value is left as it was.
    if (sdk && sdk->IsConsentFormAvailable()) LoadConsentForm();
}

void ConsentFlow::LoadConsentForm() {
    EngineLog().Info("OnLoading call ConsentForm");
    if (engine::ConsentSdk* sdk = Sdk())
        sdk->LoadConsentForm(WhileOwnerLives(&ConsentFlow::OnLoadConsentForm));
}

void ConsentFlow::OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> consentForm,
                                    std::optional<engine::FormError> error) {
    engine::Log& log = EngineLog();
    if (error) {
        log.Info("Error On OnLoadConsentForm");
        log.Error(error->message);
        return;
    }
    log.Info("OnLoadConsentForm run");
    form_ = std::move(consentForm);
    engine::ConsentSdk* sdk = Sdk();
    if (!sdk) return;
    // The status is asked afresh for each test, as the SDK may have moved on in between.
    if (sdk->consentStatus() == engine::ConsentStatus::Required && form_)
        form_->Show(WhileOwnerLives(&ConsentFlow::OnShowForm));
    // In a first run with consent required, the form is shown above and nothing is stored yet.
    // Once the player agrees, OnShowForm loads a form again, this method runs a second time, finds
    // Obtained and stores 1.
    if (sdk->consentStatus() == engine::ConsentStatus::Obtained) {
        Progress().SetInt(keys::GDPRConsentAd, 1);
        log.Info(" Consent Obtained ///");
    }
    // The owner's policy decides whether "not required" is remembered like a yes. Without it the
    // key stays unset and a later check may ask again.
    if (policy_.recordNotRequired && sdk->consentStatus() == engine::ConsentStatus::NotRequired)
        Progress().SetInt(keys::GDPRConsentAd, 1);
    if (policy_.reportUnknown && sdk->consentStatus() == engine::ConsentStatus::Unknown)
        log.Info("Error On Geting Consent Unknown");
}

void ConsentFlow::OnShowForm(std::optional<engine::FormError> error) {
    engine::Log& log = EngineLog();
    if (error) {
        log.Info("Error On OnShowForm");
        log.Error(error->message);
        // Returning before the reload keeps a form that fails to show from being loaded and shown
        // in an endless loop.
        return;
    }
    log.Info("OnShowForm run");
    // A fresh form: while consent stays required it is shown again.
    LoadConsentForm();
}
