// The programs' modules: libraries of their own beside the programs' folder, each opened at the
// first call that needs it, so that a program that never needs one never loads what it links.
#pragma once

#include <string>

namespace machine {

class ModuleLibrary {
  public:
    // The module at `from_program`, a path relative to the running program's folder; `called`
    // names it in messages ("its library", "the PNG library").
    ModuleLibrary(const char* from_program, const char* called)
        : from_program_(from_program), called_(called) {}
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // Where it is looked for: beside the running program's folder, as installed.
    std::string path() const;
    // One of its entries; the module is opened at the first call and never closed, as its code
    // stays in use. Null with `error` set when it cannot be loaded (saying why) or lacks it.
    void* entry(const char* name, std::string& error);

  private:
    const char* from_program_;
    const char* called_;
    void* handle_ = nullptr;
    std::string why_;  // why it cannot be loaded, once tried
};

}  // namespace machine
