# Test sources left out of the Windows build, each for what Windows lacks. What they check is
# covered there by tests/windows (the platform twins) and by scripts/test --windows (the tools'
# output compared byte for byte with the Linux build's).
set(VELTRASCO_WINDOWS_SKIPPED_TESTS
  # resource limits (RLIMIT), POSIX modes, symbolic links, FIFOs, fork and kill
  platform/files_test.cpp
  # the registry file, its flock and RLIMIT: Windows has the system registry
  platform/registry_test.cpp
  # abstract AF_UNIX sockets and SO_PEERCRED
  platform/instance_test.cpp
  # XDG variables and the password database
  platform/special_folders_test.cpp
  # xdg-open and posix_spawn's argument vector
  platform/shell_test.cpp
  # a test server on POSIX sockets
  platform/http_test.cpp
  platform/test_http_server.cpp
  # inotify and sysfs
  database/storage_test.cpp
  # fork and waitpid around kills at each disk step
  database/data_commit_test.cpp
  io/app_settings_test.cpp
  # run the tool with posix_spawn; the tool's output is compared in scripts/test --windows
  genetic/cli_optimize_test.cpp
  genetic/unseen_days_test.cpp
  backtest/cli_backtest_test.cpp)

# Single cases left out, per test program (GoogleTest filter patterns, ":" between them).
set(VELTRASCO_WINDOWS_SKIPPED_CASES_io_test
  # the registry file: its text, its one replacement per flush; and values enumerating in the
  # order they were made, which Windows keeps and Wine does not (it sorts them by name)
  "SettingsStoreTest.AFlushThatCannotWriteTellsWhyAndLeavesTheFileWhole:SettingsStoreTest.AnOddSettingsFileKeepsEveryValueItCanRead:SettingsStoreTest.FlushWritesEveryModifiedValueInOneReplacement:SettingsStoreTest.ValueThatDoesNotFitEndsItsKeysValues")
# settings files written as text, and a flush kept from its folder by a file in the way
string(APPEND VELTRASCO_WINDOWS_SKIPPED_CASES_io_test
  ":SettingsStoreTest.AFailedFlushKeepsItsChangesForTheNextOne:SettingsStoreTest.LoadingInOneRead*"
  ":SettingsStoreTest.AKeyNamedOnlyByBackslashesIsPassedOver")
set(VELTRASCO_WINDOWS_SKIPPED_CASES_genetic_test
  # expects std::filesystem's backslashes; the program's paths use "/" on both systems
  "SeedPathTest.FormedInTheDataFolderAndNeverTouched")
