// Build-time tool: turns the resource files named in a list into a C++ source holding their
// bytes and the table that platform/resources.h describes.
//
//   embed_resources <output.cpp> <list> [<function>]
//
// The table is returned by vt::platform::embeddedResourceTable, or by the named function
// (declared here, in namespace vt::platform) for a table of a test's own.
// Each line of the list is TYPE <tab> NAME <tab> PATH. The bytes go into string literals
// (octal escapes for anything not plainly printable), which compilers read far faster than
// a list of numbers.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string type;
    std::string name;
    std::string path;
};

void appendLiteralBytes(std::string& out, const char* data, std::size_t size) {
    static const char octal[] = "01234567";
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            // Always three digits, so that a digit after the escape is not taken into it.
            out += '\\';
            out += octal[(c >> 6) & 7];
            out += octal[(c >> 3) & 7];
            out += octal[c & 7];
        }
    }
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    appendLiteralBytes(out, text.data(), text.size());
    return out + "\"";
}

bool readList(const char* listPath, std::vector<Item>& items) {
    std::ifstream in(listPath, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::size_t a = line.find('\t');
        std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) return false;
        items.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: embed_resources <output.cpp> <list> [<function>]\n";
        return 2;
    }
    std::vector<Item> items;
    if (!readList(argv[2], items)) {
        std::cerr << "embed_resources: cannot read the list " << argv[2] << "\n";
        return 1;
    }

    std::string out;
    out += "// Generated at build time from the files under resources/. Do not edit.\n";
    out += "#include \"platform/resources.h\"\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::ifstream file(items[i].path, std::ios::binary);
        if (!file) {
            std::cerr << "embed_resources: cannot read " << items[i].path << "\n";
            return 1;
        }
        std::ostringstream content;
        content << file.rdbuf();
        const std::string bytes = content.str();
        out += "// " + items[i].type + "/" + items[i].name + ", " + std::to_string(bytes.size()) + " bytes\n";
        out += "alignas(16) const unsigned char resource" + std::to_string(i) + "[] =";
        if (bytes.empty()) out += " \"\"";
        for (std::size_t at = 0; at < bytes.size(); at += 96) {
            out += "\n    \"";
            appendLiteralBytes(out, bytes.data() + at, std::min<std::size_t>(96, bytes.size() - at));
            out += '"';
        }
        out += ";\n\n";
    }
    if (!items.empty()) {
        out += "const vt::platform::ResourceEntry kEntries[] = {\n";
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string array = "resource" + std::to_string(i);
            out += "    {" + quoted(items[i].name) + ", " + quoted(items[i].type) + ", " + array + ", sizeof " +
                   array + " - 1},\n";
        }
        out += "};\n\n";
    }
    out += "}  // namespace\n\n";
    const std::string function = argc == 4 ? argv[3] : "embeddedResourceTable";
    if (argc == 4) out += "namespace vt::platform {\nResourceTable " + function + "();\n}\n\n";
    out += "vt::platform::ResourceTable vt::platform::" + function + "() {\n";
    out += items.empty() ? "    return {};\n" : "    return {kEntries, sizeof kEntries / sizeof kEntries[0]};\n";
    out += "}\n";

    // Written whole or not at all, so that a failed run leaves no half source behind.
    const std::string target = argv[1];
    const std::string temp = target + ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << out;
        if (!file.flush()) {
            std::cerr << "embed_resources: cannot write " << temp << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::cerr << "embed_resources: cannot write " << target << "\n";
        return 1;
    }
    return 0;
}
