// The host of the tests' precompiled header: CMake builds a header for a target with a source.
