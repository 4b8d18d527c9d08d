// The README's pictures show the programs as they are now.
#include <gtest/gtest.h>

#include <fstream>

#include "screen_svg.h"

TEST(Pictures, CheckedInPicturesAreCurrent) {
  for (const auto& [name, svg] : ReadmePictures()) {
    std::ifstream in(std::string(SOURCE_DIR) + "/docs/" + name, std::ios::binary);
    const std::string checkedIn((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(checkedIn, svg) << "docs/" << name << " is stale: run bash scripts/pictures.sh";
  }
}
