// Kelvara's writer: number text and the Analysis geometry file.
//
//   GeneralRealField, TRIMZEROS, WIDTH, ValueText   number text (number_text.h)
//   WRITE_VESTRAINPUTFILE                           the Analysis geometry file (analysis_file.h)
//
// Every real a file or dialog field shows goes through the number text, so
// the same value always reads the same everywhere.
#ifndef KELVARA_WRITER_WRITER_H_
#define KELVARA_WRITER_WRITER_H_

#include "writer/analysis_file.h"
#include "writer/number_text.h"

#endif  // KELVARA_WRITER_WRITER_H_
