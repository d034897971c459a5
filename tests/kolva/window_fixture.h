// A whole editor over a scratch working directory, for driving the file selector and the
// about window by their events: the window system is started, the list block taken and the
// shared contexts made.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kolva/app.h"
#include "kolva/entry.h"
#include "kolva/files/file_selector.h"
#include "kolva/main_window.h"
#include "machine/host/machine.h"
#include "quiet_machine.h"
#include "scratch_dir.h"
#include "zet/zet.h"

namespace kolva_test {

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { scratch_.enter(); }
    void TearDown() override {
        if (app_) zet::ZetClose(app_->zet, zet_display_);
        app_.reset();
        machine_.reset();
    }
    void write(const std::string& name, std::size_t bytes) {
        std::ofstream(root_ / name, std::ios::binary) << std::string(bytes, '\0');
    }
    // Starts the editor's parts; keys and the mouse of the text fields come from `script`.
    void start(const std::string& script = "") {
        machine::Config config = test_support::quiet_config();
        if (!script.empty()) {
            std::filesystem::path path = root_.parent_path() / (root_.filename().string() + ".in");
            std::ofstream(path) << script;
            config.input_script = path.string();
        }
        machine_ = std::make_unique<machine::Machine>(config);
        app_ = std::make_unique<kolva::App>(*machine_);
        app_->display.pointer_reset();
        zet_display_ = zet::ZetOpen(app_->zet, nullptr);
        app_->file_list = machine_->farmalloc(kolva::file_list_block_size);
        kolva::create_ui_contexts(app_->zet, app_->view);
    }
    void open() { ASSERT_EQ(kolva::files_open(kolva::files_context(*app_)), 0); }
    void open_and_read() {
        open();
        kolva::files_idle(kolva::files_context(*app_));
    }
    int send(int16_t type, int16_t detail, int16_t x, int16_t y) {
        zet::ZetEvent event{type, files().files_window, {detail, x, y, 0}};
        return kolva::files_event(kolva::files_context(*app_), event);
    }
    int press(int16_t x, int16_t y) { return send(zet::ButtonPress, 1, x, y); }
    void release(int16_t x, int16_t y) { send(zet::ButtonRelease, 1, x, y); }
    void motion(int16_t x, int16_t y) { send(zet::MotionNotify, 0, x, y); }
    int click(int16_t x, int16_t y) {
        int result = press(x, y);
        release(x, y);
        return result;
    }
    // The colour of a screen pixel, read from the four planes with the cursor hidden.
    int pixel(int x, int y) {
        app_->display.cursor_hide();
        return machine::pixel_index(
            [&](int plane, uint16_t offset) { return machine_->vram_read(plane, offset); }, x, y);
    }
    kolva::FileSelector& files() { return app_->files; }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < files().listing.file_count; ++i)
            out.push_back(files().listing.file_list()[i].name);
        return out;
    }

    test_support::ScratchDir scratch_{"kolva_selector_test"};
    const std::filesystem::path& root_ = scratch_.root();
    std::unique_ptr<machine::Machine> machine_;
    std::unique_ptr<kolva::App> app_;
    zet::ZetDisplay* zet_display_ = nullptr;
};

}  // namespace kolva_test
