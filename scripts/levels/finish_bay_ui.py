"""The finish bay's own screens: the parking bar, the points panel and the completion panel.

They live in the bay's prefab because the bay scores and completes the level by itself; its
completion buttons call the gameplay scene's controller, which they reach by type at the press.
"""

REFERENCE_RESOLUTION = [1280, 720]
MIDDLE_CENTER = 4  # Text alignment


def rect(x=0, y=0, w=100, h=100, anchor_min=(0.5, 0.5), anchor_max=(0.5, 0.5)):
    return {"type": "RectTransform", "anchoredPosition": [x, y], "sizeDelta": [w, h],
            "anchorMin": list(anchor_min), "anchorMax": list(anchor_max)}


def full():
    return rect(0, 0, 0, 0, (0, 0), (1, 1))


def text(name, s, x=0, y=0, w=400, h=60, size=32):
    return {"name": name, "components": [rect(x, y, w, h),
                                         {"type": "Text", "text": s, "fontSize": size,
                                          "alignment": MIDDLE_CENTER}]}


def slider(name, maximum, x=0, y=0, w=520, h=28):
    return {"name": name, "components": [
        rect(x, y, w, h), {"type": "Image", "color": [0.15, 0.15, 0.18, 1]},
        {"type": "Slider", "minValue": 0, "maxValue": maximum, "value": 0, "interactable": False},
    ], "children": [{"name": "Fill", "components": [full(), {"type": "Image",
                                                           "color": [1.0, 0.8, 0.1, 1]}]}]}


def button(name, label, operation, x, y, w=240, h=70):
    # No target: the binding calls the gameplay controller that is live at the press.
    binding = {"component": "VRO_PlayUI", "operation": operation}
    return {"name": name, "components": [rect(x, y, w, h),
                                         {"type": "Image", "color": [0.15, 0.45, 0.85, 1]},
                                         {"type": "Button", "onClick": [binding]}],
            "children": [text("Label", label, 0, 0, w, h, 28)]}


def panel(name, children, color=(0, 0, 0, 0.7)):
    return {"name": name, "active": False,
            "components": [full(), {"type": "Image", "color": list(color)}],
            "children": children}


# Each points stage: its label, its slider and its running text, top to bottom.
STAGES = [("Time", "TimeSlider", "TTimeText", 100), ("Stunts", "StuntsSlider", "SStuntsText", 150),
          ("Bonus", "BonusSlider", "BBonusText", 50)]


def points_panel():
    rows = [text("Title", "Finish Points", 0, 220, 600, 80, 48)]
    for i, (label, slider_name, text_name, maximum) in enumerate(STAGES):
        y = 100 - i * 110
        rows += [text(f"{label}Label", label, -420, y, 220, 50, 32),
                 slider(slider_name, maximum, 0, y),
                 text(text_name, "+0", 400, y, 180, 50, 32)]
    return panel("PointsPanel", rows)


def complete_panel():
    return panel("CompletePanel", [
        text("Title", "Level Complete", 0, 200, 700, 90, 56),
        text("CashLabel", "Cash Earned", 0, 80, 500, 60, 34),
        text("CashEarned", " 300", 0, 10, 500, 70, 48),
        button("HomeButton", "Home", "OnHome", -300, -200),
        button("RestartButton", "Restart", "OnCompleteRestart", 0, -200),
        button("NextButton", "Next", "OnNext", 300, -200),
    ])


def parking_bar():
    bar = {"name": "ParkingBar", "active": False, "components": [rect(0, -300, 600, 60)],
           "children": [text("Label", "Parking", 0, 30, 300, 40, 26), slider("PBar", 1, 0, -10)]}
    return bar


def canvas():
    return {"name": "FinishCanvas",
            "components": [{"type": "Canvas", "referenceResolution": REFERENCE_RESOLUTION}, full()],
            "children": [parking_bar(), points_panel(), complete_panel()]}


# The bay's fields, as paths inside its prefab.
FIELDS = {
    "ParkingBar": {"ref": "FinishCanvas/ParkingBar"},
    "CompletePanel": {"ref": "FinishCanvas/CompletePanel"},
    "PointsPanel": {"ref": "FinishCanvas/PointsPanel"},
    "PBar": {"ref": "FinishCanvas/ParkingBar/PBar"},
    "TimeSlider": {"ref": "FinishCanvas/PointsPanel/TimeSlider"},
    "BonusSlider": {"ref": "FinishCanvas/PointsPanel/BonusSlider"},
    "StuntsSlider": {"ref": "FinishCanvas/PointsPanel/StuntsSlider"},
    "anim": {"ref": "."},
    "finalCam": {"ref": "FinalCam"},
    "shashka": {"ref": "Celebration"},
    "BBonusText": {"ref": "FinishCanvas/PointsPanel/BBonusText"},
    "SStuntsText": {"ref": "FinishCanvas/PointsPanel/SStuntsText"},
    "TTimeText": {"ref": "FinishCanvas/PointsPanel/TTimeText"},
    "cashEarned": {"ref": "FinishCanvas/CompletePanel/CashEarned"},
    "winsound": {"ref": "WinSound"},
}
