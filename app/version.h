#pragma once
// The program's own version and the vendor's addresses.
#include <cstdint>

namespace vt {

inline constexpr const char* kProgramVersion = "1.4";
// The status bar's version field: "Version 1.4" in a part this wide.
inline constexpr const char* kVersionFieldPrefix = "Version ";
inline constexpr int32_t kVersionFieldWidth = 120;

inline constexpr const char* kProgramTitle = "Veltrasco";
inline constexpr const char* kWindowClassTitle = "VELTRASCO";

// The vendor's web site. The download page is where the update notice and the Support page send
// the user for a new version.
inline constexpr const char* kVendorHomePage = "http://www.kvr-software.example/";
inline constexpr const char* kVendorHomeCaption = "www.kvr-software.example";
inline constexpr const char* kVendorDownloadPage = "http://www.kvr-software.example/veltrasco-download.asp";
inline constexpr const char* kMakerNotice =
    "Copyright (C) KVR Software. All rights reserved. Stock data is provided as is; "
    "scores and simulated trades are no advice to buy or sell.";

}  // namespace vt
