#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace test_helpers {

// Calls as one string each, in the order they came. Every recorder writes into the same journal,
// so a test sees the order of calls across several objects and can compare the whole of it.
using CallJournal = std::vector<std::string>;

// Writes the calls one object receives into a journal the test owns: "<name>.<call>", or
// "<name>.<call>(<detail>)" when the call says whom it was about.
class CallRecorder {
  public:
    CallRecorder(CallJournal& journal, std::string name)
        : journal_(&journal), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void Note(const std::string& call) const { journal_->push_back(name_ + "." + call); }
    void Note(const std::string& call, const std::string& detail) const {
        Note(call + "(" + detail + ")");
    }

  private:
    CallJournal* journal_;
    std::string name_;
};

inline int CountOf(const CallJournal& journal, const std::string& entry) {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

// The entries of one call, in order: "Update" keeps "A.Update", "B.Update" ..., and
// "OnTriggerEnter" keeps "Car.OnTriggerEnter(Gate)".
inline CallJournal OnlyHook(const CallJournal& journal, const std::string& hook) {
    const std::string plain = "." + hook;
    const std::string withDetail = plain + "(";
    auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    CallJournal out;
    for (const std::string& entry : journal) {
        const size_t open = entry.find(withDetail);
        const bool detailed = open != std::string::npos && open > 0 && entry.back() == ')';
        if (endsWith(entry, plain) || detailed) out.push_back(entry);
    }
    return out;
}

}  // namespace test_helpers
