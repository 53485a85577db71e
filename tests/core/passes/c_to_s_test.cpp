#include "rubrikon/passes/c_to_s.h"

#include <gtest/gtest.h>

#include "core/support/fixtures.h"

using namespace rubrikon;
using rubrikon::test::face_map;
using rubrikon::test::make_text;
using rubrikon::test::utf8_of;

TEST(CToS, LeavesTextAndFacesAsTheyAreAndReportsNothing) {
  WorkingText t = make_text("Сс сон\r\nСОН с.", "BT.AEx..txeB...");
  const std::string text = utf8_of(t), faces = face_map(t);
  test::ProgressLog log;
  c_to_s(t, log.context());
  EXPECT_EQ(utf8_of(t), text);
  EXPECT_EQ(face_map(t), faces);
  EXPECT_TRUE(log.positions.empty());
}
