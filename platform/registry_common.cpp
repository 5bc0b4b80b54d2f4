#include "platform/registry_common.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/registry_file.h"

namespace vt::platform {
namespace {

bool fits(std::size_t length, std::uint32_t bufferSize) { return length < bufferSize; }

std::uint32_t sizeWithZero(std::size_t length) {
    return length >= UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(length + 1);
}

void copyWithZero(char* out, const std::string& text) {
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

}  // namespace

std::vector<std::string> splitRegistryPath(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

RegistryStatus RegistryKey::open(RegistryRoot root, std::string_view path, RegistryKey& key) {
    return openPath(root, splitRegistryPath(path), key);
}

RegistryStatus RegistryKey::openSubkey(std::string_view path, RegistryKey& key) const {
    if (!open_) return RegistryStatus::Failed;
    std::vector<std::string> parts = path_;
    for (std::string& part : splitRegistryPath(path)) parts.push_back(std::move(part));
    // By value: key may be this key.
    return openPath(root_, std::move(parts), key);
}

RegistryStatus answerRegistryName(const std::string& text, char* name, std::uint32_t& nameSize) {
    if (!fits(text.size(), nameSize)) {
        nameSize = sizeWithZero(text.size());
        return RegistryStatus::MoreData;
    }
    copyWithZero(name, text);
    nameSize = static_cast<std::uint32_t>(text.size());
    return RegistryStatus::Ok;
}

RegistryStatus answerRegistryValue(const std::string& valueName, const std::string& valueData, char* name,
                                   std::uint32_t& nameSize, char* data, std::uint32_t& dataSize) {
    const bool nameFits = fits(valueName.size(), nameSize);
    const bool dataFits = !data || fits(valueData.size(), dataSize);
    if (!nameFits || !dataFits) {
        nameSize = sizeWithZero(valueName.size());
        dataSize = sizeWithZero(valueData.size());
        return RegistryStatus::MoreData;
    }
    copyWithZero(name, valueName);
    nameSize = static_cast<std::uint32_t>(valueName.size());
    if (data) copyWithZero(data, valueData);
    dataSize = sizeWithZero(valueData.size());
    return RegistryStatus::Ok;
}

RegistryStatus answerRegistryData(const std::string& text, char* data, std::uint32_t& dataSize) {
    if (data && !fits(text.size(), dataSize)) {
        dataSize = sizeWithZero(text.size());
        return RegistryStatus::MoreData;
    }
    if (data) copyWithZero(data, text);
    dataSize = sizeWithZero(text.size());
    return RegistryStatus::Ok;
}

RegistryStatus readRegistryTreeByItems(const RegistryKey& key, RegistryNode& tree) {
    if (!key.isOpen()) return RegistryStatus::Failed;
    tree.children.clear();
    tree.values.clear();
    std::string name(256, '\0');
    std::string data(256, '\0');
    for (std::uint32_t index = 0;; ++index) {
        std::uint32_t nameSize = static_cast<std::uint32_t>(name.size());
        RegistryStatus status = key.enumSubkey(index, name.data(), nameSize);
        if (status == RegistryStatus::MoreData) {
            name.resize(nameSize);
            status = key.enumSubkey(index, name.data(), nameSize);
        }
        if (status != RegistryStatus::Ok) break;
        RegistryKey child;
        const std::string childName(name.data(), nameSize);
        if (key.openSubkey(childName, child) != RegistryStatus::Ok) continue;
        RegistryNode node{childName, {}, {}};
        if (readRegistryTreeByItems(child, node) != RegistryStatus::Ok) continue;
        tree.children.push_back(std::move(node));
    }
    for (std::uint32_t index = 0;; ++index) {
        std::uint32_t nameSize = static_cast<std::uint32_t>(name.size());
        std::uint32_t dataSize = static_cast<std::uint32_t>(data.size());
        RegistryStatus status = key.enumValue(index, name.data(), nameSize, data.data(), dataSize);
        if (status == RegistryStatus::MoreData) {
            name.resize(std::max<std::size_t>(name.size(), nameSize));
            data.resize(std::max<std::size_t>(data.size(), dataSize));
            nameSize = static_cast<std::uint32_t>(name.size());
            dataSize = static_cast<std::uint32_t>(data.size());
            status = key.enumValue(index, name.data(), nameSize, data.data(), dataSize);
        }
        if (status != RegistryStatus::Ok || dataSize == 0) break;
        tree.values.emplace_back(std::string(name.data(), nameSize), std::string(data.data(), dataSize - 1));
    }
    return RegistryStatus::Ok;
}

}  // namespace vt::platform
