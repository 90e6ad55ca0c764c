"""The menu scene: main panel, garage with its 3D showroom, mode panel, level list, loading
screen, settings, profile, daily reward, rate-us and quit dialogs (written by generate_scenes.py).

Canvas units: 1280 x 720, x right and y up from the centre of the screen.
"""
import json, os
from scene_ui import rt, full, text, image, canvas, ref, MIDDLE_CENTER

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
C = 'Canvas/'
HCI = 'MenuController'      # carries VRO_HCI
GARAGE = 'GarageCamera'     # carries VRO_MainMenu and ColorPicker
LEVELS = 20
CARS = 12

BLUE = (0.15, 0.45, 0.85, 1)
GREEN = (0.15, 0.65, 0.3, 1)
ORANGE = (0.95, 0.55, 0.1, 1)
GREY = (0.3, 0.32, 0.36, 1)
RED = (0.8, 0.2, 0.2, 1)
GOLD = (1, 0.82, 0.15, 1)


def bind(comp, op, arg=None, target=None):
    b = {"component": comp, "operation": op}
    if target is not None:
        b["target"] = {"ref": target}
    if arg is not None:
        b["argument"] = arg
    return b


def hci(op, arg=None):
    return bind("VRO_HCI", op, arg, HCI)


def garage(op, arg=None):
    return bind("VRO_MainMenu", op, arg, GARAGE)


def ads(op, arg=None):
    # The ad manager lives in the first scene; the menu's buttons reach it through this relay.
    return bind("AdManagerControls", op, arg, HCI)


def show(path, shown=True):
    return bind("GameObject", "SetActive", shown, path)


def btn(name, label, binds, x=0, y=0, w=260, h=70, color=BLUE, active=True, interactable=True,
        size=28, children=None, extra=None):
    button = {"type": "Button", "onClick": binds}
    if not interactable:
        button["interactable"] = False
    comps = [rt(x, y, w, h), {"type": "Image", "color": list(color)}, button] + (extra or [])
    o = {"name": name, "components": comps,
         "children": (children or []) + [text("Label", label, 0, 0, w, h, size)]}
    if not active:
        o["active"] = False
    return o


def group(name, children, x=0, y=0, w=100, h=100, active=True):
    o = {"name": name, "components": [rt(x, y, w, h)], "children": children}
    if not active:
        o["active"] = False
    return o


def slide(slide_type, smooth=0.25):
    # Panels arrive from a screen edge; the step is a share of the remaining distance a frame.
    return {"type": "UI_SlideIn", "slideType": slide_type, "smooth": smooth, "ifWait": False}


FROM_BOTTOM, FROM_TOP, FROM_LEFT, FROM_RIGHT = 0, 1, 2, 3


def panel(name, children, active=False, color=(0, 0, 0, 0.6), extra=None):
    o = {"name": name, "components": [full(), {"type": "Image", "color": list(color)}] + (extra or []),
         "children": children}
    if not active:
        o["active"] = False
    return o


# ---------------------------------------------------------------- main panel
def main_panel():
    return panel("MainPanel", [
        text("Title", "STUNT DRIVE", 0, 230, 900, 110, 80),
        text("Subtitle", "ramps, loops and a long way down", 0, 160, 900, 50, 28),
        text("UserName", "", -440, 250, 300, 44, 28),
        text("userage", "", -440, 210, 300, 40, 24),
        btn("PlayButton", "PLAY", [hci("Play")], 0, 40, 380, 110, GREEN, size=48),
        btn("SettingsButton", "SETTINGS", [hci("settingfun")], -450, -110, 250, 70),
        btn("ProfileButton", "PROFILE", [hci("EdituserProfile")], -150, -110, 250, 70),
        btn("RewardButton", "DAILY REWARD", [hci("rewardfun")], 150, -110, 250, 70, ORANGE),
        btn("RateButton", "RATE US", [hci("ShowRateUs")], 450, -110, 250, 70),
        btn("MoreAppsButton", "MORE GAMES", [hci("moreApps")], -150, -210, 250, 70, GREY),
        btn("PrivacyButton", "PRIVACY", [hci("PrivacyPolicy")], 150, -210, 250, 70, GREY),
        # Rewarded videos: coins for a watched video, through the ad manager's waiting overlay,
        # and the free-cash panel with its own countdown.
        btn("BonusVideoButton", "BONUS VIDEO", [ads("ShowRewardVideo2x", False)], -450, -210, 250,
            70, ORANGE),
        btn("FreeCashButton", "FREE CASH", [show(C + "FreeCashPanel")], 450, -210, 250, 70, ORANGE),
        # Once the player has been in the garage, it is one press away.
        btn("garagebckbtnimg", "GARAGE", [hci("garageFunction")], 0, -300, 250, 60, BLUE,
            active=False),
        btn("ContinueButton", "LEVELS", [hci("OnPlay")], 300, -300, 200, 60, active=False),
    ], active=True, color=(0.04, 0.08, 0.16, 0.82))


# ---------------------------------------------------------------- garage
STATS = ["Speed", "Acceleration", "Grip", "Brake"]


def fill_image(name, x, y, w, h, color, fill):
    return {"name": name, "components": [rt(x, y, w, h),
            {"type": "Image", "color": list(color), "imageType": 3, "fillMethod": 0,
             "fillOrigin": 0, "fillAmount": fill}]}


def stats_box():
    rows = []
    for i, name in enumerate(STATS):
        y = 60 - i * 40
        rows.append(text(name + "Label", name.upper(), -130, y, 170, 30, 20))
        rows.append(image(name + "Back", 60, y, 220, 18, (0.1, 0.1, 0.12, 0.85)))
        rows.append(fill_image(name, 60, y, 220, 18, GOLD, 0.45))
    return group("Stats", rows, -400, -240, 480, 180)


def paint_tab(name, label, op, x, y):
    # The indicator image sits under the tab; the tab passes it by its path.
    path = C + "SelectionPanel/" + name + "/Active"
    return btn(name, label, [garage(op, path)], x, y, 112, 50, GREY, size=22,
               children=[image("Active", 0, -30, 100, 6, GOLD, active=False)])


def car_list_panel(names):
    slides = []
    for i in range(CARS):
        slides.append({"name": "CarSlide%02d" % i, "components": [
            {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [260, 415],
             "anchorMin": [0, 0.5], "anchorMax": [0, 0.5]},
            {"type": "Image", "color": [0.12, 0.16, 0.24, 0.95]},
            {"type": "Button", "interactable": False, "onClick": [
                garage("ShowVehicle", i), show(C + "CarListPanel", False)]}],
            "children": [text("Number", "%d" % (i + 1), 0, 140, 200, 60, 44),
                         text("Label", names[i], 0, 0, 240, 60, 32)]})
    content = {"name": "Content", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [4760, 415],
         "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5]}], "children": slides}
    scroll = {"name": "CarSelectionScrollScript", "components": [
        rt(0, 10, 1020, 470), {"type": "Image", "color": [0, 0, 0, 0.35]},
        {"type": "ScrollRect", "content": ref(C + "CarListPanel/CarSelectionScrollScript/Content"),
         "horizontal": True, "vertical": False},
        {"type": "SliderMenu", "Enable_Show_ScrollBar": True,
         "HorizontalScrollBar": ref(C + "CarListPanel/CarScrollbar"),
         "ScrollContent": ref(C + "CarListPanel/CarSelectionScrollScript/Content"),
         "LevelThumbnails": [ref(C + "CarListPanel/CarSelectionScrollScript/Content/CarSlide%02d" % i)
                             for i in range(CARS)],
         "Transition_In": 0.2, "Transition_Out": 0.2}],
        "children": [content]}
    return panel("CarListPanel", [
        text("Title", "ALL CARS", 0, 225, 600, 70, 48),
        btn("CloseButton", "CLOSE", [show(C + "CarListPanel", False)], -560, 240, 140, 60, GREY),
        scroll,
        scrollbar("CarScrollbar", 0, -260, 900, 24),
        btn("Prev", "<", [bind("SliderMenu", "PreviousButton", None,
                               C + "CarListPanel/CarSelectionScrollScript")], -580, 10, 80, 140),
        btn("Next", ">", [bind("SliderMenu", "NextButton", None,
                               C + "CarListPanel/CarSelectionScrollScript")], 580, 10, 80, 140),
    ], color=(0.03, 0.05, 0.1, 0.9))


def scrollbar(name, x, y, w, h):
    return {"name": name, "components": [rt(x, y, w, h), {"type": "Image", "color": [0, 0, 0, 0.5]},
            {"type": "Scrollbar", "size": 0.08}],
            "children": [{"name": "Handle", "components": [full(),
                          {"type": "Image", "color": list(GOLD)}]}]}


def garage_panel():
    # Titles stand below the top 60 units, where the small banner shows.
    # Transparent: the showroom behind it is the point.
    return panel("SelectionPanel", [
        text("Title", "GARAGE", 0, 225, 500, 70, 48),
        btn("backbtn", "BACK", [hci("garagebackfun")], -560, 240, 140, 60, GREY),
        text("carNameUI", "Choose your car", 0, 165, 600, 64, 44),
        btn("PreviousVehicle", "<", [garage("PreviousVehicle")], -330, 20, 90, 140, GREY, size=56),
        btn("NextVehicle", ">", [garage("NextVehicle")], 330, 20, 90, 140, GREY, size=56),
        stats_box(),
        group("priceholder", [image("Frame", 0, 0, 260, 56, (0, 0, 0, 0.55)),
                              text("Price", "0", 20, 0, 200, 50, 36),
                              image("Coin", -95, 0, 34, 34, GOLD)], 0, -200, 260, 56),
        btn("buybtn", "BUY", [garage("buybtnbtn")], 0, -280, 260, 70, ORANGE, size=36),
        btn("Selectbtn", "SELECT", [garage("selectcarfun")], 0, -280, 260, 70, GREEN, size=36),
        text("lowcashicon", "Not enough coins", 0, -130, 420, 50, 32, active=False),
        btn("AllCarsButton", "ALL CARS", [show(C + "CarListPanel")], -430, -110, 200, 56, GREY,
            size=24),
        btn("PaintButton", "PAINT", [hci("colorfun")], 520, 175, 220, 56, ORANGE, size=26),
        paint_tab("BodyTab", "BODY", "ActiveBodyColor", 462, 105),
        paint_tab("WheelTab", "WHEELS", "ActiveWheelColor", 580, 105),
        btn("DoorsButton", "DOORS", [garage("CarDoors")], 520, 35, 220, 56, GREY, size=24),
        btn("LightsButton", "LIGHTS", [garage("CarLights")], 520, -35, 220, 56, GREY, size=24),
    ], color=(0, 0, 0, 0), extra=[{"type": "Carpanels", "cam": ref(GARAGE)}])


# ---------------------------------------------------------------- modes and levels
MODES = [("Env3", "GREEN HILLS", 0, (0.25, 0.6, 0.3, 1)), ("Env1", "CITY", 1, (0.35, 0.4, 0.55, 1)),
         ("Env2", "DESERT", 2, (0.8, 0.6, 0.3, 1))]


def mode_panel():
    cards = []
    for i, (name, label, mode, color) in enumerate(MODES):
        x = -380 + i * 380
        locked = mode != 0
        cards.append(btn(name, label, [garage("SelectEnvirement", mode)], x, 0, 320, 360, color,
                         interactable=not locked, size=40))
        cards.append(group(name + "Lock", [image("Shade", 0, 0, 320, 360, (0, 0, 0, 0.6)),
                                           text("Label", "LOCKED", 0, -80, 300, 60, 36),
                                           text("Hint", "complete level %d" % (4 if mode == 1 else 11),
                                                0, -130, 300, 40, 24)],
                           x, 0, 320, 360, active=locked))
    return panel("EnvirementSlctPanel", [
        text("Title", "SELECT MODE", 0, 225, 700, 70, 48),
        btn("envselectBack", "BACK", [garage("envBack")], -560, 240, 140, 60, GREY),
    ] + cards, color=(0.03, 0.06, 0.12, 0.88),
        extra=[{"type": "EnvirementSelection", "Env1": ref(C + "EnvirementSlctPanel/Env1"),
                "Env2": ref(C + "EnvirementSlctPanel/Env2"), "Env3": ref(C + "EnvirementSlctPanel/Env3"),
                "Env1Lock": ref(C + "EnvirementSlctPanel/Env1Lock"),
                "Env2Lock": ref(C + "EnvirementSlctPanel/Env2Lock"),
                "Env3Lock": ref(C + "EnvirementSlctPanel/Env3Lock")}])


SLIDE_W, SLIDE_H, SLIDE_GAP = 170, 220, 200
VIEW_W = 1100
LP = C + "LevelPanel/"


def level_slide(i):
    # The first child marks the next level to play; the selector shows under the centred slide.
    return {"name": "Level%02d" % i, "components": [
        {"type": "RectTransform", "anchoredPosition": [VIEW_W / 2 + i * SLIDE_GAP, 0],
         "sizeDelta": [SLIDE_W, SLIDE_H], "anchorMin": [0, 0.5], "anchorMax": [0, 0.5]},
        {"type": "Image", "color": [0.14, 0.3, 0.55, 1]},
        {"type": "Button", "interactable": False, "onClick": [hci("LevelSelection", i)]},
        {"type": "ScaleTween", "enabled": False}],
        "children": [
            text("NextMarker", "PLAY", 0, -80, 140, 36, 24, active=False),
            text("Label", "LEVEL", 0, 50, 160, 40, 26),
            text("Number", str(i + 1), 0, -5, 160, 70, 60),
            group("Lock", [image("Shade", 0, 0, SLIDE_W, SLIDE_H, (0, 0, 0, 0.55)),
                           text("Label", "LOCKED", 0, -80, 160, 40, 24)], 0, 0, SLIDE_W, SLIDE_H),
            group("Selector", [image("Highlight", 0, 0, SLIDE_W + 10, 8, GOLD, active=False)],
                  0, -SLIDE_H / 2 - 14, SLIDE_W, 8, active=False),
        ]}


def level_panel():
    content_w = (LEVELS - 1) * SLIDE_GAP + VIEW_W
    content = {"name": "Content", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [content_w, 300],
         "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5]}],
        "children": [level_slide(i) for i in range(LEVELS)]}
    scroll = {"name": "LevelScroll", "components": [
        rt(0, 20, VIEW_W, 340), {"type": "Image", "color": [0, 0, 0, 0.3]},
        {"type": "ScrollRect", "content": ref(LP + "LevelScroll/Content"), "horizontal": True,
         "vertical": False},
        {"type": "SliderMenu", "Enable_Show_ScrollBar": True,
         "HorizontalScrollBar": ref(LP + "LevelScrollbar"),
         "ScrollContent": ref(LP + "LevelScroll/Content"),
         "LevelThumbnails": [ref(LP + "LevelScroll/Content/Level%02d" % i) for i in range(LEVELS)],
         "Element_Width": SLIDE_W, "Element_Height": SLIDE_H, "Element_Margin": 30,
         "Element_Scale": 1.2, "Transition_In": 0.2, "Transition_Out": 0.2}],
        "children": [content]}
    stars = group("Stars", [image("star%d" % i, -120 + 60 * i, 0, 44, 44, GOLD, active=False)
                            for i in range(5)], 0, -250, 320, 50)
    return panel("LevelPanel", [
        text("Title", "SELECT LEVEL", 0, 225, 700, 70, 48),
        btn("levlback", "BACK", [garage("levelBack")], -560, 240, 140, 60, GREY, active=False),
        scroll,
        scrollbar("LevelScrollbar", 0, -190, 900, 24),
        btn("Prev", "<", [bind("SliderMenu", "PreviousButton", None, LP + "LevelScroll")],
            -600, 20, 70, 140, GREY, size=48),
        btn("Next", ">", [bind("SliderMenu", "NextButton", None, LP + "LevelScroll")],
            600, 20, 70, 140, GREY, size=48),
        stars,
    ], color=(0.03, 0.06, 0.12, 0.92), extra=[{"type": "Levelpanels"}])


# ---------------------------------------------------------------- dialogs
def loading_panel():
    bar = {"name": "loadingbar", "components": [
        rt(0, -60, 760, 36), {"type": "Image", "color": [0.1, 0.1, 0.12, 1]},
        {"type": "Slider", "minValue": 0, "maxValue": 20, "value": 0, "interactable": False}],
        "children": [{"name": "Fill", "components": [full(), {"type": "Image", "color": list(GOLD)}]}]}
    return panel("LoadingPanel", [text("Title", "LOADING...", 0, 60, 700, 90, 60), bar,
                                  text("Tip", "Tip: the third obstacle you hit ends the level",
                                       0, -140, 900, 40, 26)], color=(0.02, 0.03, 0.06, 1))


def quit_panel():
    return panel("QuitPanel", [
        image("Box", 0, 0, 640, 320, (0.08, 0.12, 0.22, 1)),
        text("Question", "Do you want to quit?", 0, 80, 600, 70, 44),
        btn("YesButton", "YES", [hci("OnQuitYes")], -150, -70, 220, 70, RED),
        btn("NoButton", "NO", [hci("OnQuitNo")], 150, -70, 220, 70, GREEN),
    ], color=(0, 0, 0, 0.7), extra=[slide(FROM_BOTTOM)])


def setting_panel():
    schemes = [("ARROWS", -300), ("TILT", 0), ("WHEEL", 300)]
    items = [text("Title", "SETTINGS", 0, 225, 600, 70, 48),
             text("ControlsLabel", "CONTROLS", 0, 170, 400, 50, 32)]
    for i, (label, x) in enumerate(schemes):
        items.append(image("Selector%d" % i, x, 100, 250, 100, GOLD, active=False))
        items.append(btn("Scheme%d" % i, label, [hci("controllerfun", i)], x, 100, 230, 80))
    items += [text("SoundLabel", "SOUND", -120, -60, 200, 50, 32),
              btn("SoundButton", "ON / OFF", [hci("soudfun")], 120, -60, 220, 70, GREY,
                  children=[image("soundon", 0, -44, 200, 8, GREEN)]),
              btn("BackButton", "BACK", [hci("allbackbtnfun")], 0, -250, 240, 70, GREY)]
    return panel("SettingPanel", items, color=(0.03, 0.06, 0.12, 0.95), extra=[slide(FROM_TOP)])


def input_field(name, placeholder, x, y, limit, content_type):
    return {"name": name, "components": [rt(x, y, 420, 64), {"type": "Image", "color": [1, 1, 1, 0.95]},
            {"type": "InputField", "characterLimit": limit, "contentType": content_type}],
            "children": [
                {"name": "Placeholder", "components": [full(), {"type": "Text", "text": placeholder,
                 "fontSize": 28, "alignment": MIDDLE_CENTER, "color": [0.4, 0.4, 0.45, 1]}]},
                {"name": "Text", "components": [full(), {"type": "Text", "text": "", "fontSize": 30,
                 "alignment": MIDDLE_CENTER, "color": [0.05, 0.05, 0.1, 1]}]}]}


def user_panel():
    return panel("UserPanel", [
        image("Box", 0, 0, 720, 560, (0.08, 0.12, 0.22, 1)),
        text("Title", "PROFILE", 0, 220, 600, 70, 48),
        input_field("name", "Your name", 0, 120, 16, 2),
        input_field("age", "Age", 0, 30, 3, 1),
        btn("MaleButton", "MALE", [hci("genderfun", 0)], -130, -60, 200, 60, GREY,
            children=[image("malebtn", 0, -38, 180, 6, GOLD)]),
        btn("FemaleButton", "FEMALE", [hci("genderfun", 1)], 130, -60, 200, 60, GREY,
            children=[image("femalebtn", 0, -38, 180, 6, GOLD, active=False)]),
        btn("SaveButton", "SAVE", [hci("SaveProfile")], -130, -180, 220, 70, GREEN),
        btn("CloseButton", "CLOSE", [show(C + "UserPanel", False)], 130, -180, 220, 70, GREY),
        text("warnigprofile", "Enter your name and age", 0, -250, 600, 44, 28, active=False),
    ], color=(0, 0, 0, 0.7), extra=[slide(FROM_LEFT)])


REWARDS = [500, 1000, 2000, 4000, 6000, 8000, 10000]
BULBS = 16


def chaser_lights():
    # A row of bulbs over the calendar: two lit fronts half the row apart sweep along it.
    L = C + "DailRewardPanel/Lights/"
    lit = [image("On%d" % i, -600 + i * 80, 0, 22, 22, GOLD, active=False) for i in range(BULBS)]
    dim = [image("Off%d" % i, -600 + i * 80, 0, 22, 22, (0.35, 0.3, 0.1, 1)) for i in range(BULBS)]
    return {"name": "Lights", "components": [rt(0, 172, 1240, 30),
            {"type": "ONOFF", "ObjsOn": [ref(L + "On%d" % i) for i in range(BULBS)],
             "ObjsOff": [ref(L + "Off%d" % i) for i in range(BULBS)], "half": BULBS // 2},
            # The bulbs come on with the calendar and go dark when it closes.
            {"type": "IconOnOff", "On": [ref(L + "Off%d" % i) for i in range(BULBS)], "Off": [],
             "NewOn": [], "NewOff": [ref(L + "On%d" % i) for i in range(BULBS)]}],
            "children": dim + lit}
DR = C + "DailRewardPanel/"


def daily_reward_panel():
    days = []
    for i, coins in enumerate(REWARDS):
        x = -480 + i * 160
        days.append(group("Day%d" % (i + 1), [
            image("Glow", 0, 0, 150, 210, GOLD, active=False),
            image("Tile", 0, 0, 136, 196, (0.12, 0.2, 0.36, 1)),
            text("Label", "DAY %d" % (i + 1), 0, 70, 130, 40, 26),
            text("Coins", str(coins), 0, 0, 130, 50, 32),
            text("received", "CLAIMED", 0, -60, 130, 36, 22, active=False),
        ], x, 40, 150, 210))
    tween = [{"type": "ScaleTween", "enabled": False}]
    return panel("DailRewardPanel", [
        text("Title", "DAILY REWARD", 0, 225, 700, 70, 48),
        chaser_lights(),
        group("Days", days, 0, 0, 1200, 300),
        btn("claimbtn", "CLAIM", [bind("Check_Daily_Reward", "ClaimReward", None, C + "DailRewardPanel")],
            0, -200, 260, 76, GREEN, size=36, extra=tween),
        btn("BackButton", "BACK", [hci("allbackbtnfun")], -560, 240, 140, 60, GREY, active=False,
            extra=tween),
        btn("closepanelBtn", "CLOSE", [hci("allbackbtnfun")], 0, -290, 200, 56, GREY, active=False),
    ], color=(0.03, 0.06, 0.12, 0.95), extra=[{"type": "Check_Daily_Reward",
        "DayWiseData": {"receivedIcon": [ref(DR + "Days/Day%d/received" % (i + 1)) for i in range(7)],
                        "Glow": [ref(DR + "Days/Day%d/Glow" % (i + 1)) for i in range(7)]},
        "BackButton": ref(DR + "BackButton"), "claimbtn": ref(DR + "claimbtn"),
        "closepanelBtn": ref(DR + "closepanelBtn")}])


def rate_panel():
    return panel("RateUsPanel", [
        image("Box", 0, 0, 640, 320, (0.08, 0.12, 0.22, 1)),
        text("Question", "Enjoying the ride? Rate us!", 0, 80, 600, 70, 40),
        btn("RateButton", "RATE NOW", [hci("Rateuslink"), hci("rateUs")], -150, -70, 240, 70, GREEN),
        btn("LaterButton", "LATER", [hci("CloseRateUsPanel")], 150, -70, 240, 70, GREY),
    ], color=(0, 0, 0, 0.7), extra=[slide(FROM_BOTTOM)])


def overlay(name, label, extra=None, active=False, dim=0.75, blocks=True):
    o = panel(name, [image("Box", 0, 0, 420, 120, (0.05, 0.08, 0.15, 0.95)),
                     text("Title", label, 0, 0, 400, 80, 44)], active=active, color=(0, 0, 0, dim))
    if extra:
        o["components"] += extra
    if not blocks:  # a notice the player can press through
        for obj in [o] + o["children"]:
            for c in obj["components"]:
                if c["type"] in ("Image", "Text"):
                    c["raycastTarget"] = False
    return o


def free_cash_panel():
    P = C + "FreeCashPanel/"
    L = P + "LoadingPanel/"
    return panel("FreeCashPanel", [
        image("Box", 0, 0, 760, 460, (0.05, 0.08, 0.15, 0.97)),
        text("Title", "FREE CASH", 0, 170, 700, 70, 48),
        text("currRewardText", "", 0, 90, 700, 50, 34),
        text("TotalCash", "", 0, 40, 700, 44, 28),
        group("LevelReward", [text("Text", "No video this time. Try again later!", 0, 0, 700, 44, 28)],
              0, -30, 700, 50, active=False),
        group("NewReward", [text("Title", "YOU GOT", 0, 30, 700, 44, 28),
                            text("NewRewardText", "", 0, -20, 700, 50, 36)],
              0, -40, 700, 100, active=False),
        btn("RewardButton", "WATCH VIDEO", [bind("GiveRewardvideoAd", "WatchRevardVideo", None,
                                                 C + "FreeCashPanel")], 0, -130, 320, 80, GREEN),
        btn("CloseButton", "CLOSE", [show(C + "FreeCashPanel", False)], 300, 190, 140, 60, GREY),
        panel("LoadingPanel", [
            image("Box", 0, 0, 600, 260, (0.03, 0.05, 0.1, 1)),
            text("LoadingCounterText", "8", 0, 60, 200, 80, 64),
            group("loadCircle", [text("Text", "...", 0, 0, 200, 50, 40)], 0, -10, 200, 50),
            text("loadingVideoText", "Loading video", 0, -70, 560, 44, 28),
            text("internetprob", "No internet connection", 0, -70, 560, 44, 28, active=False),
            text("videoLoadingFailed", "The video could not be loaded", 0, -70, 560, 44, 28,
                 active=False)], color=(0, 0, 0, 0.5)),
    ], extra=[slide(FROM_RIGHT), {"type": "GiveRewardvideoAd",
               "LoadingPanel": ref(P + "LoadingPanel"), "loadCircle": ref(L + "loadCircle"),
               "internetprob": ref(L + "internetprob"), "loadingVideoText": ref(L + "loadingVideoText"),
               "videoLoadingFailed": ref(L + "videoLoadingFailed"),
               "LoadingCounterText": ref(L + "LoadingCounterText"),
               "currRewardText": ref(P + "currRewardText"),
               "NewRewardText": ref(P + "NewReward/NewRewardText"), "TotalCash": ref(P + "TotalCash"),
               "LevelReward": ref(P + "LevelReward"), "NewReward": ref(P + "NewReward"),
               "RewardButton": ref(P + "RewardButton")}])


def app_open_loading():
    # Active from the scene's start: a loaded app-open ad gets its moment as the menu opens.
    o = overlay("AppOpenLoading", "Loading...", active=True, dim=0.25, blocks=False)
    o["children"].append({"name": "Bar", "components": [rt(0, -90, 400, 16),
                          {"type": "Image", "color": [0.2, 0.8, 0.35, 1], "imageType": 3,
                           "fillMethod": 0, "fillOrigin": 0, "fillAmount": 0,
                           "raycastTarget": False}]})
    o["components"].append({"type": "AppOpen_Loading", "Bar": ref(C + "AppOpenLoading/Bar")})
    return o


# ---------------------------------------------------------------- the scene
def controller():
    lv = [ref(LP + "LevelScroll/Content/Level%02d" % i) for i in range(LEVELS)]
    return {"name": HCI, "components": [{"type": "AdManagerControls"}, {"type": "VRO_HCI",
        "UserPanel": ref(C + "UserPanel"), "MainPanel": ref(C + "MainPanel"),
        "LevelPanal": ref(C + "LevelPanel"), "LoadingPanel": ref(C + "LoadingPanel"),
        "QuitPanel": ref(C + "QuitPanel"), "SelectionPanel": ref(C + "SelectionPanel"),
        "SettingPanel": ref(C + "SettingPanel"), "DailRewardPanel": ref(C + "DailRewardPanel"),
        "garagebckbtnimg": ref(C + "MainPanel/garagebckbtnimg"), "RateUsPanel": ref(C + "RateUsPanel"),
        "quitbtnn": ref(C + "quitbtnn"), "backbtnn": ref(C + "backbtnn"),
        "playbtnn": ref(C + "MainPanel/ContinueButton"),
        "warnigprofile": ref(C + "UserPanel/warnigprofile"), "cam": ref(GARAGE),
        "soundon": ref(C + "SettingPanel/SoundButton/soundon"), "comelater": ref(C + "comelater"),
        "malebtn": ref(C + "UserPanel/MaleButton/malebtn"),
        "femalebtn": ref(C + "UserPanel/FemaleButton/femalebtn"),
        "loadingbar": ref(C + "LoadingPanel/loadingbar"),
        "LevelNum": lv, "Cashin": ref(C + "CoinBar/Cashin"),
        "UserName": ref(C + "MainPanel/UserName"), "userage": ref(C + "MainPanel/userage"),
        "name": ref(C + "UserPanel/name"), "age": ref(C + "UserPanel/age"),
        "stars": [ref(LP + "Stars/star%d" % i) for i in range(5)],
        "selectorcontrolls": [ref(C + "SettingPanel/Selector%d" % i) for i in range(3)],
        "selectorlevels": [ref(LP + "LevelScroll/Content/Level%02d/Selector" % i) for i in range(LEVELS)],
        "lvllockimgs": [ref(LP + "LevelScroll/Content/Level%02d/Lock" % i) for i in range(LEVELS)],
        "levelScrol": ref(LP + "LevelScrollbar"),
        "LoadingFPSDecider": ref(C + "LoadingFPSDecider"), "AdsLoadingDelay": ref(C + "AdsLoadingDelay"),
    }]}


def garage_camera(names):
    G = C + "SelectionPanel/"
    # In front of the turntable, looking back at the car's nose; the orbit turns it round.
    return {"name": GARAGE, "position": [0, 2.0, 6.6], "rotation": [10, 180, 0], "components": [
        {"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.05, 0.07, 0.12, 1]},
        {"type": "ColorPicker", "enabled": False, "colorPicker": "textures/color_picker.png"},
        {"type": "VRO_MainMenu", "vehicleRoot": ref("VehicleRoot"), "colorPicker": ref(GARAGE),
         "cameraRotateSpeed": 5, "carNameUI": ref(G + "carNameUI"), "Cashin": ref(C + "CoinBar/Cashin"),
         "bodyActiveUI": ref(G + "BodyTab/Active"), "wheelActiveUI": ref(G + "WheelTab/Active"),
         "Speed": ref(G + "Stats/Speed"), "Acceleration": ref(G + "Stats/Acceleration"),
         "Grip": ref(G + "Stats/Grip"), "Brake": ref(G + "Stats/Brake"),
         "vehicleSetting": [{"name": n} for n in names],
         "buybtn": ref(G + "buybtn"), "Selectbtn": ref(G + "Selectbtn"),
         "priceholder": ref(G + "priceholder"), "lowcashicon": ref(G + "lowcashicon"),
         "CarPanel": ref(C + "SelectionPanel"), "Levelpanel": ref(C + "LevelPanel"),
         "backbtn": ref(G + "backbtn"), "EnvirementSlctPanel": ref(C + "EnvirementSlctPanel"),
         "envselectBack": ref(C + "EnvirementSlctPanel/envselectBack"),
         "levlback": ref(LP + "levlback"), "Price": ref(G + "priceholder/Price"),
         "CarsReference": ["prefabs/showroom/car_%02d.json" % i for i in range(CARS)],
         "StageRef": "prefabs/showroom/stage.json",
         "loadNotice": ref(C + "LoadNotice")}]}


def build(write):
    names_file = os.path.join(ASSETS, 'prefabs', 'showroom', 'names.json')
    with open(names_file) as f:
        names = json.load(f)["names"]
    assert len(names) == CARS
    objects = [
        garage_camera(names),
        {"name": "Directional Light", "rotation": [40, 150, 0], "components": [
            {"type": "Light", "intensity": 1.1, "ambient": 0.4}]},
        {"name": "VehicleRoot", "position": [0, 0, 0]},
        controller(),
        canvas([
            level_panel(),
            main_panel(),
            garage_panel(),
            car_list_panel(names),
            mode_panel(),
            # The top 90 units are the small banner's: the corner controls stand below it.
            # One balance for the whole menu: the menu controller writes it on a first run, the
            # garage at every start-up and whenever coins come or go.
            group("CoinBar", [text("CoinsLabel", "COINS", -40, 0, 140, 40, 24),
                              text("Cashin", "0", 70, 0, 140, 50, 32)], 510, 240, 260, 60),
            setting_panel(),
            user_panel(),
            rate_panel(),
            quit_panel(),
            btn("quitbtnn", "QUIT", [hci("OnQuit"), hci("onExitAds")], -560, 240, 140, 60, RED),
            btn("backbtnn", "BACK", [hci("allbackbtnfun")], -560, 240, 140, 60, GREY, active=False),
            # Opens by itself over whatever is shown, so it is drawn over the shared buttons.
            daily_reward_panel(),
            loading_panel(),
            text("comelater", "Come back tomorrow for your next reward", 0, -330, 900, 44, 30,
                 active=False),
            panel("LoadNotice", [text("Title", "The garage could not be loaded", 0, 40, 800, 60, 36),
                                 btn("RetryButton", "TRY AGAIN", [garage("RetryLoad")], 0, -50, 260, 70)],
                  color=(0, 0, 0, 0.8)),
            free_cash_panel(),
            overlay("AdsLoadingDelay", "Loading ad..."),
            # Closes itself: it covers the garage's stream and the wait before a delayed ad.
            overlay("LoadingFPSDecider", "Loading...",
                    [{"type": "panelDelayRealTime", "TimeDelay": 1.0}], dim=0.25, blocks=False),
            app_open_loading(),
        ]),
    ]
    write(os.path.join(ASSETS, 'scenes', 'VRO_MainMenu.json'), objects)
