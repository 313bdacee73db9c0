/*
 * Checks reading single values and whole sections from an ini file: section and key names match in
 * any case, blanks around keys and values are dropped, and a missing file, a folder or an empty
 * section reads as empty.
 */
#include "platform/ini/ini_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/fakes/temp_folder.h"

namespace platform {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& content) {
    const auto file = dir_ / "fiskalna.ini";
    // Written in binary so the CR LF pairs and the bytes above 127 reach the file exactly as
    // given.
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
  fakes::TempFolder folder_;
  const std::filesystem::path& dir_ = folder_.Path();
};

TEST_F(IniFileTest, ReadsValuesByWindowsRules) {
  const std::string longValue(20000, 'x');
  // The content starts with a byte order mark, mixes CR LF and LF endings, and holds a
  // 20000-character value, a line with no equals sign, a key given twice and a second [general]
  // section.
  const auto file = Write(
      "\xEF\xBB\xBF; comment=1\r\n"
      "[General]\r\n"
      "  serwerPos =  127.0.0.1  \r\n"
      "\r\n"
      "no equals sign here\r\n"
      "; serwerSQL=ignored\r\n"
      "SERWERSQL=firebird\r\n"
      "serwersql=second\r\n"
      "databasePos=/srv/pos/\xB3\xF3\x64\xBC.fdb\r\n"
      "empty=\r\n"
      "long=" +
      longValue +
      "\n"
      "[fiskalna]\n"
      "logowanie=1\n"
      "[general]\n"
      "late=ignored\n");
  const std::pair<const char*, std::string> cases[] = {
      {"serwerPos", "127.0.0.1"},
      {"serwerSQL", "firebird"},                         // first duplicate wins
      {"databasePos", "/srv/pos/\xB3\xF3\x64\xBC.fdb"},  // bytes above 127 kept
      {"empty", ""},
      {"missing", ""},
      {"long", longValue},
      {"late", ""},  // only the first [general] counts
      {"no equals sign here", ""},
      {"logowanie", ""}};
  for (const auto& [key, value] : cases)
    EXPECT_EQ(ReadIniValue(file, "GENERAL", key), value) << key;
  // A key is found only in its own section, whatever case either name is written in.
  EXPECT_EQ(ReadIniValue(file, "Fiskalna", "LOGOWANIE"), "1");
}

TEST_F(IniFileTest, MissingFileOrFolderReadsAsEmpty) {
  EXPECT_EQ(ReadIniValue(dir_ / "none.ini", "general", "serwerPos"), "");
  std::filesystem::create_directories(dir_ / "folder.ini");
  EXPECT_EQ(ReadIniValue(dir_ / "folder.ini", "general", "serwerPos"), "");
  EXPECT_TRUE(ReadIniSection(Write("[general]\n"), "general").empty());
}

}  // namespace
}  // namespace platform
