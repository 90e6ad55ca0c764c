#pragma once

#include <memory>
#include <optional>

#include "platform/base/ref.h"
#include "platform/engine/component.h"
#include "platform/sdk/consent_sdk.h"

// The steps of asking for the player's consent, shared by the start screen's script and the ad
// manager: update the consent information, load the form when there is one, show it while
// consent stays required, and load it again after each dismissal. An error ends the attempt.
// What a settled status records is the owner's choice. Answers that come after the owner is
// gone reach nothing.
class ConsentFlow {
  public:
    struct Policy {
        // A device that needs no consent counts as settled too.
        bool recordNotRequired = false;
        // The status cannot be told: said in the log.
        bool reportUnknown = false;
    };

    // `form` is the owner's field that keeps the form loaded last.
    ConsentFlow(engine::Component& owner, std::shared_ptr<engine::ConsentForm>& form, Policy policy)
        : owner_(&owner), form_(form), policy_(policy) {}

    void GetGDPR_Consent();
    void OnConsentInfoUpdated(std::optional<engine::FormError> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> consentForm,
                           std::optional<engine::FormError> error);
    void OnShowForm(std::optional<engine::FormError> error);

  private:
    template <class Step>
    auto WhileOwnerLives(Step step);

    engine::Ref<engine::Component> owner_;
    std::shared_ptr<engine::ConsentForm>& form_;
    Policy policy_;
};
