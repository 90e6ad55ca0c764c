#pragma once

#include <memory>
#include <optional>

#include "ads/consent_flow.h"
#include "platform/engine/component.h"
#include "platform/sdk/consent_sdk.h"

// Asks the consent SDK for the player's consent as soon as it is created: update the consent
// information, load the form when there is one, and show it for as long as consent stays
// required. Only consent obtained is recorded ("GDPRConsentAd" = 1); a device that needs no
// consent, or one that cannot tell, leaves the store alone. An error ends the attempt.
class GDPRScript : public engine::Component {
  public:
    void Awake() override;

    // The steps, in the order the SDK's answers call them.
    void GetGDPR_Consent() { consent_.GetGDPR_Consent(); }
    void OnConsentInfoUpdated(std::optional<engine::FormError> error) {
        consent_.OnConsentInfoUpdated(std::move(error));
    }
    void LoadConsentForm() { consent_.LoadConsentForm(); }
    void OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> consentForm,
                           std::optional<engine::FormError> error) {
        consent_.OnLoadConsentForm(std::move(consentForm), std::move(error));
    }
    void OnShowForm(std::optional<engine::FormError> error) {
        consent_.OnShowForm(std::move(error));
    }

    // The form loaded last; this script's own, not shared with the ad manager's.
    std::shared_ptr<engine::ConsentForm> _consentForm;

  private:
    ConsentFlow consent_{*this, _consentForm, {}};
};
