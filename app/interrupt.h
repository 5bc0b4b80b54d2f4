#pragma once
// SIGINT and SIGTERM as the program's own flag: unlike the platform's stop request (which
// --exit-after-start also raises to decline dialogs), this one means "end now", so waits on
// the network and long work give up at once.
namespace vt {

// Safe in a signal handler: it only sets a flag.
void NoteInterrupt() noexcept;
bool Interrupted() noexcept;
void ClearInterrupt() noexcept;

}  // namespace vt
