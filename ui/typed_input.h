#pragma once
// Reading a number a user typed into a panel's edit: refused text gets a message box naming
// the field and what it takes, and the edit the focus with its text selected, so the user can
// type over it at once.
#include <cstddef>
#include <cstdint>

#include "core/typed_number.h"

namespace vt {

class Panel;

// True with value read as ParseNumber reads it (an empty edit: 0); false after the refusal.
bool readTypedNumber(Panel& panel, int32_t controlId, const NumberField& field, double& value);

// An edit whose text is used only while its option (a check box) is on; option 0: always used.
struct CheckedEdit {
    int32_t edit;
    int32_t option;
    NumberField field;
};

// The edits in use, in order, until one is refused (false).
bool checkTypedEdits(Panel& panel, const CheckedEdit* edits, size_t count);
// The same check without a word to the user.
bool typedEditsValid(const Panel& panel, const CheckedEdit* edits, size_t count);

}  // namespace vt
