"""The textured looks of the level's materials (pictures from scripts/make-textures), merged by
scripts/make-level into the material files it writes. Keyed by material name, so objects keep
their looks wherever the level moves them."""


def surface(colour, picture, tiling=1.0, normals=None, **extra):
    """Box faces take their texture coordinates from the world, `tiling` repeats per metre."""
    return dict({"color": colour, "mainTexture": f"textures/{picture}.png",
                 "normalMap": f"textures/{normals or picture}_n.png", "worldUv": True,
                 "tiling": [tiling, tiling]}, **extra)


SURFACES = {
    "Concrete": surface([0.6, 0.6, 0.58, 1], "concrete", 0.5),
    "DarkConcrete": surface([0.36, 0.37, 0.37, 1], "concrete", 0.35),
    "FloorPlates": surface([0.48, 0.5, 0.52, 1], "plates", 0.5, specular=0.35, shininess=24),
    "Metal": surface([0.54, 0.6, 0.65, 1], "painted", specular=0.4, shininess=32),
    "Rust": surface([0.9, 0.85, 0.85, 1], "rust"),
    "Grating": surface([0.7, 0.72, 0.75, 1], "grating", specular=0.3),
    "Tiles": surface([0.8, 0.82, 0.8, 1], "tiles", 0.5, specular=0.5, shininess=48),
    "Hazard": surface([1, 1, 1, 1], "hazard", normals="painted"),
    "Generator": surface([0.36, 0.42, 0.36, 1], "painted", specular=0.5, shininess=40),
    "Console": surface([0.24, 0.36, 0.42, 1], "painted", specular=0.3),
    "DoorFree": surface([0.42, 0.54, 0.42, 1], "painted", specular=0.3),
    "DoorLevel1": surface([0.24, 0.54, 0.9, 1], "painted", specular=0.3),
    "DoorLevel2": surface([0.95, 0.77, 0.18, 1], "painted", specular=0.3),
    "DoorLevel3": surface([0.9, 0.24, 0.24, 1], "painted", specular=0.3),
    # Models from scripts/make-props carry their colours; this lays paint and wear over them.
    "Prop": {"color": [1, 1, 1, 1], "mainTexture": "textures/painted.png",
             "normalMap": "textures/painted_n.png", "specular": 0.3, "shininess": 32},
    "Lamp": {"mainTexture": "textures/lamp_e.png"},
}
