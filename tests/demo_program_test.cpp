// demo without a terminal, and the source the generator writes for its screen image.
#include <gtest/gtest.h>

#include "image_rows.h"
#include "programs.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

// Runs demo and the generator without a terminal, each in a temporary directory, and compares
// demo's captured output and the generated BASIC file with expected text exactly.
TEST(Demo, WithoutATerminalWritesTheFormsScreenImage) {
  TempDir dir;
  const RunResult r = RunProgram({kDemo}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  std::string expected;
  std::vector<std::string> rows = ImageRows(ReadFile(kSourceDir + "/demo/customer.txt"));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  // Only trailing empty rows were dropped, so blank rows between fields still count, and the last
  // kept row ends in a newline too.
  for (const auto& row : rows) expected += row + "\n";
  EXPECT_EQ(r.out, expected);
}

TEST(Demo, GeneratedSourceMatchesTheGoldenFile) {
  TempDir dir;
  const RunResult r = RunProgram({kQorscreen, kSourceDir + "/demo/customer.txt", "CUSTOMER.BAS"},
                                 dir.path().string());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(dir.Read("CUSTOMER.BAS"), ReadFile(kSourceDir + "/tests/golden/customer.bas"));
}

}  // namespace
