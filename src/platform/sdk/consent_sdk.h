#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace engine {

// What the device knows about the player's consent, with the consent SDK's own numbers.
enum class ConsentStatus : int { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* ToString(ConsentStatus status);

// Where the device pretends to be while testing consent.
enum class DebugGeography : int { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    // Hashed device identifiers, 32 hexadecimal digits each, that the debug settings apply to.
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    ConsentDebugSettings debugSettings;
    bool tagForUnderAgeOfConsent = false;
};

// What the player chose on a form.
enum class ConsentChoice : int { Consent, DoNotConsent, Close };

// Why a consent call failed.
enum class FormErrorCode : int { Internal = 1, Internet = 2, InvalidOperation = 3, Timeout = 4 };

struct FormError {
    FormErrorCode code = FormErrorCode::Internal;
    std::string message;
};

using ConsentCallback = std::function<void(std::optional<FormError> error)>;

class ConsentForm;
using ConsentFormCallback =
    std::function<void(std::shared_ptr<ConsentForm> form, std::optional<FormError> error)>;

// Local stand-in for the user-consent SDK. It answers from the "consent" settings block, so a
// test or a device (through <data-dir>/settings.json) chooses what the player's device reports:
//
//   "consent": {
//     "testDeviceId": "...",        the game's one registered test device (32 hex digits)
//     "status": "required",         what an update reports: "unknown", "notRequired",
//                                   "required" or "obtained"
//     "formAvailable": true,        whether an update finds a form to show
//     "updateError": null,          a message makes the update fail with it; likewise
//     "loadError": null,            loading a form
//     "showError": null,            and showing one
//     "latencySeconds": 0.5,        real seconds before each answer
//     "playerChoice": "agree",      what the player does with a shown form: "agree" (consent
//                                   is obtained), "refuse" (obtained too: the player has
//                                   chosen, personalised ads stay off), "close" (dismissed,
//                                   nothing changes) or "wait" (the form stays on screen until
//                                   AnswerForm; a window sets this, a person answers)
//     "closesBeforeChoice": 0       shows the player only closes before making that choice
//   }
//
// Every answer comes on the main thread through the engine's dispatcher, on the first frame
// after its latency has passed on the real clock, and never inside the call that asked for it.
// A value of the wrong kind is written to the engine log as an error and its default is used.
// The player's answer on a form is remembered across runs, as a real consent SDK remembers it,
// in <data-dir>/consent.json; later updates report it until Reset(). A damaged file is
// reported and the player is asked again.
// The calls belong to the main thread.
class ConsentSdk final : public EngineService {
  public:
    explicit ConsentSdk(Engine& engine);
    ~ConsentSdk() override;

    // Refreshes the status and the form availability from the settings. Test-device ids that
    // are not 32 hexadecimal digits are reported and left out.
    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, ConsentCallback done);
    // False until an update has completed.
    bool IsConsentFormAvailable() const;
    // Fails with InvalidOperation while no update has found a form.
    void LoadConsentForm(ConsentFormCallback done);
    ConsentStatus consentStatus() const;
    // True when consent is not required, or the player consented on a form.
    bool canRequestPersonalizedAds() const;

    // A form on screen waiting for the player ("playerChoice": "wait").
    bool formWaiting() const;
    // The player's answer to the waiting forms; false when none is waiting.
    bool AnswerForm(ConsentChoice choice);
    // Forgets the player's answer, here and on disk, as clearing the app's data does.
    void Reset();

    // What the last update was asked with, for tests and the trace.
    const std::optional<ConsentRequestParameters>& lastRequest() const;
    // Forms the player has seen so far.
    int formsShown() const;
    // Answers still on their way.
    size_t pendingCount() const;

    void BetweenFrames() override;
    // Answers still on their way are dropped: nobody is left to hear them.
    void Shutdown() override;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

// A loaded consent form. It can be shown once; it does nothing after its SDK has gone.
class ConsentForm {
  public:
    // `dismissed` hears the player close the form, or why it could not be shown.
    void Show(ConsentCallback dismissed);

  private:
    friend struct ConsentSdk::Core;
    explicit ConsentForm(std::weak_ptr<ConsentSdk::Core> core) : core_(std::move(core)) {}

    std::weak_ptr<ConsentSdk::Core> core_;
    bool shown_ = false;
};

}  // namespace engine
