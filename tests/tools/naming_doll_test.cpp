/*
 * Checks which configuration in a folder tools::find_naming_doll picks for a palette file, and
 * with which colour set and palette file number. Each case lists small files that are written to a
 * scratch folder before the search runs on the path of the palette file. The result must match the
 * expected configuration and choice, or be empty where no configuration shows the file.
 */
#include "tools/naming_doll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

// An empty config means that nothing may be found; set and palette_file are then not looked at,
// which is why those cases leave them out.
struct NamingCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name and text in the folder
    std::string asked;                                       // the palette file
    std::string config;                                      // "" for none
    int set = 0, palette_file = 0;
};

class NamingDoll : public testing::TestWithParam<NamingCase> {};

TEST_P(NamingDoll, IsTheFirstConfigurationThatShowsTheFile) {
    const NamingCase& c = GetParam();
    test_support::ScratchDir dir{"naming"};
    // The palette files are written empty, and some that the configurations name are not written
    // at all, so the result has to follow from the names and the configurations' text.
    for (const auto& [name, text] : c.files) dir.write(name, text);
    const std::optional<tools::NamingDoll> found = tools::find_naming_doll(dir.path(c.asked));
    if (c.config.empty()) {
        EXPECT_FALSE(found) << found->config;
        return;
    }
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->config, dir.path(c.config));
    EXPECT_EQ(found->choice.set, c.set);
    EXPECT_EQ(found->choice.palette_file, c.palette_file);
}

// main.kcf is file 0 and shoes.kcf file 1, in the order of the % lines. a.cel has no * and uses
// file 0, while b.cel uses file 1 through *1 and is listed for sets 1 and 2 only. Asking for
// shoes.kcf must therefore give set 1 and file 1, and asking for main.kcf gives set 0 and file 0.
const std::string two_files =
    "%main.kcf\n%shoes.kcf\n#0 a.cel\n#1 b.cel *1 :1 2\n$0 0,0 0,0\n"
    "$0 0,0 0,0\n$0 0,0 0,0\n";

// Where two configurations name the file, the earlier name wins whatever the order of writing:
// A.CNF comes before b.cnf, and there main.kcf is file 1, shown through *1. Being named is not
// enough, though. In the case of the file no set shows, a.cnf lists main.kcf as file 1, but its
// only cel uses file 0, so the search goes on to b.cnf. A configuration without a $ line has no
// set and so shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamingDoll,
    testing::Values(NamingCase{"file_0_colours_set_0",
                               {{"doll.cnf", two_files}, {"main.kcf", ""}},
                               "main.kcf",
                               "doll.cnf",
                               0,
                               0},
                    NamingCase{"a_later_file_its_first_set_with_a_cel",
                               {{"doll.cnf", two_files}, {"shoes.kcf", ""}},
                               "shoes.kcf",
                               "doll.cnf",
                               1,
                               1},
                    NamingCase{"named_in_another_case",
                               {{"doll.cnf", "%MAIN.KCF\n#0 a.cel\n$0 0,0\n"}, {"main.kcf", ""}},
                               "main.kcf",
                               "doll.cnf",
                               0,
                               0},
                    NamingCase{"first_by_name_in_any_case",
                               {{"b.cnf", "%main.kcf\n#0 a.cel\n$0 0,0\n"},
                                {"A.CNF", "%x.kcf\n%main.kcf\n#0 a.cel *1\n$0 0,0\n"},
                                {"main.kcf", ""}},
                               "main.kcf",
                               "A.CNF",
                               0,
                               1},
                    NamingCase{"a_file_no_set_shows_passes_to_the_next",
                               {{"a.cnf", "%x.kcf\n%main.kcf\n#0 a.cel\n$0 0,0\n"},
                                {"b.cnf", "%main.kcf\n#0 a.cel\n$0 0,0\n"},
                                {"main.kcf", ""}},
                               "main.kcf",
                               "b.cnf",
                               0,
                               0},
                    NamingCase{"an_unreadable_configuration_is_passed_over",
                               {{"a.cnf", "no doll here"},
                                {"b.cnf", "%main.kcf\n#0 a.cel\n$0 0,0\n"},
                                {"main.kcf", ""}},
                               "main.kcf",
                               "b.cnf",
                               0,
                               0},
                    NamingCase{"no_configuration_names_it",
                               {{"doll.cnf", two_files}, {"other.kcf", ""}},
                               "other.kcf",
                               ""},
                    NamingCase{"a_configuration_without_a_set",
                               {{"doll.cnf", "%main.kcf\n#0 a.cel\n"}, {"main.kcf", ""}},
                               "main.kcf",
                               ""},
                    NamingCase{"no_configuration_at_all", {{"main.kcf", ""}}, "main.kcf", ""}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
