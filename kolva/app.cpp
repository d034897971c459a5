/*
 * Builds the editor's shared state and bundles parts of it for the label, file and palette code.
 * The file and palette bundles carry callbacks that refer back to the App, so they must not
 * outlive it.
 */
#include "kolva/app.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <utility>

#include "machine/front_ends/failure_box.h"
#include "machine/host/state.h"
#include "pc98/put_error.h"

namespace kolva {

App::App(machine::Machine& m)
    : machine(m),
      display(m),
      zet(display),
      palette(m,
              [](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stderr); }),
      warnings(std::as_const(m).state().screen_shows.warnings) {}

int App::put_error(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int result = pc98::vput_error(options.program_name, format, args);
    va_end(args);
    return result;
}

LabelContext app_labels(App& app) {
    return {app.zet, app.view.text_gc, app.view.text2_gc, app.view.face_gc, app.view.face2_gc};
}

FilesContext files_context(App& app) {
    return {app.files,
            app.zet,
            app.display,
            app.machine,
            app.settings,
            app.options,
            app.palette_io(),
            app_labels(app),
            app.editor.main_window,
            app.editor.current_cell.row,
            [&app] { save_every_file(app); }};
}

PaletteIo App::palette_io() {
    // Messages pass through "%s", so that a percent sign in a file name is not read as a format.
    return {machine, palette, palette_files,
            [this](const std::string& message) { put_error("%s", message.c_str()); },
            [this](const std::string& message) {
                put_error("%s", message.c_str());
                // The flag is read when the alert is raised, not when the bundle is made, so a
                // later change still counts.
                if (desktop_boxes) machine::show_error_box("kolva: file not overwritten", message);
            }};
}

}  // namespace kolva
