#pragma once
// veltrasco-feed serve: a static HTTP server for a feed folder, the stand-in data server.
namespace vt::feed {

// argc/argv hold the arguments after "serve". Returns the exit status: 0 after a stop by
// SIGINT or SIGTERM, 1 when it cannot serve, 2 on bad arguments.
int runServe(int argc, char** argv);

} // namespace vt::feed
