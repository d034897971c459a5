/*
 * Gathers what an edit needs before the machine is touched: picture, driver palette, screen
 * record, and the folder and file to edit. A colour file first tries the doll path and falls back
 * to a chart of its own palettes. Plans are built locally and assigned on success, so a failed
 * doll leaves nothing behind in the chart's plan.
 */
#include "tools/edit_plan.h"

#include <utility>

#include "kiss/config.h"
#include "tools/naming_doll.h"
#include "tools/palette_chart.h"

namespace tools {

bool plan_doll_edit(const std::string& path, const DollChoice& choice, EditPlan& plan,
                    kiss::Notes& notes, std::string& error) {
    DrawnDoll drawn;
    if (!draw_doll(path, choice, drawn, notes, error, DollNames::in_folder)) return false;
    EditPlan result;
    // Must precede the move of the picture on the next line, which empties its source.
    result.palette = picture_palette(drawn.picture);
    result.picture = std::move(drawn.picture);
    result.shows = std::move(drawn.shows);
    // Made absolute first, since a bare file name has an empty parent path.
    result.folder = std::filesystem::absolute(path).parent_path();
    result.kcf = drawn.edited_file;
    result.doll = choice;
    plan = std::move(result);
    return true;
}

bool plan_colour_file_edit(const std::string& path, EditPlan& plan, kiss::Notes& notes,
                           std::string& error) {
    if (const std::optional<NamingDoll> doll = find_naming_doll(path)) {
        if (plan_doll_edit(doll->config, doll->choice, plan, notes, error)) return true;
        notes.add("the chart of " + kiss::quoted(path) + "'s palettes is shown, for the doll " +
                  "that shows it cannot be drawn: " + error);
    }
    KcfPalettes palettes;
    std::string why;
    if (!read_kcf_palettes(path, palettes, why)) {
        error = kiss::quoted(path) + " " + why;
        return false;
    }
    EditPlan result;
    result.picture = draw_chart(palettes);
    result.palette = palettes.sets.front();
    const std::filesystem::path file = std::filesystem::absolute(path);
    result.shows.kind = machine::ScreenShows::Kind::chart;
    result.shows.path = record_path(path);
    // The range starts at entry 0 and is 16 or 256 long: a file of 32 colours records 256.
    result.shows.palette_files.push_back(
        {file.filename().string(), 0, uint16_t(palettes.colours > 16 ? 256 : 16)});
    // Taken after the doll attempt, so the record also says why a chart is shown.
    result.shows.warnings = recorded_warnings(notes);
    result.folder = file.parent_path();
    result.kcf = file.filename().string();
    plan = std::move(result);
    return true;
}

}  // namespace tools
