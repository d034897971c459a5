/*
 * Collects warnings up to a limit and counts the rest: after 23 additions, lines() ends with "3
 * more warnings".
 */
#include "kiss/notes.h"

namespace kiss {

void Notes::add(std::string note) {
    if (kept_.size() < kept_at_most)
        kept_.push_back(std::move(note));
    else
        ++dropped_;
}

std::vector<std::string> Notes::lines() const {
    std::vector<std::string> all = kept_;
    if (dropped_) all.push_back(std::to_string(dropped_) + " more warnings");
    return all;
}

}  // namespace kiss
