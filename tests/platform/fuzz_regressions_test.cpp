// Inputs the fuzz targets (fuzz/) found a fault with, kept under
// tests/data/fuzz_regressions/<target>/ and read again through the entry point that target
// fuzzes: each must end in a clear error or a clean success. Inputs too large to keep are made
// here instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "helpers/temp_dir.h"
#include "platform/assets/asset_system.h"
#include "platform/assets/data_scene_source.h"
#include "platform/assets/registry.h"
#include "platform/audio/audio_test_support.h"
#include "platform/automation/script_parser.h"
#include "platform/config/settings.h"
#include "platform/graphics/mesh.h"
#include "platform/graphics/texture2d.h"
#include "platform/physics/physics_world.h"
#include "platform/store/store_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const fs::path kSaved = fs::path(STUNTDRIVE_TEST_DATA) / "fuzz_regressions";

struct SavedInput {
    std::string name;
    std::string bytes;
};

std::vector<SavedInput> SavedInputs(const std::string& target) {
    std::vector<SavedInput> inputs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kSaved / target, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.push_back({entry.path().filename().string(),
                          std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const SavedInput& a, const SavedInput& b) { return a.name < b.name; });
    return inputs;
}

// The shipped assets with the input over them, as the scene target reads files.
class InputOverAssets final : public AssetSource {
  public:
    InputOverAssets(std::string path, std::string text)
        : path_(std::move(path)), text_(std::move(text)) {}
    std::string ReadText(const std::string& path) override {
        return path == path_ ? text_ : shipped_.ReadText(path);
    }

  private:
    std::string path_;
    std::string text_;
    FileAssetSource shipped_{STUNTDRIVE_SOURCE_ASSETS};
};

// Meshes are kept by name for the process, so every read gets a name of its own.
std::string FreshMeshName() {
    static int count = 0;
    return "meshes/fuzz_regression_" + std::to_string(++count) + ".json";
}

std::shared_ptr<const Mesh> ReadMesh(const std::string& bytes, const std::string& name) {
    Engine engine({});
    auto source = std::make_unique<InputOverAssets>(name, bytes);
    engine.AddService<AssetSystem>(engine, std::move(source));
    return MeshLibrary::Get(name);
}

// Each target's entry point; an error of the kind the reader promises is a clean end, and
// anything else that escapes fails the test.
const std::map<std::string, std::function<void(const std::string&)>> kReaders{
    {"scene",
     [](const std::string& bytes) {
         test_helpers::TempDir data;
         Engine engine({.dataDir = data.path(), .assetsDir = STUNTDRIVE_SOURCE_ASSETS});
         const std::string file = "fuzz/input.json";
         auto& assets =
             engine.AddService<AssetSystem>(engine, std::make_unique<InputOverAssets>(file, bytes));
         engine.AddService<PhysicsWorld>(engine);
         engine.SetSceneSource(std::make_unique<DataSceneSource>(assets.parser(), engine.log()));
         engine.SetBuildScenes({{"Fuzzed", file}});
         engine.LoadSceneNow(0);
         if (!engine.activeScene()) engine.CreateEmptyScene("Fuzzed");
         assets.InstantiateNow({file});
         for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60.0);
     }},
    {"settings",
     [](const std::string& bytes) {
         test_helpers::TempDir data;
         data.Write("settings.json", bytes);
         Engine engine({.dataDir = data.path(),
                        .assetsDir = STUNTDRIVE_SOURCE_ASSETS,
                        .seed = 0,
                        .openStore = false});
         engine.settings().Get<std::string>("/links/rateUs", "");
     }},
    {"script", [](const std::string& bytes) { ParseScript(bytes, "regression.txt"); }},
    {"wave",
     [](const std::string& bytes) {
         std::string error;
         if (!audiotest::Decode(bytes, error)) {
             EXPECT_NE(error, "");
         }
     }},
    {"texture",
     [](const std::string& bytes) {
         try {
             Texture2D::Decode(bytes, "textures/regression.png");
         } catch (const DataError&) {
         }
     }},
    {"mesh",
     [](const std::string& bytes) {
         try {
             ReadMesh(bytes, FreshMeshName());
         } catch (const DataError&) {
         }
     }},
    {"store",
     [](const std::string& bytes) {
         test_helpers::TempDir data;
         data.Write("progress.db", bytes);
         Log log;
         auto store = ProgressStore::Open(data.path(), log);
         store->GetInt("cash");
         store->GetString("name");
         store->SetInt("cash", 1);
     }},
};

TEST(FuzzRegressions, EverySavedInputEndsInAClearErrorOrASuccess) {
    ASSERT_TRUE(fs::is_directory(kSaved)) << kSaved;
    for (const auto& folder : fs::directory_iterator(kSaved)) {
        const std::string target = folder.path().filename().string();
        auto reader = kReaders.find(target);
        ASSERT_NE(reader, kReaders.end()) << "no reader for saved inputs of " << target;
        for (const SavedInput& input : SavedInputs(target)) {
            SCOPED_TRACE(target + "/" + input.name);
            EXPECT_NO_THROW(reader->second(input.bytes));
        }
    }
}

TEST(FuzzRegressions, AStoreWhoseKeyIndexDisagreesWithItsRowsIsKeptAsideAndWritesLand) {
    // The file's rows say "c!sh" where its key index still says "cash", which SQLite's quick
    // check lets through; a write of cash then went to the "c!sh" row and was lost.
    const std::vector<SavedInput> inputs = SavedInputs("store");
    auto input = std::find_if(inputs.begin(), inputs.end(), [](const SavedInput& i) {
        return i.name == "key_index_out_of_step.db";
    });
    ASSERT_NE(input, inputs.end());
    test_helpers::TempDir data;
    data.Write("progress.db", input->bytes);

    Log log;
    auto store = ProgressStore::Open(data.path(), log);
    EXPECT_EQ(store->persistenceProblem(), "");
    EXPECT_FALSE(store->HasKey("c!sh")) << "nothing of the damaged file is read";
    store->SetInt("cash", 77);
    store.reset();

    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(data.path()))
        if (entry.path().filename().string().starts_with("progress.db.corrupt-"))
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(testing_store::ReadBytes(kept[0]), input->bytes) << "kept as it was found";
    const std::vector<std::string> errors = testing_store::ErrorsIn(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("integrity_check found damage"), std::string::npos) << errors[0];

    store = ProgressStore::Open(data.path(), log);
    EXPECT_EQ(store->GetInt("cash"), 77);
    EXPECT_FALSE(store->HasKey("c!sh"));
}

TEST(FuzzRegressions, MeshCoordinatesThatAreNoFloatAreRefusedNamingTheFile) {
    // A string threw a JSON error that named no file; 1e300 became an infinite vertex.
    for (const char* file : {"string_coordinate.json", "coordinate_beyond_float.json"}) {
        SCOPED_TRACE(file);
        std::ifstream in(kSaved / "mesh" / file, std::ios::binary);
        ASSERT_TRUE(in);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const std::string name = FreshMeshName();
        try {
            ReadMesh(bytes, name);
            ADD_FAILURE() << "read";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(name + ": a vertex is [x, y, z] of a number", 0),
                      0u)
                << e.what();
        }
    }
}

TEST(FuzzRegressions, AClipRaisedToTheMixersRateIsRefusedBeforeItOutgrowsTheLargestFile) {
    // 1 kHz clips are raised 44.1 times: a large one asked for gigabytes.
    audiotest::WaveFormat slow;
    slow.rate = 1000;
    slow.bits = 8;
    // 380436 frames become 16777228 samples, the first count past 16 MiB of them.
    std::string error;
    EXPECT_EQ(audiotest::Decode(audiotest::Wave(slow, std::string(380436, '\x80')), error),
              nullptr);
    EXPECT_EQ(error,
              "decodes to 16777228 samples at 44100 Hz, more than the 16777216 a clip may hold");
    auto clip = audiotest::Decode(audiotest::Wave(slow, std::string(380435, '\x80')), error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->frames(), 16777184u);

    // The largest file the clip library reads, at the mixer's rate, is still taken whole.
    audiotest::WaveFormat plain;
    plain.bits = 8;
    const size_t largest = (size_t{16} << 20) - 44;
    clip = audiotest::Decode(audiotest::Wave(plain, std::string(largest, '\x80')), error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->frames(), largest);
}

}  // namespace
}  // namespace engine
