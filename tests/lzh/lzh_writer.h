// LZH archives made by the tests: stored entries (-lh0-), folders and links (-lhd-, a link
// "NAME|TARGET" with a Unix mode, level 2 only) with headers of level 0, 1 or 2, as the archivers
// of the time wrote them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lzh/crc16.h"

namespace test_support {

struct LzhEntry {
    std::string name;  // '/' between folders, as stored
    std::string data;
    enum Kind { file, folder, link } kind = file;
    std::string target;  // of a link
};

class LzhWriter {
  public:
    explicit LzhWriter(int level = 2) : level_(level) {}

    LzhWriter& file(const std::string& name, const std::string& data) {
        return add({name, data, LzhEntry::file, {}});
    }
    LzhWriter& folder(const std::string& name) { return add({name, {}, LzhEntry::folder, {}}); }
    LzhWriter& link(const std::string& name, const std::string& target) {
        return add({name, {}, LzhEntry::link, target});
    }
    LzhWriter& add(const LzhEntry& entry) {
        entries_.push_back(entry);
        return *this;
    }

    // The archive, with the zero byte that ends it.
    std::string bytes() const {
        std::string out;
        for (const LzhEntry& entry : entries_) {
            out += header(entry);
            out += entry.data;
        }
        return out + '\0';
    }

  private:
    static void put16(std::string& s, std::size_t v) {
        s += char(v & 0xff);
        s += char((v >> 8) & 0xff);
    }
    static void put32(std::string& s, std::size_t v) {
        put16(s, v & 0xffff);
        put16(s, v >> 16);
    }
    static uint16_t crc_of(const std::string& data) {
        return lzh::crc16(0, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    static std::string method(const LzhEntry& e) {
        return e.kind == LzhEntry::file ? "-lh0-" : "-lhd-";
    }

    // Level 2: the name in extended headers, the folder part in its own, its parts ended by
    // 0xff; a link also has the Unix mode of one.
    std::string level2_header(const LzhEntry& e) const {
        std::string folder, file = e.name;
        if (const std::size_t slash = e.name.rfind('/'); slash != std::string::npos) {
            folder = e.name.substr(0, slash + 1);
            file = e.name.substr(slash + 1);
        }
        if (e.kind == LzhEntry::folder) {
            folder = e.name + "/";
            file.clear();
        }
        if (e.kind == LzhEntry::link) file += "|" + e.target;
        for (char& c : folder)
            if (c == '/') c = char(0xff);
        std::string ext;  // each: its size, type and body; the next one's size follows the body
        auto extension = [&](uint8_t type, const std::string& body) {
            put16(ext, 3 + body.size());
            ext += char(type);
            ext += body;
        };
        if (!file.empty()) extension(0x01, file);
        if (!folder.empty()) extension(0x02, folder);
        if (e.kind == LzhEntry::link) {
            std::string mode;
            put16(mode, 0120777);
            extension(0x50, mode);
        }
        std::string base = method(e);
        put32(base, e.data.size());
        put32(base, e.data.size());
        put32(base, 0x5f000000);  // the time
        base += char(0x20);
        base += char(2);
        put16(base, crc_of(e.data));
        base += 'U';
        const std::string chain = ext.substr(2) + std::string(2, '\0');
        const std::size_t total = 2 + base.size() + 2 + chain.size();
        // A header whose size has a low byte of 0 would read as the archive's end: one more.
        const std::string pad((total & 0xff) == 0 ? 1 : 0, '\0');
        std::string h;
        put16(h, total + pad.size());
        h += base;
        h += ext.substr(0, 2);
        return h + chain + pad;
    }

    // Levels 0 and 1: the name in the base header, a folder's ended by '/', the header's size
    // in its first byte and the sum of its bytes in the second; level 1 adds the system and no
    // extended header.
    std::string header(const LzhEntry& e) const {
        if (level_ == 2 || e.kind == LzhEntry::link) return level2_header(e);
        const std::string name = e.kind == LzhEntry::folder ? e.name + "/" : e.name;
        std::string base = method(e);
        put32(base, e.data.size());
        put32(base, e.data.size());
        put32(base, 0x5a210000);  // the DOS time
        base += char(0x20);
        base += char(level_);
        base += char(name.size());
        base += name;
        put16(base, crc_of(e.data));
        if (level_ == 1) base += std::string("U") + std::string(2, '\0');
        unsigned sum = 0;
        for (char c : base) sum += uint8_t(c);
        return std::string(1, char(base.size())) + char(sum & 0xff) + base;
    }

    int level_;
    std::vector<LzhEntry> entries_;
};

}  // namespace test_support
