// Writes zav(6) from its template: the host options' section goes in at the marker line, made
// from the same table as zav --help; with a language, in that language from the build's
// catalogues (LOCALE_DIR/LANGUAGE/LC_MESSAGES/zav.mo).
//   zav_page TEMPLATE PAGE [LOCALE_DIR LANGUAGE]
#include <libintl.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host/host_options.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::cerr << "usage: zav_page TEMPLATE PAGE [LOCALE_DIR LANGUAGE]\n";
    return 2;
  }
  zav::host::Translation translation;
  if (argc == 5) {
    // gettext follows LANGUAGE in any locale but C; C.UTF-8 is always there.
    setenv("LANGUAGE", argv[4], 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    bindtextdomain("zav", argv[3]);
    translation = [](const char* english) { return dgettext("zav", english); };
  }
  constexpr std::string_view marker = ".\\\" The host options, made from their table";
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "zav_page: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream page;
  bool placed = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(marker)) {
      page << zav::host::man_options_section(translation);
      placed = true;
    } else {
      page << line << "\n";
    }
  }
  if (!placed) {
    std::cerr << "zav_page: no line for the host options in " << argv[1] << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << page.str();
  out.close();
  if (!out) {
    std::cerr << "zav_page: cannot write " << argv[2] << "\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
