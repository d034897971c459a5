// Writes an LZH archive for the whole-program tests.
//   make_lzh OUT.lzh [-0|-1|-2] [-cut N] ENTRY...
// ENTRY: NAME=@FILE (the file's bytes), NAME=TEXT, NAME/ (a folder) or NAME->TARGET (a link).
// -cut N leaves the last N bytes out, as a download cut short does.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "lzh_writer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: make_lzh OUT.lzh [-0|-1|-2] [-cut N] ENTRY...\n", stderr);
        return 2;
    }
    int level = 2;
    std::size_t cut = 0;
    int i = 2;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string option = argv[i];
        if (option == "-cut" && i + 1 < argc)
            cut = std::strtoul(argv[++i], nullptr, 10);
        else
            level = std::atoi(argv[i] + 1);
    }
    test_support::LzhWriter writer(level);
    for (; i < argc; ++i) {
        const std::string entry = argv[i];
        if (const std::size_t arrow = entry.find("->"); arrow != std::string::npos) {
            writer.link(entry.substr(0, arrow), entry.substr(arrow + 2));
        } else if (const std::size_t equals = entry.find('='); equals != std::string::npos) {
            std::string data = entry.substr(equals + 1);
            if (data.starts_with('@')) {
                std::ifstream in(data.substr(1), std::ios::binary);
                if (!in) {
                    std::fprintf(stderr, "make_lzh: cannot read %s\n", data.c_str() + 1);
                    return 1;
                }
                data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            writer.file(entry.substr(0, equals), data);
        } else if (entry.ends_with('/')) {
            writer.folder(entry.substr(0, entry.size() - 1));
        } else {
            std::fprintf(stderr, "make_lzh: `%s' is no entry\n", argv[i]);
            return 2;
        }
    }
    std::string bytes = writer.bytes();
    bytes.resize(bytes.size() - std::min(cut, bytes.size()));
    std::ofstream(argv[1], std::ios::binary) << bytes;
    return 0;
}
