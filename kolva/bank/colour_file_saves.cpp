#include "kolva/bank/colour_file_saves.h"

#include <utility>
#include <vector>

#include "kolva/bank/colour_file.h"
#include "machine/host/file_calls.h"
#include "machine/host/in_place_backup.h"

namespace kolva {

namespace {

// Names tried beside a changed colour file before kolva gives up.
constexpr int beside_names = 99;

std::string in_quotes(const std::string& name) {
    return "``" + name + "''";
}

void alert(const PaletteIo& io, const std::string& message) {
    if (io.alert)
        io.alert(message);
    else if (io.report)
        io.report(message);
}

// The colours `bytes` into a file beside `color_file`, which another program changed (`why`):
// the first free name, or the one this run saved beside before while it still holds that.
void save_beside(const PaletteIo& io, const char* color_file, const std::vector<uint8_t>& bytes,
                 const std::string& why) {
    FileOnDisk& beside = io.files.beside;
    auto write = [&](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    };
    const machine::FileContents none;
    const std::string failed = in_quotes(color_file) + " write error!";
    std::string name, error;
    for (int n = 1; n <= beside_names; ++n) {
        name = beside_name(color_file, n);
        const std::string path = save_path(io.machine, name.c_str());
        const bool own = !path.empty() && path == beside.path && beside.contents;
        const machine::ReplaceOptions options{{}, own ? &*beside.contents : &none};
        const machine::Replaced done = io.machine.replace(
            name.c_str(), std::string(save_temp_prefix) + "XXXXXX", write, error, options);
        if (done == machine::Replaced::yes) {
            beside = {path, machine::FileContents{true, bytes}, true, io.files.kcf_kissgs};
            alert(io,
                  with_reason(failed, why + "; kolva's colours are saved in " + in_quotes(name)));
            return;
        }
        // Another program's file of that name is kept too; any other failure ends the search.
        if (done != machine::Replaced::changed) break;
    }
    alert(io, with_reason(failed, why + "; kolva's colours could not be saved in " +
                                      in_quotes(name) + (error.empty() ? "" : ": " + error)));
}

std::string repair_line(const std::string& file, const machine::Repaired& done) {
    switch (done.repair) {
        case machine::Repair::in_use:
            return {};
        case machine::Repair::kept_new:
            return file + ": a save that stopped had written it whole; it is kept";
        case machine::Repair::kept_old:
            return file + ": a save that stopped had not changed it yet; it is kept";
        case machine::Repair::restored:
            return file + ": a save that stopped left it damaged; its previous bytes are back";
        case machine::Repair::distrusted:
            return file + " may be damaged by a save that stopped; its backup " +
                   in_quotes(done.backup) + " fails its own check and is left as it is";
        case machine::Repair::failed:
            return file +
                   ": a save that stopped left it damaged; its previous bytes could not "
                   "be put back (" +
                   done.error + ") and stay in " + in_quotes(done.backup);
    }
    return {};
}

}  // namespace

bool bank_holds_changes(const PaletteFiles& files, const PaletteBank& bank) {
    return colour_file_changed(files, bank) ||
           (files.on_disk.loaded && files.kissgs_mode != files.on_disk.kissgs);
}

bool bank_holds_changes(const PaletteFiles& files, const PaletteStore& store) {
    if (!store.place.wide) return bank_holds_changes(files, store.bank);
    return colour_file_changed(files, store);
}

namespace {

// A wide file is saved in its own layout, the only one that holds its colours; any other file
// as the bank's rows 1..16 in the layout chosen.
std::vector<uint8_t> colour_file_bytes(const PaletteIo& io) {
    const PaletteFiles& files = io.files;
    const PaletteStore& store = io.store;
    if (store.place.wide && files.shape.format.kissgs && files.shape.palettes > 0)
        return wide_colour_file_bytes(files.shape, store.file_rows(), store.rows_per_palette());
    // A file's count of palettes can exceed what a row number holds.
    return colour_file_bytes(files.shape, store.bank, 1, files.kcf_kissgs,
                             palettes_to_save(files.shape, store.bank));
}

}  // namespace

SaveResult save_all_sets(const PaletteIo& io, const char* color_file) {
    PaletteFiles& files = io.files;
    const std::string path = save_path(io.machine, color_file);
    const bool same_file = !path.empty() && path == files.on_disk.path;
    const bool changes = !same_file || bank_holds_changes(files, io.store);
    if (same_file && files.on_disk.loaded && !changes) return SaveResult::saved;
    files.kcf_kissgs = files.kissgs_mode || io.store.place.wide;
    const std::vector<uint8_t> bytes = colour_file_bytes(io);
    const machine::FileContents* expected =
        same_file && files.on_disk.contents ? &*files.on_disk.contents : nullptr;
    std::string why;
    const SaveResult result = save_file_bytes(io, color_file, bytes, expected, why);
    if (result == SaveResult::saved) {
        keep_file_rows(files, io.store);
        files.on_disk = {path, machine::FileContents{true, bytes}, true, files.kcf_kissgs};
    } else if (result == SaveResult::not_overwritten) {
        // Defaults that no file gave, where another program made one, are nothing to keep.
        if (!changes) return SaveResult::saved;
        save_beside(io, color_file, bytes, why);
    }
    return result;
}

std::string beside_name(const std::string& color_file, int n) {
    const std::size_t base = color_file.find_last_of("/\\:") + 1;
    std::size_t dot = color_file.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot <= base) dot = color_file.size();
    const std::string mark = n < 2 ? ".kolva" : ".kolva-" + std::to_string(n);
    return color_file.substr(0, dot) + mark + color_file.substr(dot);
}

OutsideChange take_outside_change(const PaletteIo& io, const char* color_file) {
    PaletteFiles& files = io.files;
    const std::string path = save_path(io.machine, color_file);
    if (path.empty() || path != files.on_disk.path || !files.on_disk.contents)
        return OutsideChange::none;
    if (machine::compare_file(path, *files.on_disk.contents) != machine::OnDisk::other)
        return OutsideChange::none;
    if (bank_holds_changes(files, io.store)) return OutsideChange::kept_apart;
    PaletteFiles before = files;
    const PaletteBank bank = io.store.bank;
    const std::vector<PaletteSet> wide = io.store.wide;
    if (load_all_sets(io, color_file).loaded()) return OutsideChange::taken;
    files = std::move(before);
    io.store.bank = bank;
    io.store.wide = wide;
    if (io.report)
        io.report(with_reason(in_quotes(color_file) + " read error!",
                              "another program changed it into a file that holds no palettes"));
    return OutsideChange::unreadable;
}

void clear_interrupted_saves(const PaletteIo& io, const char* color_file) {
    const std::string host = io.machine.host_path(color_file);
    if (host.empty()) return;
    const std::string target = machine::link_target(host);
    // Saves beside the file are made in the folder of its name, which a link may lead from.
    for (const std::string& folder :
         {machine::folder_of(target).string(), machine::folder_of(host).string()})
        machine::remove_stale_files(folder, save_temp_prefix);
    for (const machine::Repaired& done :
         machine::repair_in_place_writes(target, save_backup_prefix))
        if (const std::string line = repair_line(in_quotes(color_file), done);
            !line.empty() && io.report)
            io.report(line);
}

}  // namespace kolva
