// What the print server's answers tell: whether a printer takes PCL as it
// is, by its device ID.
#include <gtest/gtest.h>

#include <utility>

#include "platform/printer/print_server.h"

namespace {

// Whether a printer takes PCL as it is, by its device ID's command set.
TEST(PrintServer, APrinterThatSpeaksPclByItsDeviceId) {
  const std::pair<const char*, bool> cases[] = {
      {"MFG:HP;MDL:HP LaserJet;CMD:PCL;", true},
      {"MFG:HP;MDL:LaserJet 4000;COMMAND SET:PJL, PCL5E ,POSTSCRIPT;", true},
      {"cmd:pjl,pcl5c", true},
      {"MFG:HP;CMD:PJL,PCLXL;", false},  // PCL 6 only: not the PCL of the program
      {"MFG:Generic;CMD:PJL,PDF;MDL:PDF Printer;", false},
      {"CMD:POSTSCRIPT;DES:PCL printer;", false},
      {"", false},
      {"CMD;PCL", false},
  };
  for (const auto& [id, pcl] : cases) EXPECT_EQ(pc::speaks_pcl(id), pcl) << id;
}

}  // namespace
