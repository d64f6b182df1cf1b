// End-to-end tests of the sound-card unit linked into a converter.
