/*
 * Tells the two picture formats apart by signature and hands the file to the matching reader;
 * `picture` changes only on success.
 */
#include "tools/read_picture.h"

#include <vector>

#include "machine/host/read_file.h"
#include "mag/header.h"
#include "mag/picture.h"
#include "tools/png_picture.h"

namespace tools {

bool read_picture(const std::string& path, Picture& picture, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!machine::read_file(path, 4u << 20, bytes, error)) return false;
    if (mag::has_signature(bytes)) {
        Picture decoded;
        if (!mag::decode_picture(bytes, decoded, error)) return false;
        // A 256-colour MAG that uses few colours may still go onto the 16-colour screen.
        if (decoded.screen == machine::ScreenMode::colours256) choose_screen(decoded);
        picture = std::move(decoded);
        return true;
    }
    if (!has_png_signature(bytes)) {
        error = "is neither a PNG nor a MAG picture";
        return false;
    }
    // The bytes served only for the signature here; the PNG reader opens the path again itself.
    return read_png_picture(path, picture, error);
}

}  // namespace tools
