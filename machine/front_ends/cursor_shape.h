// The mouse driver's cursor: the arrow a front end shows while the driver shows the cursor.
#pragma once

#include <array>
#include <string_view>

namespace machine {

// Hot spot at the top-left: '#' black, 'o' white, ' ' see-through.
constexpr std::array<std::string_view, 17> cursor_arrow{
    "#          ", "##         ", "#o#        ", "#oo#       ", "#ooo#      ", "#oooo#     ",
    "#ooooo#    ", "#oooooo#   ", "#ooooooo#  ", "#oooooooo# ", "#ooooo#####", "#oo#oo#    ",
    "#o# #oo#   ", "##  #oo#   ", "#    #oo#  ", "     #oo#  ", "      ##   ",
};
constexpr int cursor_arrow_width = 11;

}  // namespace machine
