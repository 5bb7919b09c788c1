#include "core/port_settings.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <set>

#include "core/serial_channel.h"
#include "core/tcp_channel.h"
#include "support/temp_dir.h"

namespace {

core::Settings DefaultSettings() {
  core::Settings s;
  for (int n = 1; n <= core::kSettingFileLines; ++n) s[n] = core::DefaultSettingLine(n);
  return s;
}

TEST(PortSettingsTest, DescriptionFromTheSettingLines) {
  struct Case {
    int line;
    const char* value;
    const char* description;
  } cases[] = {
      {0, "", "COM1:9600,N,8,1,RS,RB8192,TB4096,CD0,CS1000,DS1000,OP10000"},
      {6, "1", "COM1:9600,N,8,1,RB8192,TB4096,CD0,CS1000,DS1000,OP10000"},
      {6, "00", "COM1:9600,N,8,1,RB8192,TB4096,CD0,CS1000,DS1000,OP10000"},  // exactly "0" only
      {2, " 300", "COM1: 300,N,8,1,RS,RB8192,TB4096,CD0,CS1000,DS1000,OP10000"},
      {1, "/dev/ttyUSB0",
       "/dev/ttyUSB09600,N,8,1,RS,RB8192,TB4096,CD0,CS1000,DS1000,OP10000"},  // as the Part says
      {3, "PE", "COM1:9600,PE,8,1,RS,RB8192,TB4096,CD0,CS1000,DS1000,OP10000"},
      {12, "500", "COM1:9600,N,8,1,RS,RB8192,TB4096,CD0,CS1000,DS1000,OP500"},
  };
  for (const Case& c : cases) {
    core::Settings s = DefaultSettings();
    if (c.line != 0) s[c.line] = c.value;
    const core::PortSettings port = core::PortSettings::FromSettings(s);
    EXPECT_EQ(port.Description(), c.description) << "line " << c.line << " = '" << c.value << "'";
  }
}

TEST(PortSettingsTest, FieldsBecomeRawTermios) {
  struct Case {
    const char *speed, *parity, *data, *stop;
    speed_t code;
    tcflag_t cflag, iflag;  // under PARENB|PARODD|CMSPAR|CSIZE|CSTOPB, and INPCK
  } cases[] = {
      {" 300", "N", "8", "1", B300, CS8, 0},
      {"1200", "E", "7", "1", B1200, CS7 | PARENB, 0},
      {"2400", "O", "7", "2", B2400, CS7 | PARENB | PARODD | CSTOPB, 0},
      {"4800", "S", "8", "1", B4800, CS8 | PARENB | CMSPAR, 0},
      {"19200", "M", "8", "1", B19200, CS8 | PARENB | CMSPAR | PARODD, 0},
      {"9600", "PE", "8", "1", B9600, CS8 | PARENB, INPCK},
      {"115200", "n", "5", "2", B115200, CS5 | CSTOPB, 0},
  };
  for (const Case& c : cases) {
    core::Settings s = DefaultSettings();
    s[2] = c.speed;
    s[3] = c.parity;
    s[4] = c.data;
    s[5] = c.stop;
    termios t{};
    t.c_iflag = ICRNL | IXON | IXOFF | INPCK | ISTRIP | IGNPAR | PARMRK;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    t.c_cflag = CS8 | PARENB | CRTSCTS;
    std::string error;
    ASSERT_TRUE(core::SetPortTermios(core::PortSettings::FromSettings(s), t, error)) << error;
    EXPECT_EQ(cfgetospeed(&t), c.code) << c.speed;
    EXPECT_EQ(cfgetispeed(&t), c.code) << c.speed;
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR | CSIZE | CSTOPB), c.cflag) << c.parity;
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL | CRTSCTS), CREAD | CLOCAL);
    EXPECT_EQ(t.c_iflag, c.iflag) << c.parity;  // no translation, no XON/XOFF
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  }
}

TEST(PortSettingsTest, DevicesAndAddresses) {
  EXPECT_EQ(core::SerialDevicePath("COM1:"), "/dev/ttyS0");
  EXPECT_EQ(core::SerialDevicePath("com2:"), "/dev/ttyS1");
  EXPECT_EQ(core::SerialDevicePath("COM3:"), "COM3:");
  EXPECT_EQ(core::SerialDevicePath("/dev/pts/7"), "/dev/pts/7");

  EXPECT_TRUE(core::IsTcpAddress("localhost:8001"));
  EXPECT_TRUE(core::IsTcpAddress("10.0.0.2:23"));
  EXPECT_TRUE(core::IsTcpAddress("[::1]:8001"));
  EXPECT_FALSE(core::IsTcpAddress("COM1:"));
  EXPECT_FALSE(core::IsTcpAddress("SIM:"));
  EXPECT_FALSE(core::IsTcpAddress("/dev/ttyUSB0"));
  EXPECT_FALSE(core::IsTcpAddress("./odd:1"));
  // Meant as an address: its port is refused, it is never a device.
  EXPECT_TRUE(core::IsTcpAddress("host:telnet"));
  EXPECT_EQ(core::TcpPortProblem("host:telnet", false),
            "the port number \"telnet\" is not a number");
  EXPECT_EQ(core::TcpPortProblem("10.0.0.2:99999", false),
            "the port number \"99999\" must be a whole number from 1 to 65535");
  EXPECT_EQ(core::TcpPortProblem("10.0.0.2:0", true),
            "il numero di porta \"0\" deve essere un numero intero da 1 a 65535");
  EXPECT_EQ(core::TcpPortProblem("10.0.0.2:+80", false),
            "the port number \"+80\" is not a number");
  for (const char* good : {"10.0.0.2:1", "[::1]:65535", "/dev/ttyUSB0", "COM1:"})
    EXPECT_EQ(core::TcpPortProblem(good, false), "") << good;
}

// A device with a by-id name is offered by that name only (with the node it
// reaches), so the list does not show one adapter twice.
TEST(PortSettingsTest, SerialDevicesByIdFirstThenUsbAndAcmInNaturalOrder) {
  testing_support::TempDir dev;
  namespace fs = std::filesystem;
  fs::create_directories("serial/by-id");
  for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "null"})
    testing_support::WriteFile(name, "");
  fs::create_symlink("../../ttyUSB2", "serial/by-id/usb-FTDI_TNC-if00");
  fs::create_symlink("../../gone", "serial/by-id/usb-dangling");  // an unplugged adapter
  const auto d = fs::canonical(dev.path()).string();
  EXPECT_EQ(core::ListSerialDevices(d), (std::vector<core::SerialDevice>{
                                            {d + "/serial/by-id/usb-FTDI_TNC-if00", d + "/ttyUSB2"},
                                            {d + "/ttyACM0", d + "/ttyACM0"},
                                            {d + "/ttyUSB10", d + "/ttyUSB10"}}));
}

}  // namespace
