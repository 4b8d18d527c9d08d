// The rows PC-BASIC shows for an image: converted by qorscreen --number, loaded as a user loads
// the file, and run.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "basic.h"
#include "programs.h"
#include "run_program.h"
#include "temp_dir.h"

inline std::vector<std::string> BasicRowsFor(const std::string& image) {
  TempDir dir;
  dir.Write("image.txt", image);
  const RunResult r =
      RunProgram({kQorscreen, "--number", "image.txt", "image.bas"}, dir.path().string());
  if (r.status != 0) throw std::runtime_error("qorscreen failed: " + r.out);
  return LoadAndRunInBasic(dir.path().string(), "image.bas");
}
