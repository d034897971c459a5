/*
 * Checks the way from a file name in a doll's configuration to a decoded cel: the name is looked
 * up in the doll's folder whatever its case, the file is read up to a size limit, and a cel is
 * decoded once and shared by the lines that name it. Each test builds a scratch folder of real
 * files, with links or FIFOs where needed. A failure comes back as a false result or an empty cel
 * along with a reason, and the exact wording of that reason is checked too.
 */
#include "kiss/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "kiss/doll_cels.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct FindCase {
    const char* asked;
    const char* found;  // nothing when it is not found
    const char* why;
};

TEST(KissFolder, FindsNamesInAnyCaseBothWays) {
    test_support::ScratchDir dir("kiss");
    // twin.cel and TWIN.CEL have to be two files, so the test needs a file system that tells cases
    // apart.
    for (const char* name :
         {"body.cel", "HAT.CEL", "Mixed.Kcf", "twin.cel", "TWIN.CEL", "AZ.CEL", "za.cel"})
        dir.write(name, "x");
    kiss::Folder folder(dir.root());
    // Twin.cel matches neither twin exactly; T (0x54) sorts before t (0x74), so TWIN.CEL is taken.
    // A fixed order keeps the choice from depending on how the folder is listed.
    const FindCase cases[] = {
        {"body.cel", "body.cel", ""},
        {"BODY.CEL", "body.cel", ""},
        {"hat.cel", "HAT.CEL", ""},
        {"Hat.Cel", "HAT.CEL", ""},
        {"mIXED.kCF", "Mixed.Kcf", ""},
        {"TWIN.CEL", "TWIN.CEL", ""},  // the name itself before one in another case
        {"twin.cel", "twin.cel", ""},
        {"Twin.cel", "TWIN.CEL", ""},  // of two in other cases, the first in order
        {"az.cel", "AZ.CEL", ""},      // the first and the last letter
        {"ZA.CEL", "za.cel", ""},
        {"none.cel", nullptr, "cannot be opened: No such file or directory"},
        {"../body.cel", nullptr, "is no file name of a doll"},
        {"sub/body.cel", nullptr, "is no file name of a doll"},
    };
    for (const FindCase& c : cases) {
        fs::path found;
        std::string why;
        const bool ok = folder.find(c.asked, found, why);
        EXPECT_EQ(ok, c.found != nullptr) << c.asked;
        if (c.found)
            EXPECT_EQ(found, dir.root() / c.found) << c.asked;
        else
            EXPECT_EQ(why, c.why) << c.asked;
    }
}

TEST(KissFolder, LinksStayInTheFolder) {
    test_support::ScratchDir dir("kiss");
    dir.write("doll/body.cel", "x");
    dir.write("doll/sub/hat.cel", "x");
    dir.write("outside.cel", "x");
    const fs::path doll = dir.root() / "doll";
    fs::create_symlink("body.cel", doll / "inside.cel");
    fs::create_symlink("sub/hat.cel", doll / "below.cel");
    // Its target climbs out of the folder and comes back: the place a link finally leads to
    // counts, not the dots in its text.
    fs::create_symlink("../doll/body.cel", doll / "round.cel");
    fs::create_symlink("../outside.cel", doll / "up.cel");
    fs::create_symlink("/etc/passwd", doll / "passwd.kcf");
    fs::create_symlink("gone.cel", doll / "dangling.cel");
    // The doll reached through a link of its own is still the same folder.
    fs::create_symlink("doll", dir.root() / "alias");
    // Through the alias the folder's own path is a link too; comparing resolved targets with the
    // unresolved path would take good links for ones leading out.
    for (const fs::path& where : {doll, dir.root() / "alias"}) {
        kiss::Folder folder(where);
        fs::path found;
        std::string why;
        for (const char* name : {"inside.cel", "below.cel", "round.cel"})
            EXPECT_TRUE(folder.find(name, found, why)) << name << ": " << why;
        for (const char* name : {"up.cel", "PASSWD.KCF"}) {
            EXPECT_FALSE(folder.find(name, found, why)) << name;
            EXPECT_EQ(why, "cannot be opened: it is a link that leads out of the doll's folder");
        }
        EXPECT_FALSE(folder.find("dangling.cel", found, why));
        EXPECT_EQ(why, "cannot be opened: it is a link that leads to no file");
    }
}

TEST(KissFiles, ReadsOnlyRegularFilesAndNeverBlocks) {
    test_support::ScratchDir dir("kiss");
    const fs::path file = dir.write("a.cel", "abc");
    // Opening a FIFO to read normally waits for a writer, and none comes here, so a plain open
    // would hang the test instead of failing it.
    const fs::path fifo = dir.root() / "fifo.cel";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.root() / "folder.cel");
    struct Case {
        fs::path path;
        std::size_t max_size;
        const char* why;  // nothing when it is read
    };
    // The limit is inclusive: three bytes pass at 3 and are refused at 2.
    const Case cases[] = {
        {file, 3, nullptr},
        {file, 2, "is too large"},
        {fifo, 100, "cannot be read: it is a FIFO, not a regular file"},
        {dir.root() / "folder.cel", 100, "cannot be read: it is a folder, not a regular file"},
        {"/dev/null", 100, "cannot be read: it is a device, not a regular file"},
        {dir.root() / "none.cel", 100, "cannot be opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        std::string why;
        const bool ok = kiss::read_bytes(c.path, c.max_size, bytes, why);
        EXPECT_EQ(ok, c.why == nullptr) << c.path;
        if (c.why)
            EXPECT_EQ(why, c.why) << c.path;
        else
            EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
    }
}

// An old-layout cel of width x height pixels of colour 1.
std::string old_cel(int width, int height) {
    // Four bytes of size, low byte first, then rows of two pixels a byte. An odd width is rounded
    // up to whole bytes: 3 x 1 pixels take 4 + 2 bytes.
    std::string bytes{char(width), char(width >> 8), char(height), char(height >> 8)};
    return bytes + std::string(std::size_t(height) * ((width + 1) / 2), '\x11');
}

kiss::Config config_of(const std::string& folder, const std::string& text) {
    kiss::Config config;
    std::string error;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_TRUE(kiss::parse_config({bytes, text.size()}, folder + "/doll.cnf", config, error))
        << error;
    return config;
}

TEST(KissCels, EachFileDecodedOnce) {
    test_support::ScratchDir dir("kiss");
    dir.write("a.cel", old_cel(2, 2));
    dir.write("b.cel", old_cel(1, 1));
    const kiss::Config config =
        config_of(dir.path(), "#0 a.cel\n#1 A.CEL\n#2 b.cel\n#3 a.cel\n#4 fifo.cel\n$0 0,0\n");
    ASSERT_EQ(::mkfifo((dir.root() / "fifo.cel").c_str(), 0600), 0);
    kiss::Folder folder(dir.root());
    const kiss::DollCels cels = kiss::load_cels(config, folder);
    // One entry for each # line, but only two decoded cels: entries 0, 1 and 3 share a.cel, entry
    // 2 has b.cel, and the FIFO of entry 4 gives none.
    ASSERT_EQ(cels.by_line.size(), 5u);
    EXPECT_EQ(cels.distinct.size(), 2u);
    // Needed beside the comparisons below, as two empty cels would also pass for shared ones.
    EXPECT_NE(cels.by_line[0].cel, nullptr);
    EXPECT_EQ(cels.by_line[1].cel, cels.by_line[0].cel);
    EXPECT_EQ(cels.by_line[3].cel, cels.by_line[0].cel);
    EXPECT_EQ(cels.by_line[2].cel->width, 1);
    EXPECT_EQ(cels.by_line[4].cel, nullptr);
    EXPECT_EQ(cels.by_line[4].why,
              "`" + dir.path("fifo.cel") + "' cannot be read: it is a FIFO, not a regular file");
}

TEST(KissCels, PixelsTogetherHaveABound) {
    test_support::ScratchDir dir("kiss");
    dir.write("A.CEL", old_cel(2, 2));
    dir.write("b.cel", old_cel(3, 1));
    dir.write("c.cel", old_cel(1, 1));
    const kiss::Config config =
        config_of(dir.path(), "#0 a.cel\n#1 b.cel\n#2 c.cel\n#3 a.cel\n$0 0,0\n");
    kiss::Folder folder(dir.root());
    // The bound of 5 is counted in order: a.cel takes 4 pixels, b.cel would make it 7 and is
    // refused without being counted, c.cel brings it to exactly 5, and the second a.cel costs
    // nothing because it is already decoded.
    const kiss::DollCels cels = kiss::load_cels(config, folder, 5);
    EXPECT_NE(cels.by_line[0].cel, nullptr);
    EXPECT_EQ(cels.by_line[1].cel, nullptr);
    // As the configuration writes it, not as the folder does.
    EXPECT_EQ(cels.by_line[1].why,
              "`" + dir.path("b.cel") + "' would take the doll's cels past 5 pixels together");
    EXPECT_NE(cels.by_line[2].cel, nullptr);
    EXPECT_EQ(cels.by_line[3].cel, cels.by_line[0].cel);
}

}  // namespace
