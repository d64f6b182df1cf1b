// End-to-end tests of kestrin.
