#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "helpers/temp_dir.h"

namespace engine::automation_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
using TempDir = test_helpers::TempDir;

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace engine::automation_test
