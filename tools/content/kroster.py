"""The Kestrix roster: who fights, how they are obtained and how they look.

Setting: Kestrix is a ring of wind-worn arenas floating above an endless storm
sea. Its fighters are storm-riders who pull ki out of the weather: the old
Vyrn lineage and its Rendo branch, the iron-skinned Krelm of the high quarries,
the frost-riding Talsk, harbour brawlers, sky pirates and wandering duellists.

Order matters: a fighter's position is its fighter ID. Fighter 0 and 1 meet in
the first-launch tutorial, so they are free and far apart on the colour wheel.

Fields of each entry:
  name      roster key (ConfigFighterRecord.name), unique
  display   name shown to the player
  body      skeleton set: 0 slim, 1 standard, 2 heavy
  forms     number of power levels (1..4)
  price     (CurrencyType name, unlock_price)
  tier      1 (starter) .. 4 (boss): scales stats
  hue       ki hue in degrees; kiColor of each form is derived from it
  primary, secondary, skin, hair   base palette (hex)
  hairs     hair/headgear shape per form (last one repeats)
  extras    silhouette extras on every form; form_extras adds per form index
  build     body proportions on the set's bones: "" (as the set), "lean", "broad" or "stout"
  cut       which cut of its hair shapes the fighter wears (0 default); one family, different cuts
  ults      ultimate kind per form: B beam, G giant blast, S1 orb, S2 volley, S3 ring; a family
            that starts with the beam keeps it through its transformations
  combo     combo animation set key (see kfighters.COMBO_SETS)
  finger    counter also fires a finger beam flash
  timbre    fighter sound set 1..3 (defaults by body: slim 1, standard 2, heavy 3)
  image     avatar sprite name (defaults to the lower-case slug)
  lore      one line for the roster list
"""

SLIM, STANDARD, HEAVY = 0, 1, 2
BODY_NAMES = ["slim", "standard", "heavy"]

F = []


def fighter(**kw):
    kw.setdefault("form_extras", {})
    kw.setdefault("combo", "A")
    kw.setdefault("build", "")
    kw.setdefault("cut", 0)
    kw.setdefault("finger", False)
    kw.setdefault("timbre", {SLIM: 1, STANDARD: 2, HEAVY: 3}[kw["body"]])
    F.append(kw)


# --- free starters -----------------------------------------------------------
fighter(name="Rendo", display="Rendo", body=STANDARD, forms=3, price=("ZENIE", 0), tier=1,
        hue=205, primary="#2b4c8c", secondary="#e8e2d0", skin="#e0b48c", hair="#2a2320",
        hairs=["crest", "spikes_up", "spikes_up"], extras=["sash", "wrist_bands"],
        ults=["B", "B", "B"], lore="A harbour courier who rides the storm front; the circuit's rising star.")
fighter(name="Jexa", display="Jexa", body=SLIM, forms=2, price=("ZENIE", 0), tier=2,
        hue=22, primary="#7a2f24", secondary="#2d2a2e", skin="#c68a63", hair="#d8d0c0",
        hairs=["ponytail", "long_flow"], extras=["sleeveless", "scarf", "gauntlets"],
        ults=["S2", "S2"], combo="B", lore="Ember-handed smuggler, fastest hands on the docks.")
fighter(name="Oru", display="Oru Bask", body=HEAVY, forms=2, price=("ZENIE", 0), tier=1,
        hue=120, primary="#4b5d3a", secondary="#c9a66b", skin="#8d5a3b", hair="#1b1b1b",
        hairs=["topknot", "spikes_up"], extras=["sleeveless", "sash", "wrist_bands"], build="stout",
        ults=["B", "B"], lore="Mountain wrestler who meditates inside thunderclouds.")

# --- zeni ---------------------------------------------------------------------
fighter(name="Thessa", display="Thessa", body=SLIM, forms=2, price=("ZENIE", 500), tier=1,
        hue=300, primary="#5a2f5c", secondary="#d8c6a2", skin="#f0c9a8", hair="#3a1f2e",
        hairs=["bob", "braids"], extras=["cape"], build="lean", ults=["S1", "S1"], finger=True,
        lore="Windcaller of the lantern quarter; her orbs hum before they strike.")
fighter(name="Gorran", display="Gorran", body=HEAVY, forms=2, price=("ZENIE", 800), tier=2,
        hue=45, primary="#5c4630", secondary="#8a8f96", skin="#a8835f", hair="#2e2018",
        hairs=["horns", "crown"], extras=["armor_plate", "gauntlets"], build="broad", ults=["S3", "S3"], combo="C",
        lore="Horn-helmed ram-breaker of the cargo lifts.")
fighter(name="Miro", display="Miro Quill", body=STANDARD, forms=2, price=("ZENIE", 1200), tier=2,
        hue=175, primary="#1f5a5a", secondary="#e0d6c2", skin="#d9a982", hair="#101820",
        hairs=["topknot", "spikes_back"], extras=["long_coat", "belt"], build="lean", ults=["B", "B"],
        lore="Archive scholar who duels in a long coat full of notes.")
fighter(name="Vask", display="Vask", body=STANDARD, forms=3, price=("ZENIE", 1800), tier=3,
        hue=355, primary="#3c3c44", secondary="#8c1c24", skin="#e3b896", hair="#b8b0a8",
        hairs=["mohawk", "spikes_up", "spikes_up"], extras=["shoulder_pads", "scarf"], build="broad",
        ults=["B", "B", "B"], combo="B", lore="Silver-crested mercenary who sells his beams by the yard.")
fighter(name="Ilune", display="Ilune", body=SLIM, forms=2, price=("ZENIE", 2500), tier=2,
        hue=265, primary="#2a2650", secondary="#c8c0e8", skin="#f2d5c4", hair="#e9e4f5",
        hairs=["long_flow", "long_flow"], extras=["sleeveless", "sash"], build="lean", form_extras={1: ["wings_small"]},
        ults=["S1", "S3"], finger=True, lore="Star-dancer of the night markets; spins rings of violet light.")
fighter(name="Dro", display="Dro Harrow", body=HEAVY, forms=3, price=("ZENIE", 3500), tier=3,
        hue=85, primary="#5b6a2e", secondary="#6b4a2a", skin="#b07850", hair="#6b4a2a",
        hairs=["bandana", "mohawk", "crown"], extras=["belt", "boots_heavy"],
        ults=["G", "G", "S3"], combo="C", lore="Terrace farmer the size of a granary door.")

# --- diamonds -----------------------------------------------------------------
fighter(name="Blue Rendo", display="Blue Rendo", body=STANDARD, forms=3, price=("DIAMOND", 60), tier=3,
        hue=222, primary="#1b2a4a", secondary="#9fb8d8", skin="#e0b48c", hair="#16233a",
        hairs=["crest", "spikes_up", "spikes_up"], extras=["sleeveless", "sash", "gauntlets"], build="lean", cut=1,
        ults=["B", "B", "B"], lore="Rendo's cold mirror from the deep-blue storm wall.")
fighter(name="Sirel", display="Sirel", body=SLIM, forms=2, price=("DIAMOND", 30), tier=2,
        hue=330, primary="#6a2a44", secondary="#f0d8dc", skin="#e8b9a0", hair="#f3e5d0",
        hairs=["topknot", "ponytail"], extras=["long_coat", "scarf"], build="lean", ults=["S2", "S2"], combo="B",
        lore="Rose-needle duellist who fires her needles in volleys.")
fighter(name="Kovack", display="Kovack", body=HEAVY, forms=2, price=("DIAMOND", 45), tier=2,
        hue=30, primary="#7a4a1e", secondary="#3b3b3b", skin="#c48e68", hair="#3b2a1e",
        hairs=["cap", "bald"], extras=["shoulder_pads", "gauntlets"], ults=["G", "S3"],
        lore="Dock foreman who throws ki like cargo.")
fighter(name="Auric", display="Auric Vane", body=STANDARD, forms=3, price=("DIAMOND", 80), tier=3,
        hue=50, primary="#e0d2a8", secondary="#5a4320", skin="#e6c3a0", hair="#c89b3c",
        hairs=["long_flow", "crest", "crown"], extras=["cape", "shoulder_pads"], build="broad", ults=["B", "B", "B"],
        lore="Gilded heir of a sunken arena house.")
fighter(name="Zephra", display="Zephra", body=SLIM, forms=3, price=("DIAMOND", 100), tier=3,
        hue=160, primary="#2d5a4e", secondary="#d9e8e0", skin="#a87252", hair="#1e3a34",
        hairs=["braids", "long_flow", "spikes_back"], extras=["sleeveless", "scarf", "wrist_bands"],
        ults=["S2", "S2", "S3"], combo="C", finger=True, lore="Wind-runner who never touches the ground twice.")

# --- one video each (DIRECT_ADS, one counter per fighter) -----------------------
fighter(name="Krelm", display="Krelm", body=HEAVY, forms=2, price=("DIRECT_ADS", 3), tier=2,
        hue=15, primary="#5a3a2e", secondary="#9a9a90", skin="#9e8a78", hair="#4a4a48",
        hairs=["helm", "helm"], extras=["armor_plate", "gauntlets", "boots_heavy"], build="stout", ults=["B", "B"],
        lore="Iron-skinned quarryman of the high Krelm cliffs.")
fighter(name="Future Krelm", display="Future Krelm", body=STANDARD, forms=3, price=("DIRECT_ADS", 5), tier=3,
        hue=190, primary="#2e3a48", secondary="#c0c8d0", skin="#a89c90", hair="#dfe6ea",
        hairs=["helm", "crest", "spikes_back"], extras=["long_coat", "gauntlets"], build="lean",
        ults=["B", "B", "B"], timbre=1, lore="Krelm as the storm almanacs say he will be: lean, quick, cold.")
fighter(name="Krelm3", display="Krelm III", body=HEAVY, forms=3, price=("DIRECT_ADS", 6), tier=3,
        hue=0, primary="#3a2020", secondary="#6a6a6a", skin="#8a8078", hair="#222222",
        hairs=["helm", "horns", "crown"], extras=["armor_plate", "shoulder_pads", "boots_heavy"], build="broad", cut=1,
        ults=["S3", "S3", "S3"], combo="C", lore="The third Krelm war-engine, rebuilt from quarry iron.")
fighter(name="Blue Talsk", display="Blue Talsk", body=SLIM, forms=2, price=("DIRECT_ADS", 4), tier=1,
        hue=200, primary="#2a3e5a", secondary="#dde8f2", skin="#d8c8c0", hair="#eaf2fa",
        hairs=["spikes_back", "long_flow"], extras=["cape", "scarf"], build="broad", ults=["S2", "S1"],
        lore="Frost-rider of the Talsk glaciers.")
fighter(name="Pell", display="Pell", body=STANDARD, forms=2, price=("DIRECT_ADS", 3), tier=2,
        hue=95, primary="#8a7a2a", secondary="#3a4a2a", skin="#d9a070", hair="#7a3a1a",
        hairs=["spikes_up", "spikes_up"], extras=["sleeveless", "wrist_bands", "belt"], build="stout", ults=["B", "B"], finger=True,
        lore="Cheerful net-mender who fights for fun and wins for the crew.")
fighter(name="Lirra", display="Lirra", body=SLIM, forms=2, price=("DIRECT_ADS", 4), tier=1,
        hue=285, primary="#2c4858", secondary="#e6d6a8", skin="#f0d0c0", hair="#2a1a3a",
        hairs=["hood", "long_flow"], extras=["long_coat", "belt"], ults=["S1", "S1"],
        lore="Hooded lamplighter who reads the storm's moods.")
fighter(name="Dessel Vyrn", display="Dessel Vyrn", body=STANDARD, forms=3, price=("DIRECT_ADS", 6), tier=3,
        hue=255, primary="#2a2a5a", secondary="#b0a060", skin="#e2bc9c", hair="#3a3050",
        hairs=["horns", "horns", "spikes_up"], extras=["cape", "armor_plate"], build="broad", ults=["B", "B", "B"],
        lore="Knight-captain of the Vyrn house guard.")
fighter(name="Tibbi", display="Tibbi", body=SLIM, forms=1, price=("DIRECT_ADS", 3), tier=1,
        hue=55, primary="#c08a2a", secondary="#3a2a1a", skin="#e8c090", hair="#e0a030",
        hairs=["cap"], extras=["tail", "scarf"], ults=["S2"], combo="E",
        lore="Tailed kite-runner, small, loud and never still.")
fighter(name="Quenn", display="Quenn", body=SLIM, forms=2, price=("DIRECT_ADS", 5), tier=3,
        hue=315, primary="#4a1a3a", secondary="#d8b0c8", skin="#e8c4b0", hair="#1a0a14",
        hairs=["crown", "crown"], extras=["cape", "sash"], ults=["S3", "S3"], timbre=2,
        lore="Self-crowned queen of the storm eye.")
fighter(name="Rendo Vyrn9", display="Rendo Vyrn IX", body=STANDARD, forms=4, price=("DIRECT_ADS", 8), tier=4,
        hue=210, primary="#1a3050", secondary="#f0e8d8", skin="#e0b48c", hair="#e8e8f0",
        hairs=["crest", "spikes_up", "spikes_up", "long_flow"], extras=["cape", "sash", "wrist_bands"], build="broad",
        ults=["B", "B", "B", "B"], lore="Ninth heir of the Rendo line, silver-haired and sure of it.")

# --- total videos (ADS) ---------------------------------------------------------
fighter(name="Hollis", display="Hollis Grey", body=STANDARD, forms=2, price=("ADS", 5), tier=2,
        hue=140, primary="#4a5048", secondary="#a8a090", skin="#d8b090", hair="#8a8a88",
        hairs=["ponytail", "spikes_back"], extras=["long_coat", "blade_hand"], build="lean", ults=["B", "B"], combo="B",
        lore="Grey wanderer whose right hand ends in a ki blade.")
fighter(name="Tarn", display="Tarn", body=HEAVY, forms=2, price=("ADS", 10), tier=2,
        hue=35, primary="#3c4048", secondary="#8a3a24", skin="#7a5a40", hair="#1a1410",
        hairs=["bald", "mohawk"], extras=["gauntlets", "boots_heavy", "belt"], build="broad", ults=["G", "G"],
        lore="Stone-fisted pit champion of the lower decks.")
fighter(name="Nyxa", display="Nyxa", body=SLIM, forms=3, price=("ADS", 20), tier=3,
        hue=275, primary="#1e1a2a", secondary="#5a4a7a", skin="#c8b8c8", hair="#3a2a5a",
        hairs=["bandana", "hood", "horns"], extras=["sleeveless", "tail", "wrist_bands"], build="lean", ults=["S1", "S2", "S3"], finger=True,
        lore="Night stalker of the cloud alleys.")
fighter(name="Boss2", display="Vyrn IV", body=STANDARD, forms=3, price=("ADS", 50), tier=4,
        hue=240, primary="#1a1a3a", secondary="#c8b070", skin="#e0bc9c", hair="#e0e0ff",
        hairs=["crown", "crest", "spikes_up"], extras=["cape", "shoulder_pads", "gauntlets"], build="broad",
        ults=["B", "B", "B"], image="rendo_Vyrn3", timbre=3,
        lore="Vyrn the Fourth, lord of the clan; the tournament's hell-champion prize.")

# --- lucky spin only (CASINO; the first four names of the wheel list) ------------
fighter(name="Skarn", display="Skarn Vell", body=HEAVY, forms=3, price=("CASINO", 0), tier=3,
        hue=10, primary="#3a1a1a", secondary="#c0a080", skin="#b08060", hair="#4a2a1a",
        hairs=["bandana", "horns", "horns"], extras=["long_coat", "belt", "blade_hand"], build="lean",
        ults=["G", "B", "S3"], combo="C", lore="Sky-pirate captain with a cutlass of red ki.")
fighter(name="Orrin", display="Orrin Flux", body=STANDARD, forms=3, price=("CASINO", 0), tier=3,
        hue=180, primary="#2a4a4a", secondary="#d0a040", skin="#c89878", hair="#2a2a2a",
        hairs=["cap", "mohawk", "spikes_up"], extras=["armor_plate", "gauntlets", "belt"], build="stout", ults=["S2", "S2", "B"],
        lore="Tinkerer whose gauntlets spit coils of teal lightning.")
fighter(name="Maelis", display="Maelis", body=SLIM, forms=3, price=("CASINO", 0), tier=3,
        hue=325, primary="#5a1420", secondary="#e8d0a0", skin="#f0d4c0", hair="#5a1a2a",
        hairs=["long_flow", "ponytail", "long_flow"], extras=["long_coat", "shoulder_pads", "belt"], build="broad", ults=["S1", "S1", "S3"],
        combo="B", lore="Duellist of the gambling barges, never seen to lose a bet.")
fighter(name="Brakka", display="Brakka", body=HEAVY, forms=2, price=("CASINO", 0), tier=3,
        hue=70, primary="#4a3a1a", secondary="#8a7a3a", skin="#9a7a50", hair="#3a2a10",
        hairs=["mohawk", "horns"], extras=["tail", "shoulder_pads"], ults=["S3", "S3"],
        lore="Tailed beast-brawler from the thorn islands.")

# --- tower rewards -------------------------------------------------------------
fighter(name="Wendt", display="Wendt Corvo", body=STANDARD, forms=2, price=("TOWER", 0), tier=3,
        hue=150, primary="#1a1a1a", secondary="#4a4a5a", skin="#d0b090", hair="#0a0a0a",
        hairs=["spikes_back", "spikes_back"], extras=["cape", "scarf"], build="lean", ults=["B", "B"],
        lore="Crow-cloaked watchman of the tower's tenth floor.")
fighter(name="Sevra", display="Sevra Rime", body=SLIM, forms=3, price=("TOWER", 0), tier=3,
        hue=195, primary="#2a4a5a", secondary="#e8f0f4", skin="#e8dcd8", hair="#c8e0ec",
        hairs=["spikes_up", "crown", "crown"], extras=["cape", "sash"], build="lean", ults=["S1", "S3", "S3"],
        lore="Rime witch who keeps the tower's frozen stair.")
fighter(name="Kurdane", display="Kurdane", body=HEAVY, forms=3, price=("TOWER", 0), tier=4,
        hue=5, primary="#3a3a3a", secondary="#7a2a1a", skin="#a07050", hair="#1a1a1a",
        hairs=["hood", "helm", "horns"], extras=["cape", "armor_plate", "gauntlets"], build="broad",
        ults=["B", "B", "B"], combo="C", lore="Warden of the storm tower's summit.")

# --- seasonal gifts (hidden until unlocked) --------------------------------------
fighter(name="Frostwick", display="Frostwick", body=SLIM, forms=2, price=("NOEL_GIFT", 0), tier=2,
        hue=185, primary="#8a2a2a", secondary="#f0f0e8", skin="#f0d0c0", hair="#f0f0f0",
        hairs=["cap", "cap"], extras=["long_coat", "scarf", "belt"], build="stout", ults=["S2", "S3"],
        lore="Midwinter sprite who rides the first snow squall.")
fighter(name="Mistral", display="Mistral Nole", body=STANDARD, forms=2, price=("NOEL_GIFT", 0), tier=2,
        hue=350, primary="#2a5a3a", secondary="#c8a048", skin="#e0b090", hair="#8a2a1a",
        hairs=["bob", "spikes_up"], extras=["long_coat", "scarf"], build="stout", ults=["B", "B"],
        lore="Year's-end bell ringer of the harbour.")

# --- fixed names: daily-reward fighters and the black lineage ------------------
fighter(name="Boss4", display="Nimbar", body=HEAVY, forms=3, price=("DIAMOND", 120), tier=4,
        hue=100, primary="#5a6a7a", secondary="#e0e0d8", skin="#8a9aa0", hair="#f0f0f0",
        hairs=["long_flow", "crest", "crown"], extras=["shoulder_pads", "armor_plate", "cape"], build="broad",
        ults=["G", "S3", "S3"], image="nimbar", lore="Cloud titan whose fists fall like hail.")
fighter(name="Boss8", display="Kelvari", body=SLIM, forms=3, price=("DIAMOND", 150), tier=4,
        hue=290, primary="#3a1a4a", secondary="#e0b060", skin="#f0d0b8", hair="#2a0a3a",
        hairs=["horns", "long_flow", "crown"], extras=["tail", "sash", "cape"],
        ults=["S2", "S1", "S3"], image="kelvari", combo="B", timbre=2,
        lore="Tailed sorceress of the violet lightning.")
fighter(name="GOD BLACK RENDO", display="God Black Rendo", body=STANDARD, forms=4, price=("DIAMOND", 250), tier=4,
        hue=350, primary="#141418", secondary="#5a0a14", skin="#c8a080", hair="#0a0a0c",
        hairs=["crown", "spikes_up", "spikes_back", "long_flow"], extras=["cape", "sash", "gauntlets"], build="broad", cut=1,
        ults=["B", "B", "B", "B"], image="god_black_rendo", timbre=3,
        lore="The storm's own answer to Rendo: a black rider crowned in crimson.")
fighter(name="Black Rendo", display="Black Rendo", body=STANDARD, forms=3, price=("ZENIE", 6000), tier=3,
        hue=335, primary="#1e1e24", secondary="#8a8a90", skin="#d8b088", hair="#0e0e10",
        hairs=["crest", "spikes_up", "spikes_up"], extras=["sleeveless", "sash", "scarf"], ults=["B", "B", "B"], build="broad", cut=2,
        lore="A shadow of Rendo cast by lightning.")

# --- announced, not yet playable --------------------------------------------------
fighter(name="Cendre", display="Cendre", body=STANDARD, forms=1, price=("COMMING_SOON", 0), tier=3,
        hue=20, primary="#4a4040", secondary="#a08070", skin="#d0a888", hair="#3a2a24",
        hairs=["spikes_back"], extras=["long_coat", "belt"], ults=["B"], lore="Ash-walker from the burnt isles.")
fighter(name="Ostrel", display="Ostrel", body=SLIM, forms=1, price=("COMMING_SOON", 0), tier=3,
        hue=230, primary="#2a3a5a", secondary="#a0b0c8", skin="#e0c8b8", hair="#1a2030",
        hairs=["helm"], extras=["cape", "wings_small"], build="lean", ults=["S1"], lore="Messenger of the high air lanes.")
fighter(name="Quillon", display="Quillon Ash", body=HEAVY, forms=1, price=("COMMING_SOON", 0), tier=3,
        hue=60, primary="#3a3a2a", secondary="#8a8a6a", skin="#9a8060", hair="#2a2a1a",
        hairs=["horns"], extras=["shoulder_pads", "gauntlets"], build="stout", ults=["S3"], lore="Horned smith of the cinder forge.")

ROSTER = F

# Fixed roster lists consumed by game code.

# Per-fighter video counters of the progress record, in their fixed order; the
# first four carry the analytics events CHAR_UNLOCKBYADS_1..4.
DIRECT_ADS_COUNTERS = [
    ("Krelm", "krelmAdsWatched"),
    ("Future Krelm", "futureAdsWatched"),
    ("Krelm3", "krelm3AdsWatched"),
    ("Blue Talsk", "blueTalskAdsWatched"),
    ("Pell", "pellAdsWatched"),
    ("Lirra", "lirraAdsWatched"),
    ("Dessel Vyrn", "desselVyrnAdsWatched"),
    ("Tibbi", "tibbiAdsWatched"),
    ("Quenn", "quennAdsWatched"),
    ("Rendo Vyrn9", "rendoVyrn9AdsWatched"),
]

# Tournament strong fighters: always beat a fighter outside this list in a simulated match.
TOP_FIGHTERS = [
    "Boss2", "Boss4", "Boss8", "GOD BLACK RENDO", "Rendo Vyrn9", "Black Rendo",
    "Blue Rendo", "Kurdane", "Sevra", "Wendt", "Skarn", "Orrin", "Maelis",
    "Brakka", "Krelm3", "Dessel Vyrn", "Auric",
]

# Lucky-spin prize fighters in priority order.
CASINO_FIGHTERS = ["Maelis", "Orrin", "Skarn", "Brakka"]

# Tournament prize for a HELL champion.
TOURNAMENT_PRIZE = "Boss2"

# The two power forms (CharacterInfo.fighterName) that carry the permanent extra aura.
# The fighter is built from its base form and the name test runs only then, so
# both are base forms: the aura stays on these two fighters for the whole fight.
ULTRA_AURA_FORMS = ["GodBlackRendo_1", "Boss2_1"]


def fighter_slug(f):
    from kcommon import slug
    return slug(f["name"])


def form_names(f):
    s = fighter_slug(f)
    return ["%s_%d" % (s, k + 1) for k in range(f["forms"])]


def image_name(f):
    if "image" in f:
        return f["image"]
    s = fighter_slug(f)
    out = []
    for i, ch in enumerate(s):
        if ch.isupper() and i > 0:
            out.append("_")
        out.append(ch.lower())
    return "".join(out)
