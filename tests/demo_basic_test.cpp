// The form demo paints on a terminal is what the generator's source for demo/customer.txt paints
// in a real BASIC system.
#include <gtest/gtest.h>

#include "basic_rows.h"
#include "programs.h"
#include "pty_term.h"
#include "temp_dir.h"

namespace {

using namespace testing_pty;

class Basic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveBasic()) << "pcbasic is missing: apt-get install python3-pcbasic";
  }
};

TEST_F(Basic, DemoPaintsWhatTheGeneratedSourcePaints) {
  PtyTerm t;
  t.Start({kDemo});
  ASSERT_EQ(t.Wait(), 0);
  const std::vector<std::string> basic = BasicRowsFor(ReadFile(kSourceDir + "/demo/customer.txt"));
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(t.RowText(r), basic[static_cast<std::size_t>(r - 1)]) << r;
}

}  // namespace
