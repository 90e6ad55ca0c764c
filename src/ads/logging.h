#pragma once

#include <string>

// The ad code's trace calls. They are kept at their call sites but go nowhere: the messages
// were only ever meant for a developer's console.
class Logging {
  public:
    static void Log(const std::string& message);
};
