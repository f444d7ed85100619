// SPDX-License-Identifier: MIT
#include "study/variant.h"

#include "analysis_file/analysis_file.h"
#include "model/generate.h"
#include "model/geom_file.h"
#include "number_text/number_text.h"

namespace kelvara {

// Reads into a local BaseDeck and moves it into *out only once the path fits and LoadGeomFile
// succeeds, so on any error *out keeps what it held before.
Status LoadBase(const std::string& path, BaseDeck* out) {
  BaseDeck base;
  if (!base.ps.geom_file.TryAssign(path)) return Status::Error(path, 0, "the path is longer than 260 characters");
  const Status s = LoadGeomFile(base.ps, &base.rows_present, &base.notes);
  if (!s.ok()) return s;
  *out = std::move(base);
  return Status::Ok();
}

Status ApplySettings(ParameterSet& ps, const std::vector<SettingValue>& values) {
  for (const SettingValue& v : values) {
    const Status s = SetParameter(ps, *v.name, v.text, v.source);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

// Builds the name piece by piece: each pair adds '_' and the symbol, then, unless the text is
// empty, '_' and the text without its final point. For stem "deck" and pairs (H, "4.") and (NM,
// "10"), this gives deck_H_4_NM_10.dat.
std::string VariantFileName(std::string_view geom_stem,
                            const std::vector<std::pair<std::string_view, std::string>>& values) {
  std::string name(geom_stem);
  for (const auto& [symbol, text] : values) {
    name += '_';
    name += symbol;
    if (text.empty()) continue;
    name += '_';
    name += WithoutFinalPoint(text);
  }
  return name + ".dat";
}

// Works on a local copy and moves it into *out only after both generating and rendering succeed.
// The model is generated from the text of the ps passed in, and analysis_file is set only on the
// copy.
Status GenerateVariant(const ParameterSet& ps, const std::string& analysis_file, const std::tm& now,
                       std::ostream& report, GeneratedVariant* out) {
  GeneratedVariant variant;
  variant.ps = ps;
  if (!variant.ps.analysis_file.TryAssign(analysis_file)) {
    return Status::Error(analysis_file, 0, "the path is longer than 260 characters");
  }
  Status s = GenerateModelFromText(variant.ps, variant.tables, GeomFileText(ps), report);
  if (s.ok()) s = RenderGeneratedText(variant.ps, variant.tables, now, &variant.analysis_text);
  if (!s.ok()) return s;
  *out = std::move(variant);
  return Status::Ok();
}

// The trimmed analysis_file is the name the reader gives in its messages, so a fault in the
// read-back text names the variant's own file.
Status ReadBackVariant(const GeneratedVariant& variant, AnalysisModel* model) {
  return ReadAnalysisText(variant.analysis_text, std::string(variant.ps.analysis_file.Trimmed()), model);
}

}  // namespace kelvara
