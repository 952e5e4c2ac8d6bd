"""One module per screen of the Main scene; each build() returns its top-level objects."""
