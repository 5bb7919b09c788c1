/*
 * Drives the SkCom dialog by clicks, list picks and typing, then compares what its controls show,
 * what the settings table in memory holds (Line) and what the settings file holds (FileLine). A
 * windowed test first puts settings in place, has the start window read them through Start or
 * Reload, and opens the dialog from there. Save, Default or Abort then ends the visit, except that
 * a refused Save leaves the dialog up until Abort. The later tests also watch the fixture's record
 * of opened ports, since saving may reopen one for a running terminal. The PortChoicesTest cases
 * need no window and call the port list and port syntax functions directly.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/serial_channel.h"
#include "core/window_links.h"
#include "dialogs/port_choices.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

// Adds shortcuts for the SkCom dialog to the window fixture. The controls are looked up by name on
// each call, so nothing is kept from one opening of the dialog to the next.
class SerialDialogTest : public WindowTest {
 protected:
  // The dialog as the start window opens it.
  void Open() {
    // A failed ASSERT here returns from Open alone. The test that called it is marked as failed
    // but still runs on to its next line.
    ASSERT_TRUE(driver_.Click("Skstart", "SCom"));
    ASSERT_TRUE(driver_.Visible("SkCom"));
  }
  ui::ListBox& List(const char* name) { return Get<ui::ListBox>("SkCom", name); }
  // Gives the text of the selected entry, or "(none)" when the index is negative, so a test can
  // compare an empty selection like any other value.
  std::string Selected(const char* name) {
    ui::ListBox& list = List(name);
    return list.list_index() < 0 ? "(none)" : list.List(list.list_index());
  }
};

// No settings are written before Start, so these are the values the dialog shows for the fixture's
// own starting settings.
TEST_F(SerialDialogTest, DefaultSettingsSelectAndShowTheirValues) {
  Start();
  Open();
  EXPECT_EQ(Selected("Portlist"), "COM1:");
  EXPECT_EQ(Selected("SpeedList"), "9600");
  EXPECT_EQ(Selected("ParityList"), "Parity N");
  EXPECT_EQ(Selected("DataList"), "8 bits");
  EXPECT_EQ(Selected("RTSList"), "Active");
  const std::vector<std::pair<const char*, const char*>> fields{
      {"RxBufText", "8192"}, {"TxBufText", "4096"}, {"DCDText", "0"},
      {"CTSText", "1000"},   {"DSRText", "1000"},   {"OPText", "10000"}};
  for (const auto& [field, value] : fields) EXPECT_EQ(driver_.Text("SkCom", field), value) << field;
  // The three-digit speeds carry a leading space. It is part of the value: saving the first entry
  // writes " 300", and a stored "300" matches no entry.
  EXPECT_EQ(List("SpeedList").items(),
            (std::vector<std::string>{" 300", " 600", "1200", "2400", "4800", "9600", "19200"}));
  EXPECT_EQ(List("ParityList").items(),
            (std::vector<std::string>{"Parity N", "Parity E", "Parity O", "Parity S", "Parity M",
                                      "Parity PE"}));
  EXPECT_EQ(List("DataList").items(), (std::vector<std::string>{"7 bits", "8 bits"}));
  EXPECT_EQ(List("RTSList").items(), (std::vector<std::string>{"Active", "NOT Active"}));
  const auto& ports = List("Portlist").items();
  // Five entries are fixed and the rest are the serial devices of the machine running the test, so
  // the total is computed. The ASSERT also guards the begin() + 5 below, which needs at least five
  // items.
  ASSERT_EQ(ports.size(), 5 + core::ListSerialDevices().size());
  EXPECT_EQ(std::vector<std::string>(ports.begin(), ports.begin() + 5),
            (std::vector<std::string>{"COM1:", "COM2:", "SIM: simulated station",
                                      "KISS: Direwolf 127.0.0.1:8001",
                                      "AGW: Direwolf 127.0.0.1:8000"}));
  EXPECT_EQ(driver_.Text("SkCom", "PortText"), "COM1:");
  EXPECT_EQ(driver_.Caption("SkCom", "ComStatusLabel"), "");
}

// Stumble: after Default, or after picking COM1: and saving, the simulated
// station was no longer offered. It always is, and a port can be typed.
TEST_F(SerialDialogTest, ThePortIsPickedOrTypedAndTheSimulatedStationIsAlwaysOffered) {
  Start();
  Open();
  ASSERT_TRUE(driver_.Click("SkCom", "DefaultCMD"));
  ASSERT_EQ(FileLine(1), "COM1:");
  Open();
  EXPECT_EQ(Selected("Portlist"), "COM1:");
  // Position 2 is the simulated station. The field receives the entry's value, "SIM:", and not its
  // longer label.
  ASSERT_TRUE(driver_.Select("SkCom", "Portlist", 2));
  EXPECT_EQ(driver_.Text("SkCom", "PortText"), "SIM:");
  ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
  EXPECT_EQ(FileLine(1), "SIM:");
  struct Case {
    const char* typed;
    const char* selected;  // the entry that follows the typing
    const char* saved;
  };
  // The rows share one settings file and build on each other: the last one expects "sim:" only
  // because the row before saved it, so their order matters. Outer spaces are dropped on saving,
  // as " ./tnc-pty " shows, but letter case is kept: "com2:" selects the COM2: entry and is still
  // saved as "com2:".
  const Case cases[] = {
      {"localhost:8001", "(none)", "localhost:8001"},
      {"/dev/ttyUSB5", "(none)", "/dev/ttyUSB5"},
      {"AGW:127.0.0.1:8000:1", "(none)", "AGW:127.0.0.1:8000:1"},
      {" ./tnc-pty ", "(none)", "./tnc-pty"},
      {"com2:", "COM2:", "com2:"},
      {"sim:", "SIM: simulated station", "sim:"},
      {"", "(none)", "sim:"},  // an empty field leaves line 1 as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    Open();
    ASSERT_TRUE(driver_.Replace("SkCom", "PortText", c.typed));
    // Checked before Save, because the list has to follow the typing itself and drop its selection
    // when no entry matches.
    EXPECT_EQ(Selected("Portlist"), c.selected);
    ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
    EXPECT_FALSE(driver_.Visible("SkCom"));
    EXPECT_EQ(FileLine(1), c.saved);
  }
}

// Adapters are listed by their stable by-id names, with the node each reaches.
TEST(PortChoicesTest, EachDeviceShowsItsStableNameAndStandsForItsPath) {
  // Each pair is the path to offer and the node it leads to; the flag chooses Italian labels.
  // Devices follow the five fixed entries in the order given.
  const auto choices = dialogs::PortChoices(
      {{"/dev/serial/by-id/usb-FTDI_TNC-if00", "/dev/ttyUSB2"},
       {"/dev/ttyACM0", "/dev/ttyACM0"},
       {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/ttyUSB10"}},
      false);
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& c : choices) shown.emplace_back(c.label, c.value);
  // A by-id device is labelled with its last path part and its node, while one whose path is its
  // own node shows just the path. The 17 characters of "usb-FTDI_TNC-if00" fit whole; the longer
  // FT232R name is cut to its first 16 and "..". The value keeps the full path in both cases, so
  // shortening a label never changes what is saved.
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                       {"COM1:", "COM1:"},
                       {"COM2:", "COM2:"},
                       {"SIM: simulated station", "SIM:"},
                       {"KISS: Direwolf 127.0.0.1:8001", "KISS:127.0.0.1:8001"},
                       {"AGW: Direwolf 127.0.0.1:8000", "AGW:127.0.0.1:8000"},
                       {"usb-FTDI_TNC-if00 (ttyUSB2)", "/dev/serial/by-id/usb-FTDI_TNC-if00"},
                       {"/dev/ttyACM0", "/dev/ttyACM0"},
                       {"usb-FTDI_FT232R_.. (ttyUSB10)",
                        "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}}));
  // With no devices the fixed entries are still there, and the simulated station is still at
  // position 2.
  EXPECT_EQ(dialogs::PortChoices({}, true)[2].label, "SIM: stazione simulata");
}

// A KISS TNC is typed as KISS: and a TCP address or a device path, an AGW
// server as AGW: and a TCP address, each perhaps with its port.
TEST(PortChoicesTest, KissAndAgwTakeTheirForms) {
  // Prefixes count in either case. The last number is optional and may reach 15 in both forms, and
  // a bracketed IPv6 address keeps its own colons apart from the port's.
  for (const char* good : {"KISS:127.0.0.1:8001", "kiss:localhost:8001", "KISS:/dev/ttyUSB0",
                           "KISS:127.0.0.1:8001:1", "KISS:/dev/ttyUSB0:15", "AGW:127.0.0.1:8000", "agw:localhost:8000:1", "AGW:[::1]:8000:15"})
    EXPECT_TRUE(dialogs::IsPortValue(good)) << good;
  // These fail for different reasons: nothing after the prefix, a COM name or bare word after
  // KISS:, a space inside, a port that is not a number, a KISS port above 15, a device path after
  // AGW:, or a radio port above 255.
  for (const char* bad : {"KISS:", "KISS:COM1:", "KISS:tnc", "KISS:host:port", "KISS:/dev/tty S0",
                          "KISS:127.0.0.1:8001:16", "KISS:host:8001:x", "AGW:", "AGW:/dev/ttyUSB0", "AGW:host:port", "AGW:127.0.0.1:8000:300",
                          "AGW:127.0.0.1:8000 1"})
    EXPECT_FALSE(dialogs::IsPortValue(bad)) << bad;
}

// Stumble: a value Save refused went without a word. Now nothing is stored,
// the dialog stays open, a status line names the value and the field has it
// selected for retyping; in either language.
TEST_F(SerialDialogTest, ARefusedValueIsNamedAndTheDialogStaysOpen) {
  struct Case {
    const char* language;
    const char* field;
    const char* typed;
    const char* status;
  };
  // The message tells text that is no number ("abc", "12abc", empty) from a number out of range
  // ("81920"). A quoted value is shown whole up to 16 characters, as "KISS:/dev/tty:99" is; the
  // last row is longer, so it is cut after 16 and "..." added, and its byte outside ASCII appears
  // as "?".
  const Case cases[] = {
      {"ENG", "RxBufText", "81920",
       "Not saved: RX buffer \"81920\" must be a whole number from 0 to 32767."},
      {"ITA", "OPText", "-1",
       "Non salvato: Open Port Delay \"-1\" deve essere un numero intero da 0 a 65534."},
      {"ENG", "DCDText", "abc", "Not saved: D.C.D. \"abc\" is not a number."},
      {"ENG", "CTSText", "12abc", "Not saved: Clear To Send \"12abc\" is not a number."},
      {"ENG", "TxBufText", "", "Not saved: TX buffer \"\" is not a number."},
      {"ENG", "PortText", "127.0.0.1:99999",
       "Not saved: port \"127.0.0.1:99999\": the port number \"99999\" must be a whole number "
       "from 1 to 65535."},
      {"ENG", "PortText", "127.0.0.1:abc",
       "Not saved: port \"127.0.0.1:abc\": the port number \"abc\" is not a number."},
      {"ITA", "PortText", "KISS:host:0",
       "Non salvato: porta \"KISS:host:0\": il numero di porta \"0\" deve essere un numero "
       "intero da 1 a 65535."},
      {"ENG", "PortText", "KISS:h:8001:16",
       "Not saved: port \"KISS:h:8001:16\": the KISS port \"16\" must be a whole number "
       "from 0 to 15."},
      {"ITA", "PortText", "KISS:/dev/tty:99",
       "Non salvato: porta \"KISS:/dev/tty:99\": la porta KISS \"99\" deve essere un numero "
       "intero da 0 a 15."},
      {"ENG", "PortText", "AGW:h:8000:300",
       "Not saved: port \"AGW:h:8000:300\": the radio port \"300\" must be a whole number "
       "from 0 to 255."},
      {"ITA", "PortText", "AGW:/dev/ttyS0",
       "Non salvato: porta \"AGW:/dev/ttyS0\": non indica un server AGW (AGW:host:porta o "
       "AGW:host:porta:N)."},
      {"ENG", "PortText", "COM3:",
       "Not saved: port \"COM3:\" is not a device path or host:port, with or without KISS:."},
      {"ITA", "PortText", "tty\x81 and more than shown",
       "Non salvato: porta \"tty? and more th...\" non \u00e8 un percorso di device n\u00e9 "
       "host:porta, con o senza KISS:."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.field + " \"" + c.typed + "\"");
    // Slot 16 holds the language. The start window is reloaded below so that it takes effect for
    // this row.
    WriteSettings({{16, c.language}});
    // Read after the row's settings are written and before the dialog opens, so any later
    // difference comes from the refused Save.
    const std::string file = SettingsFile();
    ui_.Reload("Skstart");
    Open();
    ASSERT_TRUE(driver_.Select("SkCom", "SpeedList", 0));
    ASSERT_TRUE(driver_.Replace("SkCom", c.field, c.typed));
    ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
    EXPECT_TRUE(driver_.Visible("SkCom"));
    EXPECT_EQ(driver_.Caption("SkCom", "ComStatusLabel"), c.status);
    EXPECT_EQ(SettingsFile(), file);
    EXPECT_EQ(Line(2), "9600");
    auto& box = Get<ui::TextBox>("SkCom", c.field);
    EXPECT_EQ(ui_.form("SkCom").focus(), &box);
    // The whole text must be selected. For the empty TX buffer both sides are 0.
    EXPECT_EQ(box.sel_length(), static_cast<int>(box.text().size()));
    // The refused dialog is still open, so it is closed here before the next row reloads the start
    // window.
    ASSERT_TRUE(driver_.Click("SkCom", "AbortCMD"));
  }
}

// Stumble: tabbing into a number field left the caret before its text, so
// typing "1" into 8192 gave 18192.
TEST_F(SerialDialogTest, TabbingIntoAFieldSelectsItsTextSoTypingReplacesIt) {
  Start();
  Open();
  auto& rx = Get<ui::TextBox>("SkCom", "RxBufText");
  // The limit of ten steps makes an unreachable field fail at the ASSERT below instead of looping
  // forever.
  for (int i = 0; i < 10 && ui_.form("SkCom").focus() != &rx; ++i)
    ASSERT_TRUE(driver_.Tab("SkCom"));
  ASSERT_EQ(ui_.form("SkCom").focus(), &rx);
  // Four is the length of "8192", the starting RX buffer.
  EXPECT_EQ(rx.sel_length(), 4);
  ASSERT_TRUE(driver_.Type("SkCom", "RxBufText", "1"));
  EXPECT_EQ(rx.text(), "1");
  // Back and forth again: Backspace on the selection empties the field.
  ASSERT_TRUE(driver_.Tab("SkCom"));
  ASSERT_TRUE(driver_.Tab("SkCom", true));
  // The field holds a selected "1" at this point, and one Backspace must remove it. With the caret
  // before the "1" and nothing selected, the result would be "20481".
  ASSERT_TRUE(driver_.Type("SkCom", "RxBufText", "\b2048"));
  EXPECT_EQ(rx.text(), "2048");
  ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
  EXPECT_EQ(FileLine(7), "2048");
}

TEST_F(SerialDialogTest, CaptionsFollowTheLanguage) {
  struct Case {
    const char* control;
    const char* english;
    const char* italian;
  };
  // Several captions are the same in both languages. They are listed all the same, so that a
  // change to either one shows up.
  const Case cases[] = {
      {"ComSetLabel", "Communication Port Settings:", "Settaggio Porta Comunicazione:"},
      {"Portlabel", "Serial Port", "Porta Seriale"},
      {"SpeedLabel", "Speed", "Bauds"},
      {"ParityLabel", "Parity", "Parità"},
      {"DataLabel", "Data Bits", "Bits Dati"},
      {"RTSLabel", "RTS", "RTS"},
      {"RTXBufLabel", "RX    Buffers    TX", "RX    Buffers    TX"},
      {"DCDLabel", "D.C.D.(*)", "D.C.D.(*)"},
      {"CTSLAbel", "Clear To Send (*)", "Clear To Send (*)"},
      {"DSRLabel", "Data Set Ready (*)", "Data Set Ready (*)"},
      {"OPLabel", "Open Port Delay (*)", "Open Port Delay (*)"},
      {"AsterLabel", "(*) = MilliSec. TimeOut", "(*) = MilliSec. TimeOut"},
      {"AbortCMD", "Abort", "Esce"},
      {"DefaultCMD", "Default", "Default"},
      {"SaveCMD", "Save", "Salva"},
      {"PortTextLabel",
       "or type a device, host:port, KISS:... or AGW:host:port:",
       "o scrivi device, host:porta, KISS:... o AGW:host:porta:"},
  };
  for (const char* language : {"ENG", "ITA"}) {
    WriteSettings({{16, language}});
    ui_.Reload("Skstart");
    Open();
    const bool italian = std::string(language) == "ITA";
    EXPECT_EQ(ui_.form("SkCom").caption(), italian ? "Porta Seriale" : "Serial Port");
    // The list entries are translated too, not just the captions; position 2 is the simulated
    // station.
    EXPECT_EQ(List("Portlist").List(2),
              italian ? "SIM: stazione simulata" : "SIM: simulated station");
    for (const Case& c : cases)
      EXPECT_EQ(driver_.Caption("SkCom", c.control), italian ? c.italian : c.english)
          << language << " " << c.control;
  }
}

TEST_F(SerialDialogTest, SaveTakesANumberOnlyWhenItIsInRange) {
  struct Case {
    const char* field;
    int line;
    const char* typed;
    bool stored;  // else Save refuses it and the dialog stays open
  };
  // The rows sit on the edges of the ranges: 32767 is the largest buffer and 65534 the longest
  // open delay. Fractions, exponents and trailing letters are refused even where the value would
  // fit, as with "0.9". Outer spaces are accepted and, unlike in the port field, stored with the
  // number.
  const Case cases[] = {
      {"RxBufText", 7, "32767", true},  {"RxBufText", 7, "32768", false},
      {"TxBufText", 8, "2048k", false}, {"TxBufText", 8, " 2048 ", true},  // stored as typed
      {"TxBufText", 8, "32768", false}, {"OPText", 12, "65534", true},
      {"OPText", 12, "65535", false},   {"DCDText", 9, "-1", false},
      {"DCDText", 9, "0", true},        {"DCDText", 9, "0.9", false},
      {"CTSText", 10, "-0.5", false},   {"DSRText", 11, "1e9", false},
      {"DSRText", 11, "  250", true},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
    const std::string before = Line(c.line);
    Open();
    ASSERT_TRUE(driver_.Replace("SkCom", c.field, c.typed));
    ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
    const std::string expected = c.stored ? c.typed : before;
    EXPECT_EQ(Line(c.line), expected);
    EXPECT_EQ(FileLine(c.line), expected);
    EXPECT_EQ(driver_.Visible("SkCom"), !c.stored);
    // Only a refused row leaves the dialog open, and it has to be closed before the next row can
    // open it afresh.
    if (!c.stored) {
      ASSERT_TRUE(driver_.Click("SkCom", "AbortCMD"));
    }
  }
}

TEST_F(SerialDialogTest, SaveWritesEveryListSelectionAndField) {
  Start();
  Open();
  ASSERT_TRUE(driver_.Select("SkCom", "Portlist", 1));
  ASSERT_TRUE(driver_.Select("SkCom", "SpeedList", 0));
  ASSERT_TRUE(driver_.Select("SkCom", "ParityList", 5));
  ASSERT_TRUE(driver_.Select("SkCom", "DataList", 0));
  ASSERT_TRUE(driver_.Select("SkCom", "RTSList", 1));
  ASSERT_TRUE(driver_.Replace("SkCom", "RxBufText", "16384"));
  ASSERT_TRUE(driver_.Replace("SkCom", "TxBufText", "1024"));
  // Saves through the button's access key instead of a click, so the keyboard route is covered as
  // well.
  ASSERT_TRUE(driver_.AccessKey("SkCom", 'S'));
  const std::vector<std::pair<int, std::string>> lines{
      {1, "COM2:"}, {2, " 300"}, {3, "PE"}, {4, "7"}, {6, "1"}, {7, "16384"}, {8, "1024"}};
  for (const auto& [n, value] : lines) EXPECT_EQ(FileLine(n), value) << "line " << n;
}

TEST_F(SerialDialogTest, AValueMatchingNoEntryLeavesTheListUnselectedAndTheLineAsItIs) {
  // "300" is a speed the list shows only as " 300"; "X" is no parity at all
  // and was given the default when the file was read.
  WriteSettings({{2, "300"}, {3, "X"}});
  Start();
  Open();
  EXPECT_EQ(Selected("SpeedList"), "(none)");
  EXPECT_EQ(Selected("ParityList"), "Parity N");
  ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
  EXPECT_EQ(FileLine(2), "300");
  EXPECT_EQ(FileLine(3), "N");
}

TEST_F(SerialDialogTest, LineOneSelectsItsPortAndSaveWritesItBack) {
  struct Case {
    const char* line1;
    const char* selected;
    const char* saved;
  };
  // A bare number is a position counted from zero, so "1" means COM2:, and an empty line means
  // COM1:. Here the selected entry's spelling is written, turning "com2:" into "COM2:", whereas
  // the same text typed into the port field is saved as typed.
  const Case cases[] = {
      {"COM1:", "COM1:", "COM1:"},
      {"COM2:", "COM2:", "COM2:"},
      {"com2:", "COM2:", "COM2:"},
      {"/dev/ttyUSB97", "/dev/ttyUSB97", "/dev/ttyUSB97"},
      {"SIM:", "SIM: simulated station", "SIM:"},
      {"192.168.1.20:8001", "192.168.1.20:8001", "192.168.1.20:8001"},  // not a number
      {"1", "COM2:", "COM2:"},
      {"", "COM1:", "COM1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line 1 \"") + c.line1 + "\"");
    WriteSettings({{1, c.line1}});
    ui_.Reload("Skstart");
    Open();
    EXPECT_EQ(Selected("Portlist"), c.selected);
    ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
    EXPECT_EQ(FileLine(1), c.saved);
  }
}

TEST_F(SerialDialogTest, AnotherDeviceIsOfferedOnceAfterTheBuiltInPortsAndCanBeLeft) {
  WriteSettings({{1, "/dev/ttyUSB97"}});
  Start();
  Open();
  const auto& items = List("Portlist").items();
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0], "COM1:");
  EXPECT_EQ(items[1], "COM2:");
  EXPECT_EQ(items.back(), "/dev/ttyUSB97");
  EXPECT_EQ(std::count(items.begin(), items.end(), "/dev/ttyUSB97"), 1);
  ASSERT_TRUE(driver_.Select("SkCom", "Portlist", 0));
  ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
  EXPECT_EQ(FileLine(1), "COM1:");
}

TEST_F(SerialDialogTest, AbortRestoresEverySlotAndWritesNothing) {
  WriteSettings({{1, "COM2:"}, {7, "2048"}});
  Start();
  // Gives slots that the dialog does not show distinct texts in memory, so the comparison of the
  // whole table below would notice if Abort cleared or mixed them up.
  for (int n = 31; n <= 100; ++n) Line(n) = "slot " + std::to_string(n);
  Open();
  // Table and file are both taken after the slots are filled and before any control is touched, as
  // the state Abort has to bring back.
  const auto table = app_.settings.SettingLine;
  const std::string file = SettingsFile();
  for (const char* list : {"Portlist", "SpeedList", "ParityList", "DataList", "RTSList"})
    ASSERT_TRUE(driver_.Select("SkCom", list, 0));
  for (const char* field : {"RxBufText", "TxBufText", "DCDText", "CTSText", "DSRText", "OPText"})
    ASSERT_TRUE(driver_.Replace("SkCom", field, "7"));
  ASSERT_TRUE(driver_.Click("SkCom", "AbortCMD"));
  EXPECT_EQ(app_.settings.SettingLine, table);
  EXPECT_EQ(SettingsFile(), file);
  EXPECT_FALSE(driver_.Visible("SkCom"));
  // Leaving by Abort must not open a port either.
  EXPECT_TRUE(ports_->opened.empty());
}

TEST_F(SerialDialogTest, DefaultWritesItsOwnValuesAtOnce) {
  WriteSettings({{1, "COM2:"},
                 {2, "1200"},
                 {5, "2"},
                 {6, "1"},
                 {7, "1234"},
                 {12, "500"},
                 {13, "INI"},
                 {14, "END"},
                 {15, "60"},
                 {16, "ENG"},
                 {17, "ABC"}});
  Start();
  Open();
  ASSERT_TRUE(driver_.Click("SkCom", "DefaultCMD"));
  const char* expected[] = {"",     "COM1:", "9600", "N",    "8",     "1",   "0",   "4096",
                            "4096", "0",     "1000", "1000", "10000", "NOT", "NOT", "180"};
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(FileLine(n), expected[n]) << "line " << n;
  EXPECT_EQ(FileLine(16), "ENG");
  EXPECT_EQ(FileLine(17), "ABC");
  EXPECT_EQ(app_.settings.YappTimeout, 180);
  EXPECT_FALSE(driver_.Visible("SkCom"));
  EXPECT_TRUE(ports_->opened.empty());  // the terminal has not run
}

TEST_F(SerialDialogTest, SaveBeforeTheTerminalHasRunLeavesThePortAlone) {
  Start();
  Open();
  // Position 6 is the last speed, 19200.
  ASSERT_TRUE(driver_.Select("SkCom", "SpeedList", 6));
  ASSERT_TRUE(driver_.Click("SkCom", "SaveCMD"));
  EXPECT_EQ(FileLine(2), "19200");
  // Saving only stores the settings here: no port is opened, and the terminal window is not loaded
  // as a side effect.
  EXPECT_TRUE(ports_->opened.empty());
  EXPECT_EQ(ports_->open_channels, 0);
  EXPECT_FALSE(ui_.IsLoaded("Skterm"));
}

// From the terminal's port error panel: pick a port, then Save or Default.
TEST_F(SerialDialogTest, ReopeningFromThePortErrorPanelHidesItOnlyWhenThePortOpens) {
  struct Case {
    const char* button;
    int port;  // Portlist position picked before the button
    bool opens;
  };
  // In this fixture COM1: opens and COM2: does not. The last row picks COM2: and still expects
  // success, because Default ignores the pick and writes COM1:.
  const Case cases[] = {{"SaveCMD", 0, true}, {"SaveCMD", 1, false}, {"DefaultCMD", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " with port " + std::to_string(c.port));
    WriteSettings({{1, "COM2:"}});  // does not open
    // Both windows are dropped so that each row starts the terminal anew with COM2: and meets the
    // error panel again.
    ui_.Unload("Skterm");
    ui_.Unload("Skstart");
    StartTerminal();
    ASSERT_TRUE(driver_.Visible("Skterm", "Comerror"));
    ASSERT_TRUE(driver_.Click("Skterm", "ComSetCMD"));
    ASSERT_TRUE(driver_.Select("SkCom", "Portlist", c.port));
    // Counted after the terminal's own failed attempt, so only the reopening is measured. A port
    // that fails to open adds nothing to this list.
    const auto opens_before = ports_->opened.size();
    ASSERT_TRUE(driver_.Click("SkCom", c.button));
    EXPECT_EQ(ports_->opened.size(), opens_before + (c.opens ? 1 : 0));
    EXPECT_EQ(app_.tnc.ComOpenFailed, c.opens ? 0 : 1);
    for (const char* name : {"Comerror", "ComTryCMD", "ComSetCMD", "ComFineCMD"})
      EXPECT_EQ(driver_.Visible("Skterm", name), !c.opens) << name;
    // The two timers are exact opposites: TermTimer runs only with an open port, NoComTimer only
    // while there is none. Both enabled or both disabled would be a wrong state.
    EXPECT_EQ(Enabled("Skterm", "TermTimer"), c.opens);
    EXPECT_EQ(Enabled("Skterm", "NoComTimer"), !c.opens);
    // The receive area stays visible whether or not the port opens; only the error panel and its
    // buttons come and go.
    EXPECT_TRUE(driver_.Visible("Skterm", "AreaRX"));
  }
}

}  // namespace
}  // namespace window_tests
