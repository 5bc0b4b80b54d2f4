/*
 * Holds one flag that stays raised until ClearInterrupt.
 */
#include "app/interrupt.h"

#include <csignal>

namespace vt {
namespace {

// A signal handler can write this type in one piece.
volatile std::sig_atomic_t interruptFlag = 0;

}  // namespace

void NoteInterrupt() noexcept { interruptFlag = 1; }
bool Interrupted() noexcept { return interruptFlag != 0; }
void ClearInterrupt() noexcept { interruptFlag = 0; }

}  // namespace vt
