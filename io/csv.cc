// SPDX-License-Identifier: MIT
#include "io/csv.h"

namespace kelvara {

// Quotes only when needed: text without a comma, quote, CR or LF is returned as it is; otherwise
// each quote is doubled inside the added quotes, so a"b becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// An empty vector still gives a row of its own: just CR LF.
std::string CsvRow(const std::vector<std::string>& cells) {
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) row += ',';
    row += CsvField(cells[i]);
  }
  return row + "\r\n";
}

// *rows is replaced only when the whole text reads; an error leaves it as it was, and empty text
// gives no rows.
Status ReadCsv(std::string_view text, const std::string& name, std::vector<std::vector<std::string>>* rows) {
  std::vector<std::vector<std::string>> read;
  std::size_t at = 0;
  int line = 1;
  while (at < text.size()) {
    // Kept apart from `line` because a quoted cell may span lines, and messages name the line the
    // row starts on.
    const int row_line = line;
    std::vector<std::string> row;
    for (;;) {
      std::string cell;
      if (at < text.size() && text[at] == '"') {
        ++at;
        for (;;) {
          if (at >= text.size()) return Status::Error(name, row_line, "a quoted cell is not closed");
          const char c = text[at++];
          if (c == '"') {
            if (at < text.size() && text[at] == '"') {
              cell += '"';
              ++at;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          cell += c;
        }
        // Only a comma, a line end or the end of the text may follow a closing quote: "ab"c is
        // refused, naming 'c'.
        if (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
          return Status::Error(name, row_line, "a quoted cell is followed by '" + std::string(1, text[at]) + "'");
        }
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') cell += text[at++];
      }
      row.push_back(std::move(cell));
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      break;
    }
    // A lone CR, CR LF or LF ends the row; a blank line reads as a row of one empty cell.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    ++line;
    read.push_back(std::move(row));
  }
  *rows = std::move(read);
  return Status::Ok();
}

}  // namespace kelvara
