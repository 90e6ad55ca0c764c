/*
 * Answers the game's consent calls from the "consent" settings block and from the player's
 * remembered choice. Requests do not call back directly: they queue a delivery in the shared Core,
 * BetweenFrames hands the due ones to the engine's dispatcher, and the callback runs from there.
 * The usual path is an information update, which sets the status and whether a form exists, then
 * loading a form, then showing it, which records a choice and reports the dismissal. Forms and
 * posted deliveries hold Core only weakly, so they may outlive the service and then do nothing.
 */
#include "platform/sdk/consent_sdk.h"
#include "platform/config/settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {

constexpr const char* kBlock = "consent";
constexpr const char* kStateFile = "consent.json";

// Wait leaves the form open until AnswerForm is called; the other three are played back by Show
// after the configured latency.
enum class PlayerChoice { Agree, Refuse, Close, Wait };

// What the settings say the device and the player do, read afresh for every call so that a
// test can change one value between two calls.
struct Behaviour {
    ConsentStatus status = ConsentStatus::Required;
    bool formAvailable = true;
    std::optional<FormError> updateError;
    std::optional<FormError> loadError;
    std::optional<FormError> showError;
    double latencySeconds = 0.5;
    PlayerChoice choice = PlayerChoice::Agree;
    // How many forms are closed unanswered before `choice` applies. With 2, the first and second
    // forms are closed and the third gets the choice.
    int closesBeforeChoice = 0;
};

// Typed access to the settings block: a getter returns the value if it is valid and otherwise the
// caller's fallback, logging only values that are present but wrong. It points into the settings'
// JSON, so it must not be kept beyond the call that reads it.
class BehaviourReader {
  public:
    // Unreported, a broken value still falls back to its default, without a second error.
    BehaviourReader(const Settings& settings, Log& log, bool report = true)
        : log_(log), report_(report) {
        const nlohmann::json& data = settings.data();
        auto it = data.find(kBlock);
        // No block at all is a normal configuration and is not reported.
        if (it == data.end()) return;
        if (it->is_object()) {
            block_ = &*it;
        } else if (report_) {
            log_.Error(std::string("consent: setting /") + kBlock + " must be an object, found " +
                       it->dump() + "; the defaults are used");
        }
    }

    const nlohmann::json* Find(const char* key) const {
        // Without a usable block every key looks absent, so one broken block gives one error
        // rather than one per key.
        if (!block_) return nullptr;
        auto it = block_->find(key);
        // An explicit null counts as absent, so the getters use their fallback without an error.
        return it == block_->end() || it->is_null() ? nullptr : &*it;
    }

    void Bad(const char* key, const nlohmann::json& value, const char* expected) const {
        if (!report_) return;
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
        // Negative and non-finite numbers are refused because the value is added to the clock to
        // get a due time.
        if (v->is_number() && std::isfinite(v->get<double>()) && v->get<double>() >= 0.0)
            return v->get<double>();
        Bad(key, *v, "a number of seconds, 0 or more");
        return fallback;
    }

    int Count(const char* key, int fallback) const {
        const nlohmann::json* v = Find(key);
        if (!v) return fallback;
        // The range is checked as long long before narrowing, so the value surely fits an int. A
        // number written as 2.0 is not an integer to the JSON library and is refused.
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
            // Compares with Setting's own spellings, so a status added there must be added to this
            // list too. The match is case-sensitive.
            for (ConsentStatus s : {ConsentStatus::Unknown, ConsentStatus::NotRequired,
                                    ConsentStatus::Required, ConsentStatus::Obtained})
                if (name == Setting(s)) return s;
        }
        Bad(key, *v, "\"unknown\", \"notRequired\", \"required\" or \"obtained\"");
        return fallback;
    }

    PlayerChoice Choice(const char* key, PlayerChoice fallback) const {
        const nlohmann::json* v = Find(key);
        if (!v) return fallback;
        if (v->is_string()) {
            const std::string name = v->get<std::string>();
            if (name == "agree") return PlayerChoice::Agree;
            if (name == "refuse") return PlayerChoice::Refuse;
            if (name == "close") return PlayerChoice::Close;
            if (name == "wait") return PlayerChoice::Wait;
        }
        Bad(key, *v, "\"agree\", \"refuse\", \"close\" or \"wait\"");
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
    bool report_;
    const nlohmann::json* block_ = nullptr;
};

// Passes the struct's initial values as fallbacks, which keeps the defaults in Behaviour alone.
// With `report` false the same values come back, but nothing is logged.
Behaviour ReadBehaviour(Engine& engine, bool report = true) {
    const BehaviourReader r(engine.settings(), engine.log(), report);
    Behaviour b;
    b.status = r.Status("status", b.status);
    b.formAvailable = r.Bool("formAvailable", b.formAvailable);
    b.updateError = r.Error("updateError");
    b.loadError = r.Error("loadError");
    b.showError = r.Error("showError");
    b.latencySeconds = r.Seconds("latencySeconds", b.latencySeconds);
    b.choice = r.Choice("playerChoice", b.choice);
    b.closesBeforeChoice = r.Count("closesBeforeChoice", b.closesBeforeChoice);
    return b;
}

bool IsHashedDeviceId(const std::string& id) {
    // The length is tested first, so an empty id is refused before all_of, which would accept it.
    // The unsigned char parameter matters: isxdigit is undefined for negative char values.
    return id.size() == 32 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Gives the trace an explicit null when there was no error, so the field is present either way.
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
    // Loading fills `answer` but leaves `status` at Unknown: even a remembered choice shows only
    // after an information update has been delivered.
    explicit Core(Engine& e) : engine(e) {
        if (!engine.options().dataDir.empty()) stateFile = engine.options().dataDir / kStateFile;
        LoadAnswer();
    }

    Engine& engine;
    ConsentStatus status = ConsentStatus::Unknown;
    bool formAvailable = false;
    std::optional<ConsentStatus> answer;   // what the player chose on a form
    bool personalised = false;             // ... and whether that was a yes
    std::filesystem::path stateFile;       // empty: remembered for the process only
    std::vector<ConsentCallback> waiting;  // dismissals of the forms on screen
    int formsShown = 0;
    std::optional<ConsentRequestParameters> lastRequest;
    bool shutDown = false;

    struct Pending {
        double due;  // real seconds since start-up
        // Gets Core as an argument instead of capturing it; a shared pointer captured here would
        // make Core own itself through `pending`.
        std::function<void(Core&)> deliver;
    };
    std::vector<Pending> pending;

    // Queues a delivery in real time, so game time scaling does not affect it. Asked at 10.0 s
    // with a latency of 0.5, it is due at 10.5 s. Even a latency of 0 waits for a BetweenFrames
    // call, so no callback runs inside the request that caused it.
    void Schedule(double latencySeconds, std::function<void(Core&)> deliver) {
        pending.push_back(
            {engine.clocks().realtimeSinceStartup() + latencySeconds, std::move(deliver)});
    }

    void Trace(const char* call, nlohmann::json fields) {
        if (!engine.trace().active()) return;
        // `fields` may be null, as LoadConsentForm passes it; indexing a null JSON value by key
        // turns it into an object.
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

    void LoadAnswer() {
        std::error_code ec;
        // No file simply means that no answer has been remembered, so it is not an error.
        if (stateFile.empty() || !std::filesystem::exists(stateFile, ec)) return;
        try {
            std::ifstream in(stateFile);
            const nlohmann::json state = nlohmann::json::parse(in);
            if (state.at("status").get<std::string>() != "obtained")
                throw std::runtime_error("unknown status");
            // Read before `answer` is set: if the field is missing or not a bool, this throws and
            // `answer` stays empty, so a half-readable file never counts as consent.
            personalised = state.at("personalised").get<bool>();
            answer = ConsentStatus::Obtained;
        } catch (const std::exception& e) {
            engine.log().Error("consent: " + stateFile.string() + " cannot be read (" + e.what() +
                               "); the player is asked again");
        }
    }

    // Written aside and moved into place, so a crash leaves the old answer or the new one.
    void SaveAnswer() {
        if (stateFile.empty()) return;
        // Next to the real file, so the rename stays on one file system and can replace the old
        // file in a single step.
        const std::filesystem::path aside = stateFile.string() + ".new";
        {
            std::ofstream out(aside, std::ios::trunc);
            out << nlohmann::json{{"status", "obtained"}, {"personalised", personalised}}.dump()
                << "\n";
            // Buffered output may fail only when flushed, so this check has to come before the
            // rename; on failure the previous answer's file is left as it was.
            if (!out.flush()) {
                engine.log().Error("consent: the player's answer cannot be written to " +
                                   aside.string());
                return;
            }
        }
        std::error_code ec;
        // The inner block has closed the stream by now, so the file that moves into place is
        // complete.
        std::filesystem::rename(aside, stateFile, ec);
        if (ec)
            engine.log().Error("consent: the player's answer cannot be kept in " +
                               stateFile.string() + ": " + ec.message());
    }

    // Takes over a choice made on a form. Memory is updated before saving, so the answer holds for
    // this run even if the file cannot be written.
    void Record(ConsentChoice choice) {
        // Closing is no answer: status, earlier answer and file all stay as they were.
        if (choice == ConsentChoice::Close) return;
        answer = ConsentStatus::Obtained;
        status = ConsentStatus::Obtained;
        // Both agreeing and refusing give the status Obtained; only this flag tells them apart.
        personalised = choice == ConsentChoice::Consent;
        SaveAnswer();
    }

    void Dismiss(ConsentCallback dismissed, std::optional<FormError> error) {
        // Traced before the callback, so whatever the callback traces comes after it. The status
        // is already the new one, because callers record the choice first.
        Trace("ConsentFormDismissed", {{"status", ToString(status)}, {"error", ErrorField(error)}});
        if (dismissed) Guarded("consent-form dismissal", [&] { dismissed(error); });
    }

    std::shared_ptr<ConsentForm> MakeForm() {
        // weak_from_this needs Core to be owned by a shared_ptr, which ConsentSdk's constructor
        // provides. The weak link lets the game keep a form without keeping Core alive.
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
    // `ids` refers into this copy, so erasing from it leaves the caller's parameters alone while
    // lastRequest and the trace see the filtered list.
    ConsentRequestParameters accepted = parameters;
    auto& ids = accepted.debugSettings.testDeviceHashedIds;
    for (const std::string& id : ids)
        if (!IsHashedDeviceId(id))
            core.engine.log().Error("consent: test-device id '" + id +
                                    "' is not 32 hexadecimal digits and is left out");
    std::erase_if(ids, [](const std::string& id) { return !IsHashedDeviceId(id); });
    core.lastRequest = accepted;

    // This reading logs broken settings and supplies the latency; the one at delivery is silent,
    // so a bad value is reported once per request.
    const Behaviour b = ReadBehaviour(core.engine);
    core.Trace("RequestConsentInfoUpdate",
               {{"debugGeography", static_cast<int>(accepted.debugSettings.debugGeography)},
                {"testDevices", ids.size()},
                {"tagForUnderAgeOfConsent", accepted.tagForUnderAgeOfConsent}});
    core.Schedule(b.latencySeconds, [done = std::move(done)](Core& c) {
        // The answer is what the device's situation is when it arrives.
        const Behaviour now = ReadBehaviour(c.engine, false);
        // With an update error, the status and form availability of the last successful update
        // remain.
        if (!now.updateError) {
            // The player's answer outranks the settings: with a remembered answer and "required"
            // configured, the status becomes Obtained.
            c.status = c.answer.value_or(now.status);
            c.formAvailable = now.formAvailable;
        }
        c.Trace("ConsentInfoUpdated", {{"status", ToString(c.status)},
                                       {"formAvailable", c.formAvailable},
                                       {"error", ErrorField(now.updateError)}});
        if (done) c.Guarded("consent-information update", [&] { done(now.updateError); });
    });
}

bool ConsentSdk::IsConsentFormAvailable() const {
    return core_->formAvailable;
}

// Unlike the information update, the outcome is fixed when the call is made: an update delivered
// during the latency does not turn a refusal into a form. A configured loadError takes precedence
// over the missing-form error.
void ConsentSdk::LoadConsentForm(ConsentFormCallback done) {
    Core& core = *core_;
    const Behaviour b = ReadBehaviour(core.engine);
    std::optional<FormError> error = b.loadError;
    if (!error && !core.formAvailable)
        error = FormError{FormErrorCode::InvalidOperation, "No consent form is available."};
    core.Trace("LoadConsentForm", {});
    core.Schedule(b.latencySeconds, [error, done = std::move(done)](Core& c) {
        // The callback gets either a form or an error, never both.
        std::shared_ptr<ConsentForm> form = error ? nullptr : c.MakeForm();
        c.Trace("ConsentFormLoaded", {{"error", ErrorField(error)}});
        if (done) c.Guarded("consent-form load", [&] { done(std::move(form), error); });
    });
}

ConsentStatus ConsentSdk::consentStatus() const {
    return core_->status;
}

// Unknown and Required give false. Obtained gives true after agreeing and false after refusing, so
// the status alone does not settle it.
bool ConsentSdk::canRequestPersonalizedAds() const {
    const Core& c = *core_;
    // A status set from outside without a form answer counts as a yes.
    return c.status == ConsentStatus::NotRequired ||
           (c.status == ConsentStatus::Obtained && (!c.answer || c.personalised));
}

bool ConsentSdk::formWaiting() const {
    return !core_->waiting.empty();
}

// Answers the forms that Show left open. It returns false, and records nothing, when none is
// waiting.
bool ConsentSdk::AnswerForm(ConsentChoice choice) {
    Core& core = *core_;
    if (core.waiting.empty()) return false;
    // Recorded at once and only once, before the dismissals are queued, so each callback finds the
    // new status. ConsentChoice::Close still dismisses the forms, but changes no status.
    core.Record(choice);
    // One screen for the player, however many forms asked: one answer closes them all.
    for (ConsentCallback& dismissed : std::exchange(core.waiting, {}))
        core.Schedule(0.0, [dismissed = std::move(dismissed)](Core& c) {
            c.Dismiss(dismissed, std::nullopt);
        });
    return true;
}

// Forgets the answer in memory and on disk. Queued deliveries, open forms and the formsShown count
// are left alone, so closesBeforeChoice goes on counting from where it was.
void ConsentSdk::Reset() {
    Core& core = *core_;
    core.answer.reset();
    core.personalised = false;
    // Only a status that came with an answer is withdrawn; Required or NotRequired stays until the
    // next update.
    if (core.status == ConsentStatus::Obtained) core.status = ConsentStatus::Unknown;
    std::error_code ec;
    // With the error code this overload does not throw, and a file that does not exist is not an
    // error.
    if (!core.stateFile.empty()) std::filesystem::remove(core.stateFile, ec);
}

const std::optional<ConsentRequestParameters>& ConsentSdk::lastRequest() const {
    return core_->lastRequest;
}

int ConsentSdk::formsShown() const {
    return core_->formsShown;
}

// Counts deliveries still waiting for their time; those already posted to the dispatcher are no
// longer included.
size_t ConsentSdk::pendingCount() const {
    return core_->pending.size();
}

// Moves deliveries whose time has come to the dispatcher. They are taken out of `pending` before
// posting, so none is posted twice and a callback may schedule more.
void ConsentSdk::BetweenFrames() {
    Core& core = *core_;
    if (core.shutDown || core.pending.empty()) return;
    const double now = core.engine.clocks().realtimeSinceStartup();
    std::vector<Core::Pending> due;
    // Entries not yet due move to the front and stay; a due time equal to `now` counts as due. The
    // partition is stable, so due deliveries keep the order of their requests, not of their times:
    // one due at 3.0 s but asked for first goes ahead of one due at 2.0 s when both are found at
    // 3.1 s.
    auto split = std::stable_partition(core.pending.begin(), core.pending.end(),
                                       [now](const Core::Pending& p) { return p.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(core.pending.end()));
    core.pending.erase(split, core.pending.end());
    for (Core::Pending& p : due)
        core.engine.dispatcher().Post(
            [weak = std::weak_ptr<Core>(core_), deliver = std::move(p.deliver)] {
                // Checked when the action runs, because the service may have shut down or gone
                // since it was posted. The locked pointer keeps Core alive while the callback
                // runs.
                auto c = weak.lock();
                if (c && !c->shutDown) deliver(*c);
            });
}

// Drops queued deliveries and waiting dismissals without calling them. The flag also stops
// deliveries already posted and later calls to Show. Calling it again is harmless, as happens when
// the destructor follows an explicit shutdown.
void ConsentSdk::Shutdown() {
    core_->shutDown = true;
    core_->pending.clear();
    core_->waiting.clear();
}

// ---------------------------------------------------------------- the form

void ConsentForm::Show(ConsentCallback dismissed) {
    auto core = core_.lock();
    // With the service gone or shut down nothing is shown, and `dismissed` is not called.
    if (!core || core->shutDown) return;
    const Behaviour b = ReadBehaviour(core->engine);
    std::optional<FormError> error = b.showError;
    if (shown_)
        error = FormError{FormErrorCode::InvalidOperation, "This consent form was already shown."};
    std::optional<ConsentChoice> choice;  // none: the player closes it
    if (!error) {
        // Set only when showing succeeds, so a form that failed with showError can be shown again,
        // while a second Show after a success is refused.
        shown_ = true;
        ++core->formsShown;
        // The count already includes this form: with closesBeforeChoice at 1, the first form gives
        // 1 > 1, false, and is closed; the second gives 2 > 1 and gets the choice.
        if (core->formsShown > b.closesBeforeChoice) {
            if (b.choice == PlayerChoice::Wait) {
                core->Trace("ShowConsentForm", {{"error", nullptr}, {"waiting", true}});
                // Nothing is scheduled here; the callback stays until AnswerForm queues it or
                // Shutdown drops it.
                core->waiting.push_back(std::move(dismissed));
                return;
            }
            // PlayerChoice::Close matches neither line and leaves `choice` empty, just like a form
            // closed by the count above.
            if (b.choice == PlayerChoice::Agree) choice = ConsentChoice::Consent;
            if (b.choice == PlayerChoice::Refuse) choice = ConsentChoice::DoNotConsent;
        }
    }
    core->Trace("ShowConsentForm", {{"error", ErrorField(error)}});
    core->Schedule(b.latencySeconds,
                   [error, choice, dismissed = std::move(dismissed)](ConsentSdk::Core& c) {
                       // The choice takes effect when the dismissal is delivered, not when the
                       // form appears, and before Dismiss, so the callback already reads the new
                       // status.
                       if (choice) c.Record(*choice);
                       c.Dismiss(dismissed, error);
                   });
}

}  // namespace engine
