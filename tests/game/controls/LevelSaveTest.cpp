// The save controller over the real level.
