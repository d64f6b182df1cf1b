// Tests of the sound-card unit.
