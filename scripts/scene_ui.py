"""Building blocks of the game's panels, written as scene data (see generate_scenes.py)."""
import json, os, sys

# With --check nothing is written: the files on disk are compared with what would be.
CHECK = '--check' in sys.argv
STALE = []

def rt(x=0,y=0,w=100,h=100, amin=(0.5,0.5), amax=(0.5,0.5)):
    return {"type":"RectTransform","anchoredPosition":[x,y],"sizeDelta":[w,h],"anchorMin":list(amin),"anchorMax":list(amax)}
def full(): return rt(0,0,0,0,(0,0),(1,1))
MIDDLE_CENTER=4  # Text alignment: labels sit in the middle of their buttons and boxes
def text(name, s, x=0, y=0, w=400, h=60, size=32, active=True, children=None):
    o={"name":name,"components":[rt(x,y,w,h),{"type":"Text","text":s,"fontSize":size,"alignment":MIDDLE_CENTER}]}
    if not active: o["active"]=False
    if children: o["children"]=children
    return o
def image(name, x=0,y=0,w=100,h=100, color=(1,1,1,1), active=True, children=None, fill=None):
    c=[rt(x,y,w,h),{"type":"Image","color":list(color)}]
    if fill is not None: c[1]["fillAmount"]=fill
    o={"name":name,"components":c}
    if not active: o["active"]=False
    if children: o["children"]=children
    return o
def button(name, label, op, arg=None, x=0, y=0, w=260, h=70, target="GameController", comp="VRO_PlayUI", color=(0.15,0.45,0.85,1), active=True, also=(), report=None):
    b={"component":comp,"operation":op,"target":{"ref":target}}
    if arg is not None: b["argument"]=arg
    binds=[b]+[{"component":"GameObject","operation":"SetActive","target":{"ref":t},"argument":v} for t,v in also]
    comps=[rt(x,y,w,h),{"type":"Image","color":list(color)},{"type":"Button","onClick":binds}]
    if report: comps.append({"type":report})
    o={"name":name,"components":comps,
       "children":[text("Label",label,0,0,w,h,28)]}
    if not active: o["active"]=False
    return o
def pedal(name, label, control, x, y, w=120, h=120):
    # Held, not clicked: the control is pressed while the finger stays down.
    bind=lambda op: [{"component":"VehicleControls","operation":op,"target":{"ref":"Canvas/RCCCanves"},"argument":control}]
    return {"name":name,"components":[rt(x,y,w,h),{"type":"Image","color":[1,1,1,0.25]},
            {"type":"EventTrigger","onPointerDown":bind("Press"),"onPointerUp":bind("Release")}],
            "children":[text("Label",label,0,0,w,h,30)]}
def panel(name, children, active=False, color=(0,0,0,0.6)):
    o={"name":name,"components":[full(),{"type":"Image","color":list(color)}],"children":children}
    if not active: o["active"]=False
    return o
def canvas(children):
    return {"name":"Canvas","components":[{"type":"Canvas","referenceResolution":[1280,720]},full()],"children":children}
def ref(p): return {"ref":p}
def write_json(path, doc):
    text = json.dumps(doc, indent=2) + "\n"
    if CHECK:
        try:
            with open(path) as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            STALE.append(path)
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(text)


def write(path, objs, sky=None):
    doc={"objects":objs}
    if sky: doc={"skybox":sky,"objects":objs}
    write_json(path, doc)

