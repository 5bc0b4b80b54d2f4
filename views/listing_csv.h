#pragma once
// The listing as CSV text: the quoted column titles, then one line per entry in list order
// with the eight cell texts, symbol and name quoted, every line ended by CR LF. A double
// quote inside a quoted text is doubled so that a spreadsheet reads the field whole.
#include "core/object_list.h"
#include "core/text_string.h"

namespace vt {

// Appends to out; entries are StockEntry objects (their cell texts are formatted here).
void appendListingCsv(TextString& out, const ObjectList& entries);

} // namespace vt
