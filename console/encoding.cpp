#include "encoding.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace console {

bool LocaleIsUtf8() {
  // The character set of the locale's LC_CTYPE, read from the environment as setlocale would
  // choose it, without loading any locale data: the first of LC_ALL, LC_CTYPE and LANG that is
  // set decides.
  static const bool utf8 = [] {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (!value || !*value) continue;
      std::string v;
      for (const char* p = value; *p; ++p)
        if (*p != '-' && *p != '_')
          v += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
      return v.find(".utf8") != std::string::npos;
    }
    return false;
  }();
  return utf8;
}

}  // namespace console
