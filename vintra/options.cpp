/*
 * Fills `Settings` from the option words and returns the input name. One word carries one option:
 * its second character selects it, and only -g and -p read what follows. An unknown option ends
 * the reading, with earlier options already stored.
 */
#include "vintra/options.h"

#include <cstdlib>

namespace vintra {

namespace {

// Decimal, 0x hexadecimal or 0 octal, kept to 16 bits.
int16_t option_number(const char* text) {
    // Text without digits gives 0, and larger values wrap: 65535 becomes -1.
    long value = std::strtol(text, nullptr, 0);
    return int16_t(uint16_t(static_cast<unsigned long>(value) & 0xffff));
}

}  // namespace

CommandLine read_options(int argc, char** argv, Settings& settings, std::FILE* err) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // A lone "-" counts as an option with no letter and so ends in the usage text.
        if (word[0] != '-') {
            line.input = word;
            break;
        }
        switch (word[1]) {
            case 'a':
                settings.all_sets = 1;
                break;
            case 'g':
                settings.gslevel = word[2] ? option_number(word + 2) : int16_t(1);
                std::fprintf(err, "gslevel %d\n", settings.gslevel);
                break;
            case 'p':
                // Plain -p also turns the screen lookup off; the count then stays at its default 7
                // unless an earlier -p<n> set it.
                settings.use_origin_pixel = 0;
                if (word[2]) settings.rotate_count = option_number(word + 2);
                break;
            case 'v':
                settings.verbose = 1;
                break;
            default:
                print_usage(err);
                line.usage = true;
                return line;
        }
    }
    return line;
}

void print_usage(std::FILE* err) {
    std::fprintf(err, "* vintra %s *\n", "$Revision: 1.6 $");
    std::fputs("  palette rotation filter of the kolva palette editor; see its README\n", err);
    std::fputs("usage : vintra [options] kolvatemp.kcf >kiss.kcf\n", err);
    std::fputs("option :\n", err);
    std::fputs("  -a  : all set convert\n", err);
    std::fputs("  -g  : output new format (with KISS/GS header)\n", err);
    std::fputs("  -g0 : output old format (without KISS/GS header)\n", err);
    std::fputs("  -pn : rotate count (default n = pixel(0,0))\n", err);
    std::fputs("  -v  : verbose\n", err);
}

}  // namespace vintra
