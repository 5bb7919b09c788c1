/*
 * Compares captions of the utility dialogs with a table, once in English and once in Italian. For
 * each language the test writes the setting, reloads Skstart and then goes through the table,
 * loading each form afresh before it reads a caption.
 */
#include <string>

#include "window_fixture.h"

namespace window_tests {
namespace {

using UtilityCaptionsTest = WindowTest;

TEST_F(UtilityCaptionsTest, TheConnectCaptureBufferAndFileNameDialogsSpeakItalian) {
  struct Case {
    const char* form;
    const char* control;
    // Picks one control out of several with the same name; -1 stands for a control that has its
    // name to itself.
    int index;
    const char* english;
    const char* italian;
  };
  const Case cases[] = {
      {"SkCon", "ConCallCMD", -1, "Call now", "Connette"},
      {"SkCon", "ConQuitCMD", -1, "Quit", "Esce"},
      {"SkCapt", "CaptFileNameLabel", -1, " CAPTURE to file:  ", " Nome del file:"},
      {"SkCapt", "CaptFileNAmeOPT", 0, "Append if exists", "Accoda se esiste"},
      {"SkCapt", "CaptFileNAmeOPT", 1, "New or Replace if exists", "Nuovo file anche se esiste"},
      {"SkCapt", "CaptFileNameOKCMD", -1, "OK", "OK"},
      {"SkCapt", "CaptFileNameQuitCMD", -1, "Quit", "Esce"},
      {"Skfile", "FileNameLabel", -1, " Enter file name: ", " Nome del File:"},
      {"Skfile", "FileNAmeOPT", 0, "Append if exists", "Accoda se esiste"},
      {"Skfile", "FileNAmeOPT", 1, "New or Replace if exists", "Nuovo file anche se esiste"},
      {"Skfile", "FileNameQuitCMD", -1, "Quit", "Esce"},
      {"Skbuff", "BufFrame", -1, "RTX Buffer:", "RTX Buffer:"},
      {"Skbuff", "BufOption", 0, "Clear", "Cancella"},
      {"Skbuff", "BufOption", 1, "Print", "Stampa"},
      {"Skbuff", "BufOption", 2, "Disk Save", "Salva du Disco"},
      {"Skbuff", "BufQuitCMD", -1, "Quit", "Esce"},
      {"Skprt", "PrtStatus", -1, "Printer", "Printer"},
  };
  for (const char* language : {"ENG", "ITA"}) {
    WriteSettings({{16, language}});
    // Has to follow the write: without it the second round would still run in the language of the
    // first.
    ui_.Reload("Skstart");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + c.form + "." + c.control);
      // A form left loaded from the round before could still show its old captions.
      ui_.Reload(c.form);
      EXPECT_EQ(driver_.Caption(c.form, c.control, c.index),
                std::string(language) == "ITA" ? c.italian : c.english);
    }
  }
}

}  // namespace
}  // namespace window_tests
