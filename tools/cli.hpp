// kestrel-expand's command line, as one C function: the CMake build's
// tools/main.cpp and the cargo package's tools/main.rs both call it.
#pragma once

extern "C" {

// Runs kestrel-expand with the arguments argv[1..argc) (argv[0] is not
// read) and returns the exit status: 0 on success, 1 on an error in the
// input or a file that cannot be read, 2 on a usage error. Output goes
// through C stdio, flushed before the return. Nothing is thrown.
int kestrel_expand_main(int argc, const char* const* argv);
}
