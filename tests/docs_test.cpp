// What the manual and the set-up script tell a user is true of this build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>
#include <sstream>

#include "messages.h"
#include "programs.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

// The words that a text uses as long options, such as --number.
std::set<std::string> LongOptions(const std::string& text) {
  std::set<std::string> options;
  const std::regex option("--([a-z][a-z0-9]+(-[a-z0-9]+)*)");
  for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i)
    options.insert((*i)[1]);
  return options;
}

// The manual with its escapes undone as far as the tests need: \- is a minus.
std::string Manual() {
  return std::regex_replace(ReadFile(kSourceDir + "/docs/qorscreen.1"), std::regex(R"(\\-)"), "-");
}

TEST(Manual, ShowsTheProjectVersion) {
  // Read from the source tree as it stands (man ./docs/qorscreen.1), not generated.
  const std::string manual = Manual();
  std::smatch header;
  ASSERT_TRUE(
      std::regex_search(manual, header, std::regex(R"re(^\.TH QORSCREEN 1 "[^"]+" "([^"]+)")re")));
  EXPECT_EQ(header[1].str(), "qorscreen " + kVersion);
  EXPECT_FALSE(std::regex_search(manual, std::regex("@[A-Z_]+@"))) << "a placeholder is left";
  const RunResult version = RunProgram({kQorscreen, "--version"}, ".");
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), header[1].str() + "\n");
}

// The holder and year of the copyright are one: LICENSE, --version, the manual and the package's
// copyright file say the same, and the licence named is the one LICENSE holds.
TEST(Licence, EveryPlaceNamesTheSameHolderAndLicence) {
  const std::string licence = ReadFile(kSourceDir + "/LICENSE");
  std::smatch holder;
  ASSERT_TRUE(
      std::regex_search(licence, holder, std::regex(R"(\nCopyright \(c\) (\d{4} [^\n]+)\n)")));
  EXPECT_EQ(licence.substr(0, 12), "MIT License\n");
  EXPECT_NE(licence.find("Permission is hereby granted, free of charge,"), std::string::npos);
  const std::string notice =
      "Copyright (C) " + holder[1].str() + "\nLicense MIT: <https://opensource.org/licenses/MIT>\n";
  const std::string version = RunProgram({kQorscreen, "--version"}, ".").out;
  EXPECT_EQ(version.substr(version.find('\n') + 1), notice);
  const std::string manual = Manual();
  EXPECT_NE(manual.find("\n.SH COPYRIGHT\nCopyright (C) " + holder[1].str() + ".\nLicense MIT: "),
            std::string::npos);
  const std::string copyright = ReadFile(kSourceDir + "/debian/copyright");
  EXPECT_NE(copyright.find("\nFiles: *\nCopyright: " + holder[1].str() + "\nLicense: Expat\n"),
            std::string::npos);
}

TEST(Manual, HasTheSectionsAndEveryOptionOfTheHelp) {
  const std::string manual = Manual();
  for (const char* section :
       {"SYNOPSIS", "OPTIONS", "WARNINGS", "DIAGNOSTICS", "EXIT STATUS", "LIMITS", "SEE ALSO"})
    EXPECT_NE(manual.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
  const RunResult help = RunProgram({kQorscreen, "--help"}, ".");
  ASSERT_EQ(help.status, 0);
  const std::set<std::string> inHelp = LongOptions(help.out);
  EXPECT_EQ(inHelp, (std::set<std::string>{"number", "utf8", "colours", "colors", "shape", "fields",
                                           "data", "preview", "color", "column-unit", "import",
                                           "from", "help", "version"}));
  const std::set<std::string> inManual = LongOptions(manual);
  for (const std::string& option : inHelp) EXPECT_TRUE(inManual.contains(option)) << option;
  EXPECT_NE(manual.find("255"), std::string::npos);  // the source-line limit
}

// The bash completion, run as bash runs it for the words typed so far (the last one is completed).
std::set<std::string> Completions(const TempDir& dir, const std::string& words) {
  const RunResult r = RunProgram({"/bin/bash", "-c",
                                  "source \"$0\" && COMP_WORDS=(" + words +
                                      ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _qorscreen && "
                                      "printf '%s\\n' \"${COMPREPLY[@]}\"",
                                  kSourceDir + "/qorscreen/completion.bash"},
                                 dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> offered;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) offered.insert(line);
  return offered;
}

TEST(Completion, OffersTheOptionsOfTheHelpAndNamesForTheRest) {
  TempDir dir;
  for (const char* name : {"form one.txt", "form.bas", "-odd.txt", "other.txt"})
    dir.Write(name, "");
  std::set<std::string> options;
  for (const std::string& option : Completions(dir, "qorscreen --"))
    if (option.size() > 2) options.insert(option.substr(2, option.find('=') - 2));
  const RunResult help = RunProgram({kQorscreen, "--help"}, ".");
  EXPECT_EQ(options, LongOptions(help.out));
  EXPECT_EQ(
      Completions(dir, "qorscreen -"),
      (std::set<std::string>{"--number",       "--number=", "--utf8",    "--colours", "--colours=",
                             "--colors",       "--colors=", "--shape",   "--shape=",  "--fields",
                             "--data",         "--data=",   "--preview", "--color",   "--color=",
                             "--column-unit=", "--import",  "--from",    "--from=",   "--help",
                             "--version",      "-h",        "-V",        "--"}));
  EXPECT_EQ(Completions(dir, "qorscreen --utf8 fo"),
            (std::set<std::string>{"form one.txt", "form.bas"}));
  EXPECT_EQ(Completions(dir, "qorscreen a.txt ''").size(), 4u);
  EXPECT_EQ(Completions(dir, "qorscreen -- -"), (std::set<std::string>{"-odd.txt"}));
  EXPECT_EQ(Completions(dir, "qorscreen --number = ''"), std::set<std::string>{});
  EXPECT_EQ(Completions(dir, "qorscreen --column-unit = ''"),
            (std::set<std::string>{"byte", "cell"}));
  EXPECT_EQ(Completions(dir, "qorscreen --colours = fo"),
            (std::set<std::string>{"form one.txt", "form.bas"}));
  EXPECT_EQ(Completions(dir, "qorscreen --color = a"), (std::set<std::string>{"always", "auto"}));
  EXPECT_EQ(Completions(dir, "qorscreen --shape = ''"),
            (std::set<std::string>{"lines", "subroutine", "program"}));
  EXPECT_EQ(Completions(dir, "qorscreen --shape = s"), std::set<std::string>{"subroutine"});
  EXPECT_EQ(Completions(dir, "qorscreen --data = ot"), std::set<std::string>{"other.txt"});
  EXPECT_EQ(Completions(dir, "qorscreen --from = ''"),
            (std::set<std::string>{"text", "basic", "screen", "ansi"}));
  EXPECT_EQ(Completions(dir, "qorscreen --from = b"), std::set<std::string>{"basic"});
  EXPECT_EQ(Completions(dir, "qorscreen --colours = oth"), std::set<std::string>{"other.txt"});
}

// Every exit status that the README's table lists has its entry in the manual, and no other.
TEST(Manual, ListsTheExitStatusesOfTheReadme) {
  const std::string readme = ReadFile(kSourceDir + "/README.md");
  const std::string manual = Manual();
  std::set<std::string> inReadme, inManual;
  const std::regex row(R"(\n\| (\d+) \| )"), entry(R"(\n\.TP\n\.B (\d+)\n)");
  for (std::sregex_iterator i(readme.begin(), readme.end(), row), end; i != end; ++i)
    inReadme.insert((*i)[1]);
  for (std::sregex_iterator i(manual.begin(), manual.end(), entry), end; i != end; ++i)
    inManual.insert((*i)[1]);
  EXPECT_GE(inReadme.size(), 13u);
  EXPECT_EQ(inManual, inReadme);
}

// The messages that the tests expect for each exit status are the README's.
TEST(Readme, TheTestsExpectTheMessagesOfItsTable) {
  const std::string readme = ReadFile(kSourceDir + "/README.md");
  const std::regex row(R"(\n\| (\d+) \| ([^|]+) \| )");
  int rows = 0;
  for (std::sregex_iterator i(readme.begin(), readme.end(), row), end; i != end; ++i, ++rows)
    EXPECT_EQ(Message(static_cast<ErrorCode>(std::stoi((*i)[1]))), (*i)[2].str()) << (*i)[1];
  EXPECT_GE(rows, 13);
}

// scripts/sample.sh on a machine where packages are missing, run by a user who is not root.
class SampleScript : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.path() / "bin");
    // The user's id, the package database that finds nothing, and the script's own needs.
    Tool("id", "echo 1000");
    Tool("dpkg", "exit 1");
    std::filesystem::create_symlink("/usr/bin/dirname", dir.path() / "bin/dirname");
  }
  void Tool(const std::string& name, const std::string& body) {
    dir.Write("bin/" + name, "#!/bin/sh\n" + body + "\n");
    chmod((dir / ("bin/" + name)).c_str(), 0755);
  }
  RunResult Run() {
    return RunProgram({"/usr/bin/env", "-i", "PATH=" + (dir / "bin"), "/bin/bash",
                       kSourceDir + "/scripts/sample.sh"},
                      dir.path().string());
  }
  static std::string Packages() {
    std::string list;
    std::istringstream lines(ReadFile(kSourceDir + "/scripts/packages.txt"));
    for (std::string p; std::getline(lines, p);) list += (list.empty() ? "" : " ") + p;
    return list;
  }
  TempDir dir;
};

TEST_F(SampleScript, WithoutSudoSaysWhatToInstallAndStops) {
  const RunResult r = Run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "sample.sh: these packages are missing: " + Packages() +
                       "\nInstall them as root, then run sample.sh again:\n"
                       "  su -c 'apt-get update && apt-get install --no-install-recommends " +
                       Packages() + "'\n");
}

TEST_F(SampleScript, WithSudoAsksItToInstall) {
  Tool("sudo", "echo \"$@\" >> \"$0.log\"; exit 1");  // refuses, as a user without rights sees
  const RunResult r = Run();
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(dir.Read("bin/sudo.log"), "apt-get update -qq\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
