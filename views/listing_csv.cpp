/*
 * Builds the export text by walking kListingColumns, once for the titles and once per entry, so
 * column order and quoting follow that table.
 */
#include "views/listing_csv.h"

#include "database/stock_entry.h"
#include "views/listing_columns.h"

namespace vt {

namespace {

void appendQuoted(TextString& out, const TextString& text) {
    out.AppendChar('"');
    for (int32_t i = 0; i < text.length(); ++i) {
        const char ch = text.At(i);
        // The text 5" Pipe is written as "5"" Pipe".
        if (ch == '"') out.AppendChar('"');
        out.AppendChar(ch);
    }
    out.AppendChar('"');
}

} // namespace

void appendListingCsv(TextString& out, const ObjectList& entries) {
    for (int32_t c = 0; c < kColumnCount; ++c) {
        if (c > 0) out.AppendChar(',');
        out.AppendChar('"');
        // Titles skip the doubling done by appendQuoted, so they must hold no double quote.
        out.Append(kListingColumns[c].title);
        out.AppendChar('"');
    }
    out.Append("\r\n");
    for (BaseObject* item : entries) {
        // The cast is unchecked: the list must hold nothing but StockEntry objects.
        auto* entry = static_cast<StockEntry*>(item);
        for (int32_t c = 0; c < kColumnCount; ++c) {
            if (c > 0) out.AppendChar(',');
            const TextString& text = entry->formatCell(c);
            if (kListingColumns[c].quotedInCsv) {
                appendQuoted(out, text);
            } else {
                out.Append(text);
            }
        }
        out.Append("\r\n");
    }
}

} // namespace vt
