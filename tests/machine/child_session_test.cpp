#include "machine/host/child_session.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/host/image_lock.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// A process number that no process has now: a child's, once it has ended.
pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A session's folder, named for the process, with a link in it and maybe a file of the user's.
fs::path session_folder(pid_t owner, const char* tag, bool with_file) {
    const fs::path folder = fs::path("/tmp") / ("pc98-" + std::to_string(owner) + "-" + tag);
    fs::create_directories(folder);
    fs::create_symlink("/bin/true", folder / "pc98-shell");
    if (with_file) std::ofstream(folder / "notes.txt") << "kept";
    return folder;
}

// The folders of sessions whose program was killed are removed when a session opens; those of
// living programs, and any folder that holds more than a session makes, are left.
TEST(ChildSessionTest, AKilledProgramsFolderGoesWhenASessionOpens) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = runtime ? runtime : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    const pid_t gone = ended_process();
    const fs::path stale = session_folder(gone, "Stale1", false);
    const fs::path other = session_folder(gone, "Other1", true);
    const fs::path living = session_folder(::getpid(), "Alive1", false);
    EXPECT_EQ(session_process((stale / "socket").string()), gone);

    std::string error;
    auto session = ChildSession::open("", nullptr, error);
    ASSERT_NE(session, nullptr) << error;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(other / "notes.txt"));
    EXPECT_TRUE(fs::exists(living));
    const fs::path own = fs::path(session->socket_path()).parent_path();
    EXPECT_EQ(session_process(session->socket_path()), ::getpid());
    session.reset();
    EXPECT_FALSE(fs::exists(own)) << "a session that ends leaves no folder";

    for (const fs::path& folder : {other, living}) fs::remove_all(folder);
    if (runtime) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace machine
