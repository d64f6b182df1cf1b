// End-to-end tests of mobrane.
