#include "kolva/doll_info.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace kolva {

namespace {

int number_from_environment(const char* variable, int most) {
    const char* text = std::getenv(variable);
    if (!text) return 0;
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || last != end || value < 0 || value > most) return 0;
    return value;
}

}  // namespace

std::optional<DollInfo> doll_from_environment() {
    const char* config = std::getenv(doll_variable);
    if (!config || !*config) return std::nullopt;
    return DollInfo{config, number_from_environment(doll_set_variable, 9),
                    number_from_environment(doll_kcf_variable, 255)};
}

}  // namespace kolva
