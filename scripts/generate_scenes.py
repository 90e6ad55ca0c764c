import json, os, sys
# Writes the game's scenes under assets/scenes/; run it after changing the layout below.
# --check only tells whether the files on disk are what it would write.
A=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
from scene_ui import *
import menu_scene
import ads_scene

# ---- gameplay
C='Canvas/'
# The top 90 units are the small banner's: the play controls stand below it.
gameplay_canvas = canvas([
    text("Cashin","0",520,250,200,50,28),
    panel("RcPanel",[
        button("PauseButton","II","OnPause",x=-580,y=230,w=80,h=80),
        button("SettingsButton","SET","settingPanelOn",x=-480,y=230,w=80,h=80,also=[("Canvas/SettingsPanel",True)]),
        button("CameraButton","CAM","cameraReverse",x=560,y=-120,w=100,h=100),
        button("EffectButton","FX","pointerDownnos",x=560,y=0,w=100,h=100),
        text("Timer","0:00:00",0,250,240,50,32),
        pedal("SteerLeft","<","left",-560,-270),
        pedal("SteerRight",">","right",-420,-270),
        pedal("Brake","BRAKE","brake",280,-270),
        pedal("Gas","GAS","gas",420,-270),
    ],active=True,color=(0,0,0,0)),
    {"name":"RCCCanves","components":[full(),{"type":"VehicleControls"}]},
    panel("PausePanel",[text("Title","PAUSED",0,200,600,80,56),
        button("ResumeButton","RESUME","OnResume",x=0,y=40,report="pause_resume"),
        button("RestartButton","RESTART","OnRestart",x=0,y=-60,report="pause_restart"),
        button("HomeButton","HOME","OnHome",x=0,y=-160,report="pause_Home")]),
    panel("FailPanel",[text("Title","LEVEL FAILED",0,200,600,80,56),
        button("RestartButton","RESTART","OnRestart",x=0,y=-60,report="Fail_Restart"),
        button("HomeButton","HOME","OnHome",x=0,y=-160,report="Fail_Home")]),
    panel("CompletePanel",[
        text("Title","LEVEL COMPLETE",0,220,700,80,56),
        button("HomeButton","HOME","OnHome",x=-300,y=-220,report="Success_Home"),
        button("RestartButton","RESTART","OnCompleteRestart",x=0,y=-220,report="Success_Restart"),
        button("NextButton","NEXT","OnNext",x=300,y=-220,report="Success_Next"),
        # Wide enough for the longest line the rewards write ("New Reward: 2997"). The tripled
        # total shows only once the double-reward offer was taken.
        text("levelReward","0",0,100,500,60,40),
        text("NewReward","0",0,40,500,60,40,active=False),
        button("RewardButton","3X REWARD","watchVideo",x=0,y=-60,w=300,h=70,color=(0.2,0.7,0.2,1)),
        text("internetprob","No internet connection",0,-140,600,50,28,active=False),
        image("loadCircle",0,-60,80,80,active=False),
        image("watchVideoOBj",0,-60,300,70,active=False),
    ]),
    panel("RevivePanel",[
        text("Title","REVIVE?",0,200,600,80,56),
        text("revivetext","6",0,60,200,120,96),
        button("WatchViseoForRevive","REVIVE","ReviveCarVideoFun",x=0,y=-100,w=320,h=70,color=(0.2,0.6,0.9,1)),
        image("LoadingforRevive",0,-100,80,80,active=False),
        text("internetprobRevive","No internet connection",0,-180,600,50,28,active=False),
    ]),
    panel("PlayPanel",[text("Title","TAP TO CONTINUE",0,120,600,80,48),
        button("PlayButton","PLAY","RevivePlay",x=0,y=-40,w=320,h=90)]),
    panel("DesertUnlockPanel",[text("Title","DESERT UNLOCKED",0,120,700,80,56),
        button("HomeButton","HOME","OnHome",x=-160,y=-120),
        button("NextButton","NEXT","OnNext",x=160,y=-120)]),
    panel("CityUnlockPanel",[text("Title","CITY UNLOCKED",0,120,700,80,56),
        button("HomeButton","HOME","OnHome",x=-160,y=-120),
        button("NextButton","NEXT","OnNext",x=160,y=-120)]),
    panel("Loadingpanel",[text("Title","LOADING...",0,0,600,80,48)],color=(0,0,0,1)),
    panel("AdsLoadingPanel",[text("Title","Loading ad...",0,0,600,80,40)],color=(0,0,0,0.8)),
    text("PurchasedText","Purchased",0,-250,400,50,32,active=False),
    button("TextOffButton","OK","textoff",x=0,y=-320,w=160,h=60,active=False),
    text("LowCashText","Not enough coins",0,-250,400,50,32,active=False),
    # Between the level clock and the coins, clear of the pause and settings buttons.
    {"name":"Stars","components":[rt(300,250,180,50)],"children":[
        image("star0",-60,0,44,44,(1,0.85,0.1,1),active=False),
        image("star1",0,0,44,44,(1,0.85,0.1,1),active=False),
        image("star2",60,0,44,44,(1,0.85,0.1,1),active=False)]},
    panel("SettingsPanel",[
        text("Title","CONTROLS",0,220,600,80,48),
        button("Scheme0","ARROWS","SetControls",0,-300,-150),
        button("Scheme1","TILT","SetControls",1,0,-150),
        button("Scheme2","WHEEL","SetControls",2,300,-150),
        button("Env0","HILLS","SelectEnvirementnow",0,-300,-240),
        button("Env1","CITY","SelectEnvirementnow",1,0,-240),
        button("Env2","DESERT","SelectEnvirementnow",2,300,-240),
        button("CloseButton","BACK","settingPanelOff",x=0,y=-320,also=[("Canvas/SettingsPanel",False)]),
        image("controlerSlector0",-300,0,200,200,(1,1,0,0.5),active=False),
        image("controlerSlector1",0,0,200,200,(1,1,0,0.5),active=False),
        image("controlerSlector2",300,0,200,200,(1,1,0,0.5),active=False)]),
    {"name":"UIMenu","components":[rt(560,-300,120,120),{"type":"Animator","bools":{"Open":False}}],
     "children":[button("ToggleButton","MENU","toglee",x=0,y=0,w=120,h=60)]},
    image("bullereffect",0,0,0,0,active=False),
    text("failtextForCar","You fell!",0,120,600,80,48,active=False),
])
controller = {"name":"GameController","components":[{"type":"VRO_PlayUI",
    "RcPanel":ref(C+"RcPanel"),"PausePanel":ref(C+"PausePanel"),"FailPanel":ref(C+"FailPanel"),
    "CompletePanel":ref(C+"CompletePanel"),"rccam":ref("RCCCamera"),
    "PurchasedText":ref(C+"PurchasedText"),"LowCashText":ref(C+"LowCashText"),
    "Loadingpanel":ref(C+"Loadingpanel"),"RCCCanves":ref(C+"RCCCanves"),
    "RevivePanel":ref(C+"RevivePanel"),"PlayPanel":ref(C+"PlayPanel"),
    "DesertUnlockPanel":ref(C+"DesertUnlockPanel"),"CityUnlockPanel":ref(C+"CityUnlockPanel"),
    "stars":[ref(C+"Stars/star0"),ref(C+"Stars/star1"),ref(C+"Stars/star2")],
    "uianim":ref(C+"UIMenu"),"bullereffect":ref(C+"bullereffect"),
    "deadlystartpos":ref("StartPositions/deadlystartpos"),"jimmapos":ref("StartPositions/jimmapos"),
    "Imposibletrackspos":ref("StartPositions/Imposibletrackspos"),
    "megarampStartPosition":ref("StartPositions/megarampStartPosition"),
    "Cashin":ref(C+"Cashin"),"levelReward":ref(C+"CompletePanel/levelReward"),
    "NewReward":ref(C+"CompletePanel/NewReward"),"revivetext":ref(C+"RevivePanel/revivetext"),
    "RewardButton":ref(C+"CompletePanel/RewardButton"),"internetprob":ref(C+"CompletePanel/internetprob"),
    "internetprobRevive":ref(C+"RevivePanel/internetprobRevive"),"loadCircle":ref(C+"CompletePanel/loadCircle"),
    "WatchViseoForRevive":ref(C+"RevivePanel/WatchViseoForRevive"),
    "LoadingforRevive":ref(C+"RevivePanel/LoadingforRevive"),"AdsLoadingPanel":ref(C+"AdsLoadingPanel"),
    "controlerSlector":[ref(C+"SettingsPanel/controlerSlector0"),ref(C+"SettingsPanel/controlerSlector1"),ref(C+"SettingsPanel/controlerSlector2")],
    "watchVideoOBj":ref(C+"CompletePanel/watchVideoOBj"),"failtextForCar":ref(C+"failtextForCar"),
    "level":["prefabs/levels/level_%02d.json" % i for i in range(20)],
    "RefMegaRampCarModle":["prefabs/cars/car_%02d.json" % i for i in range(12)],
    "RefOtherCarModle":["prefabs/cars/car_%02d_other.json" % i for i in range(12)],
    "RefMegaramplvl":"prefabs/stages/megaramp.json","RefDeadlyLeavel":"prefabs/stages/deadly.json",
    "RefImpossibleLevel":"prefabs/stages/impossible.json","Refjimmalavel":"prefabs/stages/jimma.json",
    "Skybox":["materials/sky_green_hills.json","materials/sky_city.json","materials/sky_desert.json"],
}]}
starts = {"name":"StartPositions","children":[
    # On each stage's start pad ("CarStart"), facing down the track.
    {"name":"megarampStartPosition","position":[0,48.5,-274]},
    {"name":"jimmapos","position":[0,0.5,-180]},
    {"name":"Imposibletrackspos","position":[0,0.5,-179]},
    {"name":"deadlystartpos","position":[0,0.5,-179]}]}
timer = {"name":"LevelClock","components":[{"type":"VRO_DisplayTimer","timer":ref(C+"RcPanel/Timer")}]}
camera = {"name":"RCCCamera","position":[0,6,-12],"components":[{"type":"Camera"},{"type":"VehicleCamera"},{"type":"SmoothFollow","enabled":False}]}
light = {"name":"Directional Light","rotation":[50,-30,0],"components":[{"type":"Light"}]}
# The first level played measures the frame rate once; later visits apply what it found.
quality = {"name":"Quality","components":[{"type":"SetQuality","checkFPS":True}]}
# Each mode's world is streamed in around the level, piece by piece (generate_scenery.py makes
# the pieces); the stored mode's controller is the one switched on.
MODES = ["green_hills", "city", "desert"]
def environment(i, mode):
    with open(os.path.join(A, "prefabs", "scenery", mode, "pieces.json")) as f:
        listed = json.load(f)
    name = "Environment%d" % i
    return {"name": name, "active": False,
            "components": [{"type": "LoadEnvAssetRef", "startPos": ref("Environments/%s/StartAnchor" % name),
                            "startObject": listed["start"], "enviorenmnet": listed["pieces"]}],
            "children": [{"name": "StartAnchor"}]}
environments = {"name": "Environments",
                "components": [{"type": "EnvironmentForMode",
                                "environments": [ref("Environments/Environment%d" % i) for i in range(3)]}],
                "children": [environment(i, m) for i, m in enumerate(MODES)]}
# The scene's registry of what it can stream: the three worlds' ground and horizon, the first
# fifteen levels (the registry has room for no more; the manager lists all twenty). The game has
# no army cars, so those references stay empty.
def start_of(mode):
    with open(os.path.join(A, "prefabs", "scenery", mode, "pieces.json")) as f:
        return json.load(f)["start"]
registry = {"name":"AssetRegistry","components":[
    dict({"type":"AssetRefPrefabs"},
         **{"Env%d" % (i + 1): start_of(m) for i, m in enumerate(MODES)},
         **{"Lvl%d" % (i + 1): "prefabs/levels/level_%02d.json" % i for i in range(15)}),
    {"type":"AssetRefObjectData","forestEnviornmnet":start_of("green_hills"),
     "hillEnviornmnet":start_of("desert")},
    {"type":"MyAssetManager","Levels":["prefabs/levels/level_%02d.json" % i for i in range(20)]}]}
write(A+'/scenes/VRO_GamePlay.json',[controller,camera,light,starts,timer,quality,registry,environments,gameplay_canvas], sky="materials/sky_green_hills.json")

# ---- menu
menu_scene.build(write)
# ---- start screen
# The privacy panel waits for the player's agreement on a first run; then the splash, and the
# menu (build index 1) 10 s later.
SC="StartController"
write(A+'/scenes/StartScreen.json',[
    {"name":"Analytics","components":[{"type":"KX_AnalyticsHandler"}]},
    # A first guess at the graphics quality from the device's memory.
    {"name":"Graphics","components":[{"type":"SystemCompatability"}]},
    ads_scene.build(),
    {"name":"Consent","components":[{"type":"GDPRScript"}]},
    {"name":SC,"components":[{"type":"StartImagecontroller",
        "startimage":ref("Canvas/Splash"),"PrivacyObj":ref("Canvas/PrivacyPanel"),"GameImg":""}]},
    canvas([
        {"name":"Splash","active":False,"components":[full(),{"type":"Image","color":[0.02,0.03,0.06,1]},
            {"type":"Animator","bools":{"Burn":False},"triggers":{"fadeout":False}}],
         "children":[text("Title","STUNT DRIVE",0,40,900,110,88),
                     text("Subtitle","ramps, loops and a long way down",0,-50,900,50,30)]},
        panel("PrivacyPanel",[
            text("Title","YOUR PRIVACY",0,220,800,80,56),
            text("Body","We show ads and count how the game is played to keep it free.",0,120,1100,50,28),
            text("Body2","Please agree to our privacy policy to continue.",0,70,1100,50,28),
            button("AgreeButton","AGREE","On_AgreeButton",x=0,y=-60,target=SC,comp="StartImagecontroller",color=(0.15,0.65,0.3,1)),
            button("PrivacyPolicyButton","PRIVACY POLICY","On_PrivacyButton",x=0,y=-160,w=320,target=SC,comp="StartImagecontroller"),
            button("CloseButton","CLOSE","yesButtonClose",x=0,y=-260,target=SC,comp="StartImagecontroller",color=(0.3,0.32,0.36,1))],
            active=True,color=(0.02,0.03,0.06,0.95))])])
write_json(A+'/scenes/build.json',
           {"scenes":[{"name":"StartScreen","file":"scenes/StartScreen.json"},
                      {"name":"VRO_MainMenu","file":"scenes/VRO_MainMenu.json"},
                      {"name":"VRO_GamePlay","file":"scenes/VRO_GamePlay.json"}]})
if STALE:
    for path in STALE: print("out of date: " + os.path.relpath(path, os.path.join(A, '..')))
    print("run python3 scripts/generate_scenes.py")
    sys.exit(1)
