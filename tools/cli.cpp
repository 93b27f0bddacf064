// kestrel-expand: shows what #[kestrel] makes of the items of a Rust file.
//
// The first argument picks the mode; a plain FILE (or `-`) expands it. A new
// mode is one more row in kModes and a function taking the remaining
// arguments and returning the exit status.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli.hpp"
#include "base/error.hpp"
#include "expand_file.hpp"
#include "roundtrip.hpp"

namespace {

const char kUsage[] =
    "usage: kestrel-expand FILE\n"
    "       kestrel-expand -            (read standard input)\n"
    "       kestrel-expand --only NAME FILE\n"
    "\n"
    "Prints FILE with every item that carries #[kestrel], #[kestrel(?Send)]\n"
    "or #[kestrel::kestrel(...)] replaced by the attribute's output, at the\n"
    "top level and inside inline modules (`mod m { ... }`). The output is\n"
    "laid out anew: one item or statement a line, bodies indented, lines\n"
    "over 100 columns broken; the original layout and comments are not\n"
    "kept.\n"
    "\n"
    "On a lexing or attribute error nothing is printed on standard output;\n"
    "each error goes to standard error as FILE:LINE:COL: message, the\n"
    "position being the token the error points at, or the attribute's `#`.\n"
    "\n"
    "Exit status: 0 on success, 1 on an error in the input or a file that\n"
    "cannot be read, 2 on a usage error.\n"
    "\n"
    "Options:\n";

struct Mode {
  const char* flag;
  const char* operands;  // what follows the flag, for the help
  const char* help;
  int (*run)(const std::vector<std::string>& args);
};

int show_help(const std::vector<std::string>&);

const Mode kModes[] = {
    {"--help", "", "show this help", show_help},
    {"--only", "NAME FILE",
     "only the #[kestrel] items named NAME: a trait, an impl of it, or\n"
     "                         an impl for a type of that name",
     kestrel::tools::run_only},
    {"--roundtrip", "", "parse and print back whole files (--roundtrip --help)",
     kestrel::tools::run_roundtrip},
};

int show_help(const std::vector<std::string>&) {
  std::fputs(kUsage, stdout);
  for (const Mode& m : kModes) {
    const std::string usage = std::string(m.flag) + (*m.operands ? " " : "") + m.operands;
    std::printf("  %-22s %s\n", usage.c_str(), m.help);
  }
  return 0;
}

}  // namespace

namespace {

int run(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fprintf(stderr, "kestrel-expand: expected a FILE; see kestrel-expand --help\n");
    return 2;
  }
  const std::string& first = args[0];
  if (first == "-h") return show_help({});
  for (const Mode& m : kModes) {
    if (first == m.flag) return m.run(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (first.size() > 1 && first[0] == '-') {
    std::fprintf(stderr, "kestrel-expand: unknown option %s; see kestrel-expand --help\n",
                 first.c_str());
    return 2;
  }
  return kestrel::tools::run_expand(args);
}

}  // namespace

// The modes report the core's errors themselves; what is caught here would
// otherwise unwind into the caller, which may be Rust code.
int kestrel_expand_main(int argc, const char* const* argv) {
  int status = 1;
  try {
    status = run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const kestrel::InternalError& e) {
    std::fprintf(stderr, "kestrel-expand: internal error: %s\n", e.message.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrel-expand: internal error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "kestrel-expand: internal error\n");
  }
  if (std::fflush(stdout) != 0 && status == 0) status = 1;
  return status;
}
