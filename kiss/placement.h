// Where the objects of a doll lie on its playfield. An object's frame runs from its origin to
// the far corner of all its cels that loaded, in every set, so that it keeps its shape from set
// to set. Its origin moves back onto the playfield, as the viewers of real dolls move it: on
// each axis the limit is the larger of the playfield's size and the doll's largest frame, so
// that one object larger than the playfield does not pull the others to 0.
#pragma once

#include <span>
#include <vector>

#include "kiss/config.h"
#include "kiss/doll_cels.h"

namespace kiss {

class Placement {
  public:
    // `cels` holds one entry for each cel line of the configuration.
    Placement(const Config& config, std::span<const LoadedCel> cels);

    // The origin of `object` when the set puts it at `origin`.
    Position place(int object, Position origin) const;

  private:
    // The far corner of an object's cels, from its origin.
    struct Frame {
        int width = 0, height = 0;
    };

    std::vector<Frame> frames_;  // by object number
    Frame limit_;
};

}  // namespace kiss
