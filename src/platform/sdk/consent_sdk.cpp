#include "platform/sdk/consent_sdk.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

namespace engine {

namespace {

constexpr const char* kBlock = "consent";

// What the settings say the device and the player do, read afresh for every call so that a
// test can change one value between two calls.
struct Behaviour {
    ConsentStatus status = ConsentStatus::Required;
    bool formAvailable = true;
    std::optional<FormError> updateError;
    std::optional<FormError> loadError;
    std::optional<FormError> showError;
    double latencySeconds = 0.5;
    bool playerAgrees = true;
    int closesBeforeChoice = 0;
};

class BehaviourReader {
  public:
    BehaviourReader(const Settings& settings, Log& log) : log_(log) {
        const nlohmann::json& data = settings.data();
        auto it = data.find(kBlock);
        if (it == data.end()) return;
        if (it->is_object()) {
            block_ = &*it;
        } else {
            log_.Error(std::string("consent: setting /") + kBlock + " must be an object, found " +
                       it->dump() + "; the defaults are used");
        }
    }

    const nlohmann::json* Find(const char* key) const {
        if (!block_) return nullptr;
        auto it = block_->find(key);
        return it == block_->end() || it->is_null() ? nullptr : &*it;
    }

    void Bad(const char* key, const nlohmann::json& value, const char* expected) const {
        log_.Error(std::string("consent: setting /") + kBlock + "/" + key + " must be " + expected +
                   ", found " + value.dump() + "; its default is used");
    }

    bool Bool(const char* key, bool fallback) const {
        const nlohmann::json* v = Find(key);
        if (!v) return fallback;
        if (v->is_boolean()) return v->get<bool>();
        Bad(key, *v, "true or false");
        return fallback;
    }

    // A message makes the call fail with it; null, "" or absent means no failure.
    std::optional<FormError> Error(const char* key) const {
        const nlohmann::json* v = Find(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) {
            Bad(key, *v, "null or a message");
            return std::nullopt;
        }
        if (v->get<std::string>().empty()) return std::nullopt;
        return FormError{FormErrorCode::Internal, v->get<std::string>()};
    }

    double Seconds(const char* key, double fallback) const {
        const nlohmann::json* v = Find(key);
        if (!v) return fallback;
        if (v->is_number() && std::isfinite(v->get<double>()) && v->get<double>() >= 0.0)
            return v->get<double>();
        Bad(key, *v, "a number of seconds, 0 or more");
        return fallback;
    }

    int Count(const char* key, int fallback) const {
        const nlohmann::json* v = Find(key);
        if (!v) return fallback;
        if (v->is_number_integer() && v->get<long long>() >= 0 && v->get<long long>() <= 1000000)
            return v->get<int>();
        Bad(key, *v, "a whole number from 0 to 1000000");
        return fallback;
    }

    ConsentStatus Status(const char* key, ConsentStatus fallback) const {
        const nlohmann::json* v = Find(key);
        if (!v) return fallback;
        if (v->is_string()) {
            const std::string name = v->get<std::string>();
            for (ConsentStatus s : {ConsentStatus::Unknown, ConsentStatus::NotRequired,
                                    ConsentStatus::Required, ConsentStatus::Obtained})
                if (name == Setting(s)) return s;
        }
        Bad(key, *v, "\"unknown\", \"notRequired\", \"required\" or \"obtained\"");
        return fallback;
    }

    bool PlayerAgrees(const char* key, bool fallback) const {
        const nlohmann::json* v = Find(key);
        if (!v) return fallback;
        if (v->is_string() && v->get<std::string>() == "agree") return true;
        if (v->is_string() && v->get<std::string>() == "close") return false;
        Bad(key, *v, "\"agree\" or \"close\"");
        return fallback;
    }

    static const char* Setting(ConsentStatus s) {
        switch (s) {
            case ConsentStatus::Unknown:
                return "unknown";
            case ConsentStatus::NotRequired:
                return "notRequired";
            case ConsentStatus::Required:
                return "required";
            case ConsentStatus::Obtained:
                return "obtained";
        }
        return "unknown";
    }

  private:
    Log& log_;
    const nlohmann::json* block_ = nullptr;
};

Behaviour ReadBehaviour(Engine& engine) {
    const BehaviourReader r(engine.settings(), engine.log());
    Behaviour b;
    b.status = r.Status("status", b.status);
    b.formAvailable = r.Bool("formAvailable", b.formAvailable);
    b.updateError = r.Error("updateError");
    b.loadError = r.Error("loadError");
    b.showError = r.Error("showError");
    b.latencySeconds = r.Seconds("latencySeconds", b.latencySeconds);
    b.playerAgrees = r.PlayerAgrees("playerChoice", b.playerAgrees);
    b.closesBeforeChoice = r.Count("closesBeforeChoice", b.closesBeforeChoice);
    return b;
}

bool IsHashedDeviceId(const std::string& id) {
    return id.size() == 32 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

nlohmann::json ErrorField(const std::optional<FormError>& error) {
    return error ? nlohmann::json(error->message) : nlohmann::json(nullptr);
}

}  // namespace

const char* ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::Obtained:
            return "Obtained";
    }
    return "Unknown";
}

// ---------------------------------------------------------------- the state behind the SDK

struct ConsentSdk::Core : std::enable_shared_from_this<ConsentSdk::Core> {
    explicit Core(Engine& e) : engine(e) {}

    Engine& engine;
    ConsentStatus status = ConsentStatus::Unknown;
    bool formAvailable = false;
    std::optional<ConsentStatus> answer;  // what the player chose on a form
    int formsShown = 0;
    std::optional<ConsentRequestParameters> lastRequest;
    bool shutDown = false;

    struct Pending {
        double due;  // real seconds since start-up
        std::function<void(Core&)> deliver;
    };
    std::vector<Pending> pending;

    void Schedule(double latencySeconds, std::function<void(Core&)> deliver) {
        pending.push_back(
            {engine.clocks().realtimeSinceStartup() + latencySeconds, std::move(deliver)});
    }

    void Trace(const char* call, nlohmann::json fields) {
        if (!engine.trace().active()) return;
        fields["call"] = call;
        engine.trace().Emit("consent", std::move(fields));
    }

    // The game's callback must not take the frame down with it.
    template <class Fn>
    void Guarded(const char* what, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            engine.log().Error(std::string("consent: ") + what + " callback failed: " + e.what());
        } catch (...) {
            engine.log().Error(std::string("consent: ") + what + " callback failed");
        }
    }

    std::shared_ptr<ConsentForm> MakeForm() {
        return std::shared_ptr<ConsentForm>(new ConsentForm(weak_from_this()));
    }
};

// ---------------------------------------------------------------- the service

ConsentSdk::ConsentSdk(Engine& engine) : core_(std::make_shared<Core>(engine)) {}

ConsentSdk::~ConsentSdk() {
    Shutdown();
}

void ConsentSdk::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          ConsentCallback done) {
    Core& core = *core_;
    ConsentRequestParameters accepted = parameters;
    auto& ids = accepted.debugSettings.testDeviceHashedIds;
    for (const std::string& id : ids)
        if (!IsHashedDeviceId(id))
            core.engine.log().Error("consent: test-device id '" + id +
                                    "' is not 32 hexadecimal digits and is left out");
    std::erase_if(ids, [](const std::string& id) { return !IsHashedDeviceId(id); });
    core.lastRequest = accepted;

    const Behaviour b = ReadBehaviour(core.engine);
    core.Trace("RequestConsentInfoUpdate",
               {{"debugGeography", static_cast<int>(accepted.debugSettings.debugGeography)},
                {"testDevices", ids.size()},
                {"tagForUnderAgeOfConsent", accepted.tagForUnderAgeOfConsent}});
    core.Schedule(b.latencySeconds, [b, done = std::move(done)](Core& c) {
        if (!b.updateError) {
            c.status = c.answer.value_or(b.status);
            c.formAvailable = b.formAvailable;
        }
        c.Trace("ConsentInfoUpdated", {{"status", ToString(c.status)},
                                       {"formAvailable", c.formAvailable},
                                       {"error", ErrorField(b.updateError)}});
        if (done) c.Guarded("consent-information update", [&] { done(b.updateError); });
    });
}

bool ConsentSdk::IsConsentFormAvailable() const {
    return core_->formAvailable;
}

void ConsentSdk::LoadConsentForm(ConsentFormCallback done) {
    Core& core = *core_;
    const Behaviour b = ReadBehaviour(core.engine);
    std::optional<FormError> error = b.loadError;
    if (!error && !core.formAvailable)
        error = FormError{FormErrorCode::InvalidOperation, "No consent form is available."};
    core.Trace("LoadConsentForm", {});
    core.Schedule(b.latencySeconds, [error, done = std::move(done)](Core& c) {
        std::shared_ptr<ConsentForm> form = error ? nullptr : c.MakeForm();
        c.Trace("ConsentFormLoaded", {{"error", ErrorField(error)}});
        if (done) c.Guarded("consent-form load", [&] { done(std::move(form), error); });
    });
}

ConsentStatus ConsentSdk::consentStatus() const {
    return core_->status;
}

const std::optional<ConsentRequestParameters>& ConsentSdk::lastRequest() const {
    return core_->lastRequest;
}

int ConsentSdk::formsShown() const {
    return core_->formsShown;
}

size_t ConsentSdk::pendingCount() const {
    return core_->pending.size();
}

void ConsentSdk::BetweenFrames() {
    Core& core = *core_;
    if (core.shutDown || core.pending.empty()) return;
    const double now = core.engine.clocks().realtimeSinceStartup();
    std::vector<Core::Pending> due;
    auto split = std::stable_partition(core.pending.begin(), core.pending.end(),
                                       [now](const Core::Pending& p) { return p.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(core.pending.end()));
    core.pending.erase(split, core.pending.end());
    for (Core::Pending& p : due)
        core.engine.dispatcher().Post(
            [weak = std::weak_ptr<Core>(core_), deliver = std::move(p.deliver)] {
                auto c = weak.lock();
                if (c && !c->shutDown) deliver(*c);
            });
}

void ConsentSdk::Shutdown() {
    core_->shutDown = true;
    core_->pending.clear();
}

// ---------------------------------------------------------------- the form

void ConsentForm::Show(ConsentCallback dismissed) {
    auto core = core_.lock();
    if (!core || core->shutDown) return;
    const Behaviour b = ReadBehaviour(core->engine);
    std::optional<FormError> error = b.showError;
    if (shown_)
        error = FormError{FormErrorCode::InvalidOperation, "This consent form was already shown."};
    bool answers = false;
    if (!error) {
        shown_ = true;
        ++core->formsShown;
        answers = b.playerAgrees && core->formsShown > b.closesBeforeChoice;
    }
    core->Trace("ShowConsentForm", {{"error", ErrorField(error)}});
    core->Schedule(b.latencySeconds,
                   [error, answers, dismissed = std::move(dismissed)](ConsentSdk::Core& c) {
                       if (answers) {
                           c.answer = ConsentStatus::Obtained;
                           c.status = ConsentStatus::Obtained;
                       }
                       c.Trace("ConsentFormDismissed",
                               {{"status", ToString(c.status)}, {"error", ErrorField(error)}});
                       if (dismissed)
                           c.Guarded("consent-form dismissal", [&] { dismissed(error); });
                   });
}

}  // namespace engine
