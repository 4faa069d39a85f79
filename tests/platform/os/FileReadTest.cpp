// readWholeFile: the bytes of a regular file, whole; anything else one message naming the path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/Os.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct FileReadTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp fills in the X characters in place, so it is handed the string's own buffer, and
        // pattern then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "morsela-fileread-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(FileReadTest, AFileIsReadWholeBytesAsTheyAre) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A zero byte sits in the middle of the data. Code that treated the content as a C string
    // would return 12345 bytes of the 300000.
    std::string big(300000, 'x');
    big[12345] = '\0';
    // The length 4 is needed for the binary case, because without it the string would end at its
    // leading zero byte and be empty. An empty file is a good read, not an error.
    for (const Case& c :
         {Case{"empty", ""}, Case{"text", "{\"a\": 1}\n"}, Case{"binary", std::string("\0\xff\r\n", 4)}, Case{"big", big}}) {
        const fs::path path = dir / c.name;
        // Binary mode writes the bytes unchanged, and the temporary stream closes here, before the
        // file is read back.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const FileRead read = readWholeFile(path.string());
        EXPECT_TRUE(read.ok()) << c.name << ": " << read.error;
        EXPECT_EQ(read.text, c.bytes) << c.name;
    }
}

TEST_F(FileReadTest, WhatCannotBeReadIsOneMessageNamingThePath) {
    fs::create_directory(dir / "folder");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        fs::path path;
        bool missing;
        std::string says;
    };
    // missing tells a path that is not there, at whatever depth, from one that exists but cannot
    // be read as a file.
    for (const Case& c : {Case{dir / "nothing", true, "No such file or directory"},
                          Case{dir / "nothing" / "below", true, "No such file or directory"},
                          Case{dir / "folder", false, "Is a directory"}, Case{dir / "fifo", false, "not a regular file"}}) {
        const FileRead read = readWholeFile(c.path.string());  // a FIFO with no writer must not block
        EXPECT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.missing, c.missing) << c.path;
        EXPECT_EQ(read.error, c.path.string() + ": cannot be read (" + c.says + ")");
        EXPECT_TRUE(read.text.empty());
    }
}

}  // namespace
}  // namespace engine
