// LPT1's settings and the destinations they lead to: what the setting says,
// read once (printer_destination), and what the first page decides of the
// host (choose_destination) without a print server; with one, the print
// queue tests (tests/printing/) choose through lpt1_probe --chosen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/printer/choose.h"
#include "platform/settings.h"
#include "tests/test_files.h"

namespace {

using Kind = pc::PrinterDestination::Kind;

TEST(PrinterDestination, EachSettingSaysWhereThePagesGo) {
  const TempDir dir{"lpt1-setting-"};
  const std::string link = dir / "printer";
  ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
  struct Case {
    std::optional<std::string> lpt1;
    Kind kind;
    std::string target;
  };
  const Case cases[] = {
      {std::nullopt, Kind::Unset, ""},
      {"", Kind::Unset, ""},
      {"/dev/usb/lp0", Kind::Device, "/dev/usb/lp0"},  // a printer not plugged in is a device still
      {"/dev/null", Kind::Device, "/dev/null"},
      {link, Kind::Device, link},  // a link to a device
      {dir / "pages.pcl", Kind::File, dir / "pages.pcl"},
      {"pages.pcl", Kind::File, "pages.pcl"},
      {"|lp -d office", Kind::Command, "lp -d office"},
      {"|  cat", Kind::Command, "  cat"},
      {"cups:RAW", Kind::Queue, "RAW"},
      {"cups:RAW/draft", Kind::Queue, "RAW"},  // an instance names options of lp's own
      {"cups:", Kind::DefaultQueue, ""},
  };
  for (const Case& c : cases) {
    const std::string shown = c.lpt1 ? "\"" + *c.lpt1 + "\"" : "unset";
    const pc::Result<pc::PrinterDestination> d = pc::printer_destination(c.lpt1);
    ASSERT_TRUE(d) << shown << ": " << d.failure().text();
    EXPECT_EQ(*d, (pc::PrinterDestination{c.kind, c.target})) << shown;
  }
}

TEST(PrinterDestination, ASettingThatCannotBeUsedSaysWhy) {
  const std::pair<std::string, std::string> cases[] = {
      {"|", "LPT1 is \"|\": no command after the |"},
      {"| \t", "LPT1 is \"| \t\": no command after the |"},
      {"cups:/RAW", "\"/RAW\" is not the name of a print queue"},
      {"cups:RAW HTTP/1.1\r\nX: y", "\"RAW HTTP/1.1\r\nX: y\" is not the name of a print queue"},
      {"cups:a#b", "\"a#b\" is not the name of a print queue"},
      {"cups:" + std::string(128, 'q'), "\"" + std::string(128, 'q') + "\" is not the name of a print queue"},
  };
  for (const auto& [lpt1, why] : cases) {
    const pc::Result<pc::PrinterDestination> d = pc::printer_destination(lpt1);
    ASSERT_FALSE(d) << lpt1;
    EXPECT_EQ(d.failure().text(), why);
  }
  EXPECT_TRUE(pc::printer_destination("cups:" + std::string(127, 'q')));
}

// The environment's LPT1, as the programs read it.
TEST(PrinterDestination, TheSettingsReadLpt1FromTheEnvironment) {
  const char* old = std::getenv("LPT1");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("LPT1", "|lp", 1);
  const pc::Result<pc::PrinterDestination> set = pc::Settings::from_environment().lpt1;
  setenv("LPT1", "|", 1);
  const pc::Result<pc::PrinterDestination> wrong = pc::Settings::from_environment().lpt1;
  unsetenv("LPT1");
  const pc::Result<pc::PrinterDestination> unset = pc::Settings::from_environment().lpt1;
  if (saved) setenv("LPT1", saved->c_str(), 1);
  ASSERT_TRUE(set && unset);
  EXPECT_EQ(*set, (pc::PrinterDestination{Kind::Command, "lp"}));
  EXPECT_FALSE(wrong);
  EXPECT_EQ(unset->kind, Kind::Unset);
}

// Without a print server (CUPS_SERVER a socket that is not there): LPT1
// unset is the parallel port when it is there and writable, otherwise the
// home file, with no word of a print server that is not there; "cups:"
// has no queue to print on; what names its destination is left as it is.
TEST(PrinterDestination, TheFirstPageDecidesWhatDependsOnTheHost) {
  const TempDir home{"lpt1-home-"};
  const char* old_home = std::getenv("HOME");
  const char* old_server = std::getenv("CUPS_SERVER");
  const std::string saved_home = old_home ? old_home : "";
  const std::optional<std::string> saved_server = old_server ? std::optional<std::string>(old_server) : std::nullopt;
  setenv("HOME", home.path().c_str(), 1);
  setenv("CUPS_SERVER", (home / "no-print-server").c_str(), 1);
  const std::string lp0 = home / "lp0";
  put_file(lp0, "");

  const auto choose = [](const pc::PrinterDestination& setting, const std::string& port) {
    return pc::choose_destination(setting, {}, port);
  };
  const pc::Result<pc::ChosenDestination> with_port = choose({}, lp0);
  const pc::Result<pc::ChosenDestination> without = choose({}, home / "no-lp0");
  const pc::Result<pc::ChosenDestination> default_queue = choose({Kind::DefaultQueue, {}}, home / "no-lp0");
  const pc::Result<pc::ChosenDestination> named = choose({Kind::Queue, "RAW"}, lp0);
  const pc::Result<pc::ChosenDestination> file = choose({Kind::File, home / "f"}, lp0);
  setenv("HOME", saved_home.c_str(), 1);
  if (saved_server) setenv("CUPS_SERVER", saved_server->c_str(), 1);
  else unsetenv("CUPS_SERVER");

  ASSERT_TRUE(with_port);
  EXPECT_EQ(with_port->to, (pc::PrinterDestination{Kind::Device, lp0}));
  EXPECT_FALSE(with_port->home_default);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->to, (pc::PrinterDestination{Kind::File, home / "LPT1.PCL"}));
  EXPECT_TRUE(without->home_default);
  EXPECT_EQ(without->no_queue, "");
  ASSERT_FALSE(default_queue);
  EXPECT_EQ(default_queue.failure().what, "the print server " + home / "no-print-server" + " cannot be reached");
  EXPECT_EQ(default_queue.failure().why, "No such file or directory");
  ASSERT_TRUE(named && file);
  EXPECT_EQ(named->to, (pc::PrinterDestination{Kind::Queue, "RAW"}));
  EXPECT_EQ(file->to, (pc::PrinterDestination{Kind::File, home / "f"}));
}

}  // namespace
