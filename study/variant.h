// SPDX-License-Identifier: MIT
// Variants of a Geom file: values set by name, checked as the dialog's CREATE
// checks them, and generated exactly as they would be once written to a Geom
// file. Standard library only.
//
// A variant starts from its Geom file as LOAD from Old FILE loads it
// (LoadBase), takes the values set (ApplySettings), and is refused in
// CREATE's words (GeomCreateRefusals) before anything is generated. Its model
// is generated from the text SaveGeomFile would write for it, so a variant is
// byte for byte the model of the Geom file `--save-geom` writes, and its
// reals are the values that file holds (7 significant digits).
#ifndef KELVARA_STUDY_VARIANT_H_
#define KELVARA_STUDY_VARIANT_H_

#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis_file/analysis_reader.h"
#include "io/status.h"
#include "model/model_tables.h"
#include "model/model_warnings.h"
#include "model/parameter_names.h"
#include "model/parameter_set.h"

namespace kelvara {

// A Geom file loaded as the dialog loads it.
struct BaseDeck {
  ParameterSet ps;            // geom_file names the file
  unsigned rows_present = 0;  // bit K-1: the file holds material row K
  // Its lines that hold more values than were read from them: every
  // variant inherits what they left unread.
  std::vector<GeomLineNote> notes;
};

// Loads the Geom file at `path`. Errors name the file and the line.
Status LoadBase(const std::string& path, BaseDeck* out);

// One value to set: a name and the text to read for it. `source` names it in
// messages ("--set H=4,5").
struct SettingValue {
  const ParameterName* name = nullptr;
  std::string text;
  std::string source;
};

// Sets each value in order (SetParameter). On failure ps may hold the values
// set before the one refused.
Status ApplySettings(ParameterSet& ps, const std::vector<SettingValue>& values);

// The file name of a variant: the Geom file's name without its extension,
// then for each value an underscore, its name, an underscore and the value
// as the Geom file stores it without a final point (4 for 4.), and ".dat":
// deck_H_4.5_NM_10.dat, deck_H0_50.dat. No name and no stored number holds
// an underscore, so each pair reads one way (H0 50 never as H 050). An
// empty value adds the name alone.
std::string VariantFileName(std::string_view geom_stem,
                            const std::vector<std::pair<std::string_view, std::string>>& values);

// The model of a variant and its Analysis geometry file.
struct GeneratedVariant {
  ParameterSet ps;  // as generated: derived fields set
  ModelTables tables;
  std::string analysis_text;  // the whole file, its end line naming analysis_file
};

// Generates the variant ps (which must pass GeomCreateRefusals) as the Geom
// file GeomFileText(ps) gives it, into out, with analysis_file naming the
// file the text is for and `now` on its date line. Topology's node-count
// report goes to `report`.
Status GenerateVariant(const ParameterSet& ps, const std::string& analysis_file, const std::tm& now,
                       std::ostream& report, GeneratedVariant* out);

// The model the preview would read from the variant's file: the text read
// back by the reader every other program uses.
Status ReadBackVariant(const GeneratedVariant& variant, AnalysisModel* model);

}  // namespace kelvara

#endif  // KELVARA_STUDY_VARIANT_H_
