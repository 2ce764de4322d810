// The rows with every 4th point worked out ahead must equal the rows that
// evaluate each point when the segment checks ask for it.
#include "platform/filters/transform/sparse_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace fl = crv::platform::filters;

// Smooth stretches, a kink at x = 21.3 and a fast swing past x = 40, so some
// steps are drawn as lines and others are halved down to single pixels.
void Point(int32_t x, int32_t y, double& u, double& v) {
  const double k = std::fabs(x - 21.3);
  u = x + 0.02 * k * std::sqrt(k) + y * 0.1;
  v = y + (x > 40 ? 2 * std::sin(x * 1.7) : 0.001 * x * x);
}

TEST(SparseRows, PointsWorkedOutAheadGiveTheSameRows) {
  auto batch = [](int32_t y, int32_t n, double* u, double* v) {
    for (int32_t j = 0; j < n; ++j) Point(4 * j, y, u[j], v[j]);
  };
  for (const int32_t width : {1, 2, 3, 5, 16, 17, 18, 33, 47, 64, 65, 97}) {
    const auto plain = fl::SparseRows(width, Point), ahead = fl::SparseRows(width, Point, batch);
    std::vector<float> px(width), py(width), ax(width), ay(width);
    for (const int32_t y : {0, 7}) {
      plain(y, px.data(), py.data());
      ahead(y, ax.data(), ay.data());
      EXPECT_EQ(px, ax) << "width " << width << " row " << y;
      EXPECT_EQ(py, ay) << "width " << width << " row " << y;
    }
  }
}

}  // namespace
