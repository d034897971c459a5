#include "machine/dos/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

extern char** environ;

namespace machine {
namespace {

// The standard streams go to the controlling terminal, so that a shell is interactive even
// when the program's own streams are redirected.
void attach_terminal() {
    int tty = ::open("/dev/tty", O_RDWR);
    if (tty < 0) return;
    ::dup2(tty, 0);
    ::dup2(tty, 1);
    ::dup2(tty, 2);
    if (tty > 2) ::close(tty);
}

std::string variable_name(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The parent's environment with the child's own variables in place of any of the same name.
std::vector<std::string> child_environment(const std::vector<std::string>& own) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string name = variable_name(*entry);
        bool replaced = false;
        for (const std::string& mine : own) replaced = replaced || variable_name(mine) == name;
        if (!replaced) result.emplace_back(*entry);
    }
    result.insert(result.end(), own.begin(), own.end());
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// A file that can be run: a folder can be searched, but not run.
bool runnable(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string find_program(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return runnable(name) ? name : "";
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry of PATH stands for the working directory, which names no program here.
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (runnable(candidate)) return candidate;
    }
    return "";
}

std::string companion_program(const std::string& name) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::string beside = (self.parent_path() / name).string();
        if (runnable(beside)) return beside;
    }
    return find_program(name);
}

KeyboardToChild::KeyboardToChild() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int_);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
}

KeyboardToChild::~KeyboardToChild() {
    give_back();
}

void KeyboardToChild::give_back() const {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
}

pid_t start_child_process(const ChildStart& start, const KeyboardToChild& keyboard) {
    if (start.arguments.empty()) return -1;
    // Everything the child needs is made before the fork: after it only the calls that are
    // safe in the copy of a program with threads.
    std::vector<std::string> arguments = start.arguments;
    std::vector<std::string> environment = child_environment(start.environment);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    const std::string program = find_program(start.arguments[0]);
    if (program.empty()) return -1;

    const pid_t child = ::fork();
    if (child == 0) {
        keyboard.give_back();
        if (start.on_terminal) attach_terminal();
        if (!start.folder.empty() && ::chdir(start.folder.c_str()) != 0) ::_exit(127);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return child;
}

int child_status(int wait_status) {
    return WIFEXITED(wait_status)     ? WEXITSTATUS(wait_status)
           : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                      : 127;
}

int wait_child_process(pid_t child) {
    if (child <= 0) return 127;
    int wait_status = 0;
    pid_t done;
    do done = ::waitpid(child, &wait_status, 0);
    while (done < 0 && errno == EINTR);
    return done == child ? child_status(wait_status) : 127;
}

}  // namespace machine
