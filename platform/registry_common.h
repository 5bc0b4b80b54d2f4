#pragma once
// The registry's portable half, shared by the file store and the Windows one: key paths and
// the answers into callers' buffers (a size that counts the closing zero, MoreData when short).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace vt::platform {

// "A\\B\\\\C" as {"A", "B", "C"}: empty steps are dropped.
std::vector<std::string> splitRegistryPath(std::string_view path);

// A subkey's name into name, nameSize set to its length; MoreData with the size it needs.
RegistryStatus answerRegistryName(const std::string& text, char* name, std::uint32_t& nameSize);
// A value's name and data (data may be null: only its size is asked for).
RegistryStatus answerRegistryValue(const std::string& valueName, const std::string& valueData, char* name,
                                   std::uint32_t& nameSize, char* data, std::uint32_t& dataSize);
// A value's data alone, as the buffer form of queryValue.
RegistryStatus answerRegistryData(const std::string& text, char* data, std::uint32_t& dataSize);

// readTree through the key's item-by-item operations, for a store where each item is cheap to
// ask for: a subkey that cannot be opened is left out, and a key's values end at the first
// that cannot be read.
RegistryStatus readRegistryTreeByItems(const RegistryKey& key, RegistryNode& tree);

}  // namespace vt::platform
