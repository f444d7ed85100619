// SPDX-License-Identifier: MIT
// Tables as CSV, the way every table Kelvara writes is made: UTF-8, cells
// separated by commas, each row ended by CR LF, as RFC 4180 has it. A cell
// that holds a comma, a quote or a line end is quoted, its quotes doubled.
// Standard library only.
#ifndef KELVARA_IO_CSV_H_
#define KELVARA_IO_CSV_H_

#include <string>
#include <string_view>
#include <vector>

#include "io/status.h"

namespace kelvara {

// One cell as it is written.
std::string CsvField(const std::string& text);

// One row: the cells as CsvField writes them, joined by commas, and CR LF.
std::string CsvRow(const std::vector<std::string>& cells);

// Reads a table written as above (a row may also end in LF alone, and the
// last row need not end at all). `name` names the file in messages.
// Errors: "NAME:LINE: a quoted cell is not closed" and "NAME:LINE: a quoted
// cell is followed by 'x'", where LINE is the line the row starts on.
Status ReadCsv(std::string_view text, const std::string& name, std::vector<std::vector<std::string>>* rows);

}  // namespace kelvara

#endif  // KELVARA_IO_CSV_H_
