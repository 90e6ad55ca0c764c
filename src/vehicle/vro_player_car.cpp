/*
 * Puts the car component into its starting state and registers its fields and operations. Start
 * resets the stunt camera cycle, arms the one-shot flags and borrows the camera, fail text and
 * controls from the live gameplay controller; the trigger and collision handlers work on these
 * afterwards.
 */
#include "vehicle/vro_player_car.h"

#include "gameplay/vro_play_ui.h"
#include "platform/assets/registry.h"
#include "platform/physics/rigidbody.h"

void VRO_player_Car::Start() {
    checker = false;
    switcher = 0;
    // True means still armed: the first Fail volume or obstacle hit clears its flag.
    onetimecheckReviwe = true;
    onetimecheckFail = true;
    // May end up empty; the handlers check the reference before they use it.
    m_Rigidbody = engine::Ref<engine::Rigidbody>(gameObject().GetComponent<engine::Rigidbody>());
    // The gameplay controller is set up before any car is streamed in.
    if (VRO_PlayUI* ui = VRO_PlayUI::inst.get()) {
        // These replace whatever the level data set, while without a controller the loaded
        // references stay.
        Player_Car_Camera = ui->rccam;
        failtext = ui->failtextForCar;
        Gamecontrollers = ui->RcPanel;
    }
}

STUNTDRIVE_REGISTER_COMPONENT(VRO_player_Car, [](engine::TypeInfo<VRO_player_Car>& t) {
    using C = VRO_player_Car;
    t.Field("Player_Car_Camera", &C::Player_Car_Camera)
        .Field("position", &C::position)
        .Field("switcher", &C::switcher)
        .Field("checker", &C::checker)
        .Field("m_Rigidbody", &C::m_Rigidbody)
        .Field("speed", &C::speed)
        .Field("stunt_point_One", &C::stunt_point_One)
        .Field("Stunt_Point_Two", &C::Stunt_Point_Two)
        .Field("Stunt_Point_Three", &C::Stunt_Point_Three)
        .Field("failtext", &C::failtext)
        .Field("Gamecontrollers", &C::Gamecontrollers)
        .Field("onetimecheckReviwe", &C::onetimecheckReviwe)
        .Field("onetimecheckFail", &C::onetimecheckFail)
        .Operation("callfail", &C::callfail)
        .Operation("changeCameraPosition", &C::changeCameraPosition);
});
