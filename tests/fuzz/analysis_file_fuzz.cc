// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as an Analysis geometry file. Reading must end in a
// whole model or a clear Status, never a crash, a hang or undefined
// behaviour, and a model that reads must keep the promises of its contract.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis_file/analysis_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvara::AnalysisModel model;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!kelvara::ReadAnalysisText(text, "fuzz.dat", &model).ok()) return 0;
  if (model.nodes.size() != static_cast<std::size_t>(model.node_count) ||
      model.elements.size() != static_cast<std::size_t>(model.element_count)) {
    std::abort();
  }
  for (const kelvara::AnalysisElement& e : model.elements) {
    if (e.node1 < 1 || e.node1 >= e.node2 || e.node2 > model.node_count) std::abort();
    if (e.group < 1 || e.group > static_cast<std::int32_t>(model.groups.size())) std::abort();
    if (e.material < 1 || e.material > static_cast<std::int32_t>(model.materials.size())) std::abort();
  }
  return 0;
}
