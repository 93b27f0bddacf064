// kestrel-expand built by CMake; the cargo package starts from main.rs.
#include "cli.hpp"

int main(int argc, char** argv) { return kestrel_expand_main(argc, argv); }
