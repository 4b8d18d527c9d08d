// The programs the tests run and the tree they come from, by name. The build hands their places
// over as compile definitions to every target that links built_programs; this header is the one
// place that reads them.
#pragma once

#include <string>

#if !defined(QORSCREEN_BIN) || !defined(DEMO_BIN) || !defined(PROBE_BIN) || \
    !defined(SOURCE_DIR) || !defined(QORSCREEN_VERSION)
#error "programs.h needs the definitions of built_programs: link that target"
#endif

// The generator, the sample form program, and the console probe of tests/support.
inline const std::string kQorscreen = QORSCREEN_BIN;
inline const std::string kDemo = DEMO_BIN;
inline const std::string kProbe = PROBE_BIN;
// The project's source tree, for the files checked in beside the tests (demo/customer.txt,
// tests/golden/, docs/, README.md, scripts/).
inline const std::string kSourceDir = SOURCE_DIR;
// The version the build gives the programs.
inline const std::string kVersion = QORSCREEN_VERSION;
// Whether the programs and tests run under the sanitizers, whose runtime needs file descriptors
// and threads of its own.
#ifdef QORSCREEN_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
