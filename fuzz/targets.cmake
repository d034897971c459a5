# The fuzz targets and the libraries each one reaches. fuzz/ builds them for libFuzzer;
# tests/fuzz_regressions/ replays their kept inputs through the same sources in every build.
set(pc98_fuzz_targets
  kcf_read_palettes
  palette_file
  vintra
  config_file
  state_file
  input_script
  machine_image
  pc98_load
  mag_picture)
set(pc98_fuzz_libs_kcf_read_palettes kolva_bank)
set(pc98_fuzz_libs_palette_file kolva_core)
set(pc98_fuzz_libs_vintra vintra_core)
set(pc98_fuzz_libs_config_file kolva_core)
set(pc98_fuzz_libs_state_file kolva_core)
set(pc98_fuzz_libs_input_script machine)
# The image target sets its checksums with zlib's CRC-32.
find_package(ZLIB REQUIRED)
set(pc98_fuzz_libs_machine_image machine ZLIB::ZLIB)
set(pc98_fuzz_libs_pc98_load pc98_commands)
set(pc98_fuzz_libs_mag_picture mag)
list(APPEND pc98_fuzz_targets kiss_config kiss_cel doll256)
set(pc98_fuzz_libs_kiss_config pc98_commands)
set(pc98_fuzz_libs_kiss_cel kiss)
set(pc98_fuzz_libs_doll256 pc98_commands)
# Host folders' names and their short names; the file selector's typed paths, the command lines
# of kolva and pc98 and whole editor runs, each in a sandbox that keeps their writes in a
# scratch folder.
list(APPEND pc98_fuzz_targets dos_names file_selector_paths kolva_command_line pc98_command_line
     editor_run)
set(pc98_fuzz_libs_dos_names machine)
set(pc98_fuzz_libs_file_selector_paths kolva_core pc98_commands)
set(pc98_fuzz_libs_kolva_command_line kolva_core pc98_commands)
set(pc98_fuzz_libs_pc98_command_line pc98_commands)
set(pc98_fuzz_libs_editor_run kolva_core pc98_commands)
# A distributed doll's LZH archive unpacked into a folder of its own.
list(APPEND pc98_fuzz_targets lzh_unpack)
set(pc98_fuzz_libs_lzh_unpack lzh)
# The backup of a file written in place, and a start's repair by it.
list(APPEND pc98_fuzz_targets in_place_backup)
set(pc98_fuzz_libs_in_place_backup machine)
