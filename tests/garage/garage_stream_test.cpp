// The garage's stream of its stage and cars when it goes wrong: a failed asset, and a garage
// that goes away while its cars are still coming.
#include <gtest/gtest.h>

#include "garage/vro_main_menu.h"
#include "helpers/memory_asset_source.h"
#include "helpers/temp_dir.h"
#include "menu/vro_hci.h"
#include "platform/store/progress_store.h"
#include "streaming/asset_ref_loader.h"

namespace {

class GarageStreamTest : public ::testing::Test {
  protected:
    GarageStreamTest()
        : e_({.dataDir = dir_.path(), .assetsDir = {}, .seed = 1, .openStore = true}) {
        auto source = std::make_unique<MemoryAssetSource>();
        source_ = source.get();
        e_.AddService<engine::AssetSystem>(e_, std::move(source));
        scene_ = &e_.CreateEmptyScene("menu");
        source_->Add("stage.json", NamedPrefab("Stage"));
        for (int i = 0; i < 3; ++i)
            source_->Add(CarFile(i), NamedPrefab("Car" + std::to_string(i)));
    }

    static std::string CarFile(int i) { return "car" + std::to_string(i) + ".json"; }

    // A menu with a three-car garage; nothing runs until the first frame.
    VRO_MainMenu& MakeGarage() {
        main_ = &scene_->CreateObject("MainPanel");
        notice_ = &scene_->CreateObject("LoadNotice");
        notice_->SetActive(false);
        auto& menu = scene_->CreateObject("MenuController").AddComponent<VRO_HCI>();
        menu.MainPanel = main_;
        auto& root = scene_->CreateObject("VehicleRoot");
        auto& garage = scene_->CreateObject("GarageCamera").AddComponent<VRO_MainMenu>();
        garage.vehicleRoot = &root;
        garage.StageRef = {"stage.json"};
        for (int i = 0; i < 3; ++i) {
            garage.CarsReference.push_back({CarFile(i)});
            garage.vehicleSetting.push_back({"Car " + std::to_string(i), {}});
        }
        garage.loadNotice = notice_;
        return garage;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) e_.Frame(1.0 / 60);
    }

    test_helpers::TempDir dir_;
    engine::Engine e_;
    MemoryAssetSource* source_ = nullptr;
    engine::Scene* scene_ = nullptr;
    engine::GameObject* main_ = nullptr;
    engine::GameObject* notice_ = nullptr;
};

TEST_F(GarageStreamTest, AFailedCarLeavesTheMainPanelAndANoticeAndATryAgainLoadsThemAll) {
    source_->Fail(CarFile(1));
    VRO_MainMenu& garage = MakeGarage();
    Run(20);
    EXPECT_FALSE(garage.carsLoaded());
    EXPECT_TRUE(main_->activeSelf());
    EXPECT_TRUE(notice_->activeSelf());
    bool told = false;
    for (const engine::LogLine& line : e_.log().Lines())
        told |= line.level == engine::LogLevel::Error &&
                line.text.rfind("The garage could not be loaded: ", 0) == 0;
    EXPECT_TRUE(told);
    // The showroom's buttons do nothing meanwhile.
    garage.NextVehicle();
    EXPECT_EQ(garage.currentVehicleNumber, 0);

    source_->Heal(CarFile(1));  // the file is readable again
    garage.RetryLoad();
    EXPECT_FALSE(notice_->activeSelf());
    Run(20);
    ASSERT_TRUE(garage.carsLoaded());
    // A second try starts from nothing: three cars, not the first one twice.
    ASSERT_EQ(garage.CarsLoaded.size(), 3u);
    EXPECT_EQ(scene_->Find("VehicleRoot")->transform().childCount(), 3);
    EXPECT_TRUE(garage.vehicleSetting[0].vehicle->activeSelf());
    EXPECT_FALSE(garage.vehicleSetting[1].vehicle->activeSelf());
    EXPECT_TRUE(main_->activeSelf());
    garage.NextVehicle();
    EXPECT_EQ(garage.currentVehicleNumber, 1);
}

TEST_F(GarageStreamTest, ALoadWhoseOwnerIsGoneNeverTouchesItsList) {
    source_->Add("slow.json", NamedPrefab("Slow"), 5);
    auto& holder = scene_->CreateObject("Holder").AddComponent<VRO_MainMenu>();
    holder.SetEnabled(false);
    auto task = AssetRefLoader::CreateAssetsAddToList<engine::GameObject>(
        holder, {{"slow.json"}, {"stage.json"}}, holder.CarsLoaded);
    Run(1);
    e_.Destroy(holder.gameObject());
    Run(10);  // under AddressSanitizer, an append into the freed list is reported here
    EXPECT_TRUE(task.IsDone());
}

}  // namespace
