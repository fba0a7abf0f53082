/* A plug-in file stand-in: only its version note matters. */
int version_fixture_marker(void) { return 1; }
