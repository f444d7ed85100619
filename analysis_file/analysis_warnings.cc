// SPDX-License-Identifier: MIT
#include "analysis_file/analysis_warnings.h"

#include "model/model_warnings.h"

namespace kelvara {
namespace {

// The model read, as the warnings see it.
class ReadGeometry final : public ModelGeometry {
 public:
  // Keeps only a reference to the model, so it must not outlive it; AnalysisModelWarnings gives
  // ModelWarnings a temporary that lasts just for that one call.
  explicit ReadGeometry(const AnalysisModel& model) : m_(model) {}

  // Counts are the vectors' sizes, and the numbers passed to the accessors below are 1-based,
  // because AnalysisModel::Node, Element and Group index n - 1 with no range check.
  std::int32_t NodeCount() const override { return static_cast<std::int32_t>(m_.nodes.size()); }
  double NodeX(std::int32_t n) const override { return m_.Node(n).x; }
  double NodeY(std::int32_t n) const override { return m_.Node(n).y; }
  std::int32_t ElementCount() const override { return static_cast<std::int32_t>(m_.elements.size()); }
  std::int32_t ElementNode1(std::int32_t e) const override { return m_.Element(e).node1; }
  std::int32_t ElementNode2(std::int32_t e) const override { return m_.Element(e).node2; }
  std::int32_t ElementGroup(std::int32_t e) const override { return m_.Element(e).group; }
  std::int32_t GroupCount() const override { return static_cast<std::int32_t>(m_.groups.size()); }
  float GroupForce(std::int32_t g) const override { return m_.Group(g).force; }
  std::string ForceUnit() const override { return m_.unit_force; }

 private:
  const AnalysisModel& m_;
};

}  // namespace

// Reads the model only: its warnings field is neither read nor set here, and ReadModel stores the
// result in it.
std::vector<std::string> AnalysisModelWarnings(const AnalysisModel& model) {
  return ModelWarnings(ReadGeometry(model));
}

}  // namespace kelvara
