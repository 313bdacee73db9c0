/*
 * Checks ReadSecretsFile, which gives back the start code and database password, or no secrets and
 * a problem text. The file must be readable by its owner alone and must hold a start code; the
 * problem names the file but carries neither secret.
 */
#include "platform/secrets/secrets_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/fakes/temp_folder.h"

namespace platform {
namespace {

class SecretsFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& content, mode_t mode) {
    const auto file = dir_ / "secrets";
    std::ofstream(file, std::ios::binary) << content;
    ::chmod(file.c_str(), mode);
    return file;
  }
  fakes::TempFolder folder_;
  const std::filesystem::path& dir_ = folder_.Path();
};

TEST_F(SecretsFileTest, ReadsBothValuesFromAnOwnerOnlyFile) {
  // Only the first equals sign splits a line, so the password keeps its own, and the CR before a
  // line end is not part of the value.
  const auto reading = ReadSecretsFile(Write("start_code=abcd123456\r\ndb_password=p=ss\n", 0600));
  ASSERT_TRUE(reading.secrets);
  EXPECT_EQ(reading.secrets->startCode, "abcd123456");
  EXPECT_EQ(reading.secrets->dbPassword, "p=ss");
}

TEST_F(SecretsFileTest, RefusesFilesOthersCanReadOrThatAreMissingNamingOnlyTheFile) {
  const struct {
    std::filesystem::path file;
  } cases[] = {
      {Write("start_code=abcd123456\ndb_password=topsecret\n", 0644)}, {dir_ / "missing"}, {dir_}};
  for (const auto& c : cases) {
    const auto reading = ReadSecretsFile(c.file);
    EXPECT_FALSE(reading.secrets) << c.file;
    EXPECT_NE(reading.problem.find(c.file.string()), std::string::npos) << reading.problem;
    EXPECT_EQ(reading.problem.find("topsecret"), std::string::npos);
    EXPECT_EQ(reading.problem.find("abcd123456"), std::string::npos);
  }
}

TEST_F(SecretsFileTest, RefusesAFileWithoutAStartCode) {
  const auto file = Write("start_code=\ndb_password=topsecret\n", 0600);
  const auto reading = ReadSecretsFile(file);
  EXPECT_FALSE(reading.secrets);
  EXPECT_NE(reading.problem.find("start_code"), std::string::npos) << reading.problem;
  EXPECT_EQ(reading.problem.find("topsecret"), std::string::npos);
}

}  // namespace
}  // namespace platform
