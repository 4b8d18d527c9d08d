// The README's pictures show the programs as they are now.
#include <gtest/gtest.h>

#include "programs.h"
#include "screen_svg.h"
#include "temp_dir.h"

TEST(Pictures, CheckedInPicturesAreCurrent) {
  for (const auto& [name, svg] : ReadmePictures()) {
    const std::string checkedIn = ReadFile(kSourceDir + "/docs/" + name);
    EXPECT_EQ(checkedIn, svg) << "docs/" << name << " is stale: run bash scripts/pictures.sh";
  }
}
