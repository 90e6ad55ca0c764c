"""The ad manager's object, written into the start screen (see generate_scenes.py).

The manager survives every scene load, and its canvas with it: the house ads shown where a
banner has not loaded yet, the house interstitial, the rewarded-video waiting overlay and its
message, and the panel a link button opens when the device is offline.
"""
from scene_ui import rt, full, text, image, ref

ROOT = "AdsManager"
UI = ROOT + "/AdsCanvas/"
HOUSE = (0.95, 0.55, 0.1, 1)
DIM = (0.02, 0.03, 0.06, 0.92)


def call(op, arg=None, comp="AdmobAdsManager"):
    b = {"component": comp, "operation": op, "target": ref(ROOT)}
    if arg is not None:
        b["argument"] = arg
    return b


def link(name):
    # Links are named settings ("links" block); the switch opens them online and says why not
    # offline.
    return call("read_strings", name, comp="ad_banner_switch")


def clickable(name, label, binds, x, y, w, h, color, size=28, active=True, children=()):
    o = {"name": name, "components": [rt(x, y, w, h), {"type": "Image", "color": list(color)},
                                      {"type": "Button", "onClick": binds}],
         "children": [text("Label", label, 0, 0, w, h, size)] + list(children)}
    if not active:
        o["active"] = False
    return o


def house_banner(i, label):
    # Top of the screen, where the adaptive banner goes.
    return clickable("CPSmallBanner%d" % i, label, [link("moreApps")], 0, 330, 728, 60, HOUSE,
                     size=26, active=False)


def house_rectangle(i, label):
    # 300 x 250 in the bottom-left corner, the medium rectangle's place.
    return clickable("CPMRec%d" % i, label, [link("moreApps")], -490, -235, 300, 250, HOUSE,
                     size=26, active=False)


def house_interstitial(i, title, line):
    path = UI + "CPInterstitial%d" % i
    return {"name": "CPInterstitial%d" % i, "active": False,
            "components": [full(), {"type": "Image", "color": list(DIM)}],
            "children": [
                text("Title", title, 0, 160, 1000, 90, 64),
                text("Line", line, 0, 70, 1000, 50, 30),
                clickable("GetItButton", "GET IT", [link("moreApps")], 0, -60, 300, 80, HOUSE),
                clickable("CloseButton", "CLOSE", [call("Close_CP_Interstitial", path)],
                          560, 300, 140, 60, (0.3, 0.32, 0.36, 1))]}


def reward_loading_panel():
    bar = {"name": "Bar", "components": [rt(0, -20, 600, 30),
           {"type": "Image", "color": [0.2, 0.8, 0.35, 1], "imageType": 3, "fillMethod": 0,
            "fillOrigin": 0, "fillAmount": 0}]}
    return {"name": "RewardLoadingPanel", "active": False,
            "components": [full(), {"type": "Image", "color": list(DIM)},
                           {"type": "Reward_Video_Loading", "Bar": ref(UI + "RewardLoadingPanel/Bar"),
                            "Reward_2X": True, "MessagePanel": ref(UI + "RewardMessage"),
                            "Notification": ref(UI + "RewardMessage/Notification")}],
            "children": [text("Title", "LOADING REWARD VIDEO", 0, 60, 900, 70, 44),
                         image("BarBack", 0, -20, 600, 30, (1, 1, 1, 0.15)), bar]}


def reward_message():
    return {"name": "RewardMessage", "active": False,
            "components": [full(), {"type": "Image", "color": list(DIM)}],
            "children": [text("Notification", "", 0, 60, 1100, 140, 32),
                         clickable("OkButton", "OK", [call("CloseRewardVideoNotification")],
                                   0, -120, 220, 70, (0.15, 0.65, 0.3, 1))]}


def connection_failed():
    return {"name": "InernetConnectionFail", "active": False,
            "components": [rt(0, 0, 760, 200), {"type": "Image", "color": [0.55, 0.1, 0.1, 0.95]}],
            "children": [text("Message", "NO INTERNET CONNECTION", 0, 30, 740, 60, 40),
                         text("Hint", "Please check your connection and try again.", 0, -40, 740,
                              40, 26)]}


def build():
    canvas = {"name": "AdsCanvas",
              "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                              "sortingOrder": 50}, full()],
              "children": [
                  house_banner(0, "CANYON TRUCKS - FREE ON YOUR PHONE"),
                  house_banner(1, "SKY BRIDGE BIKES - TRY IT NOW"),
                  house_rectangle(0, "MORE GAMES FROM US"),
                  house_interstitial(0, "CANYON TRUCKS", "Haul cargo over cliffs. Free to play."),
                  reward_loading_panel(), reward_message(), connection_failed()]}
    return {"name": ROOT,
            "components": [
                {"type": "AdmobAdsManager", "enableTestAds": True,
                 "CPSmallBanner": [ref(UI + "CPSmallBanner0"), ref(UI + "CPSmallBanner1")],
                 "CPMRec": [ref(UI + "CPMRec0")],
                 "CPInterstitial": [ref(UI + "CPInterstitial0")],
                 "RewardLoadingPanel": ref(UI + "RewardLoadingPanel")},
                {"type": "ad_banner_switch", "InernetConnectionFail": ref(UI + "InernetConnectionFail")}],
            "children": [canvas]}
