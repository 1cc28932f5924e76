#pragma once
// Texts written into a file that a spreadsheet program opens: a text that the
// program would take for a formula gets a leading apostrophe, which shows it
// as text (the defence against CSV injection). Captured texts keep their
// bytes everywhere else; only the writers of such files call this.
#include <string>
#include <string_view>

namespace dp {

// True when a spreadsheet could run `text` as a formula: its first character,
// after any ASCII blanks or control characters, ideographic spaces (U+3000)
// and apostrophes, is "=", "+", "-", "@", a tab or a CR, or the full-width
// form of one of the four signs ("＝", "＋", "－", "＠"), and the text is not a
// plain decimal number such as "-5" or "-0.50" (which a spreadsheet reads as
// that number).
bool SpreadsheetCouldRun(std::string_view text);

// The text with one apostrophe in front when SpreadsheetCouldRun, else the
// text as it is. Every CSV writer passes each field through this (numbers,
// date-times, ids and addresses the tool writes never change).
std::string SpreadsheetSafeText(std::string_view text);

// The inverse, for every field read back from such a file: removes the one
// leading apostrophe that SpreadsheetSafeText added (an apostrophe followed
// by a text that SpreadsheetCouldRun); any other text is returned as it is.
// UndoSpreadsheetSafeText(SpreadsheetSafeText(t)) == t for every t, and a
// text that SpreadsheetSafeText leaves alone is never changed here.
std::string UndoSpreadsheetSafeText(std::string_view text);

}  // namespace dp
